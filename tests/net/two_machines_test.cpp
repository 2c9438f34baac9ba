// Two machines flying one multiplayer flight against each other: the server and a client, each
// the whole flight task in a process of its own, on the demo data's melee at the old buoy (both
// players' flights and the drones fighting from the start), their pilots flown by scripted
// sticks. The session's packets cross a socket pair between them. Each machine reports the hash
// of its confirmed world at every world message it applied and its checksums at every epoch; the
// two must agree, and a difference put into one world must be resynchronised away.
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "flight/flight.h"
#include "host/flight_task.h"
#include "mission/object.h"
#include "mission/player.h"
#include "net/flight_net.h"
#include "net/flight_sync.h"
#include "net/net_session.h"
#include "net/world_state.h"
#include "options/game_config.h"
#include "platform/time.h"
#include "support/demo_flight.h"
#include "support/input_devices.h"
#include "support/net_pair.h"
#include "support/test_support.h"

namespace {

const char *const kMelee = "~melee\\melee1.vyx~ ~Session~ ~Bob~ 0 ~Game~ 0 2 pageflip fullscreen";

struct Flight {
    int32_t server_update_rate;
    uint32_t until;      // the confirmed time both machines fly to
    uint32_t inject_at;  // the client moves a craft of its confirmed world from then on (0 never)
    // The server receives the client's first checksum report after the fault, and all that
    // follows it, only once it has sent this many more world messages (0: as it comes).
    int32_t late_report = 0;
};

// What one machine reports, one line each: "T <time> <hash>" for the confirmed world after a
// tick in which a world message applied, "E <epoch> <16 sums>" at a checksum request, and the
// closing "S <name> <value>" figures.
struct Report {
    std::map<uint32_t, uint64_t> worlds;
    std::map<uint32_t, std::vector<uint32_t>> sums;
    std::map<std::string, int64_t> figures;
};

Report Parse(const std::string &text)
{
    Report r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "T") {
            uint32_t t;
            uint64_t hash;
            words >> t >> std::hex >> hash;
            r.worlds[t] = hash;
        } else if (tag == "E") {
            uint32_t epoch;
            words >> epoch >> std::hex;
            std::vector<uint32_t> &s = r.sums[epoch];
            for (uint32_t v; words >> v;) s.push_back(v);
        } else if (tag == "S") {
            std::string name;
            int64_t value;
            words >> name >> value;
            r.figures[name] = value;
        }
    }
    return r;
}

uint64_t Hash(const uint8_t *bytes, int32_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (int32_t i = 0; i < n; i++) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// The stick each pilot flies by: the server's turns one way then the other, the client's climbs
// and rolls; both open the throttle.
void Script(int client, int frame)
{
    input_devices::Stick &s = input_devices::stick;
    const int phase = frame / 90 % 4;
    s.throttle = -100;
    if (!client) {
        s.x = phase == 1 ? 80 : phase == 3 ? -80 : 0;
        s.y = phase == 2 ? 40 : 0;
    } else {
        s.y = phase == 0 ? -60 : 20;
        s.r = phase == 2 ? 90 : 0;
    }
}

// The client's fault: a craft of its confirmed world moved aside.
void MoveACraft()
{
    if (!Flight_RestoreWorldState()) ADD_FAILURE() << "the client's confirmed world did not restore";
    for (int32_t slot = 0; slot < g_regionObjectSlotEnd; slot++) {
        ObjectSlot *o = Object_LiveSlot(slot);
        if (o && Object_LiveCraft(slot) && slot != g_players[0].craftSlot && slot != g_players[1].craftSlot) {
            o->worldX += 3000;
            break;
        }
    }
    Flight_SaveWorldState();
    g_gameTime = g_serverTickTime;
}

void Say(int fd, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Say(int fd, const char *format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0 && write(fd, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1)) < 0) return;
}

// What the machine confirmed since the last look: its world at each new server time, its sums at
// each new epoch. Looked at before every packet the machine receives, so no world message passes
// unseen.
int g_report = -1;
uint32_t g_lastTime, g_lastEpoch;
void Note()
{
    if (g_flightNetWorldChecksumEpoch != g_lastEpoch) {
        g_lastEpoch = g_flightNetWorldChecksumEpoch;
        char sums[16 * 9 + 1] = "";
        for (int i = 0; i < WORLD_STATE_SEGMENTS; i++) snprintf(sums + 9 * i, 10, " %08x", g_worldChecksum[i]);
        Say(g_report, "E %u%s\n", g_lastEpoch, sums);
    }
    if (g_serverTickTime != g_lastTime && g_worldStateSize > 0 && g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT) {
        g_lastTime = g_serverTickTime;
        Say(g_report, "T %u %016llx\n", g_lastTime, (unsigned long long)Hash(g_worldStateBuffer, g_worldStateSize));
    }
}

// One machine's flight: 0 when it reached the time, else 1 (its reason on the error stream).
int Fly(int client, const Flight &flight, int wire, int report)
{
    velmora_test::ScriptedDialogs dialogs;
    char error[256] = "";
    const demo_flight::RosterEntry roster[2] = {{0, 1, 1, 2}, {1, 2, 2, 2}};
    if (!demo_flight::open(roster, 2, 2, error, sizeof error)) {
        ADD_FAILURE() << error;
        return 1;
    }
    Kelvo_SetClockOps(&net_pair::kFastClock);
    input_devices::attach_stick();
    if (QorFlightTask_Init(kMelee, nullptr) != 1) {
        ADD_FAILURE() << "the flight did not start";
        return 1;
    }
    if (client && !NetSession_JoinGameSession("Session", "Pilot", 2, 1, 2)) {
        ADD_FAILURE() << "the client did not join";
        return 1;
    }
    net_pair::install(wire);
    g_report = report;
    net_pair::g_wire.on_pump = Note;
    uint64_t last_frame = 0;
    g_gameConfig.async_flag = 0;
    g_gameConfig.server_update_rate = (uint8_t)flight.server_update_rate;
    int frame = 0, injected = 0, resynchronised = 0, lag_armed = 0;
    uint32_t adopted_at = 0;  // the confirmed time after the tick in which the client was resynchronised
    for (int tick = 0; tick < 20000 && !QorFlightTask_IsComplete(); tick++) {
        if (g_flightTask.phase == QOR_FLIGHT_PHASE_FLIGHT) Script(client, frame++);
        net_pair::host_frame(&last_frame);
        QorFlightTask_Tick();
        if (g_flightTask.phase != QOR_FLIGHT_PHASE_FLIGHT) continue;
        if (!client && flight.late_report && !lag_armed && g_serverTickTime >= flight.inject_at) {
            net_pair::g_wire.hold_type = FLIGHT_NET_WORLD_CHECKSUM;
            net_pair::g_wire.release_type = FLIGHT_NET_WORLD_MESSAGE;
            net_pair::g_wire.release_after = flight.late_report;
            lag_armed = 1;
        }
        resynchronised |= g_flightNetWorldChecksumPeerStatus[1] == 2;
        Note();
        if (!adopted_at && net_pair::g_wire.sent_of_type[FLIGHT_NET_RESYNC_CHECKSUMS]) adopted_at = g_serverTickTime;
        if (client && flight.inject_at && !injected && g_serverTickTime >= flight.inject_at) {
            MoveACraft();
            injected = 1;
        }
        if (g_serverTickTime >= flight.until) break;
    }
    Say(report, "S interval %d\nS reached %u\nS received %d\nS resynchronised %d\n", dtMs, g_serverTickTime,
        g_flightNetReceivedWorldMessageCount, resynchronised);
    Say(report, "S adopted_at %u\nS held %d\n", adopted_at, net_pair::g_wire.datagrams_held);
    Say(report, "S maps %d\nS resync_checksums %d\nS aborts %d\n",
        net_pair::g_wire.sent_of_type[FLIGHT_NET_PRESENCE_MAP],
        net_pair::g_wire.sent_of_type[FLIGHT_NET_RESYNC_CHECKSUMS], net_pair::g_wire.sent_of_type[FLIGHT_NET_ABORT]);
    if (g_serverTickTime < flight.until)
        fprintf(stderr, "machine %d stopped at %u of %u in phase %d\n", client, g_serverTickTime, flight.until,
                (int)g_flightTask.phase);
    return g_serverTickTime >= flight.until ? 0 : 1;
}

// Both machines' reports.
std::vector<Report> FlyBoth(const Flight &flight)
{
    std::vector<std::string> texts;
    const std::vector<int> codes = net_pair::run_two(
        "two machines flying the melee", 90, [&](int wire, int report) { return Fly(0, flight, wire, report); },
        [&](int wire, int report) { return Fly(1, flight, wire, report); }, &texts);
    EXPECT_EQ(codes, (std::vector<int>{0, 0})) << "both machines reach server time " << flight.until;
    std::vector<Report> reports;
    for (const std::string &t : texts) reports.push_back(Parse(t));
    if (reports.size() != 2) reports.resize(2);
    return reports;
}

// The confirmed worlds both machines hold at the same time, from `from` on: (equal, compared).
std::pair<int, int> CompareWorlds(const Report &server, const Report &client, uint32_t from = 0)
{
    int equal = 0, compared = 0;
    for (const auto &[t, hash] : client.worlds) {
        const auto at = server.worlds.find(t);
        if (t < from || at == server.worlds.end()) continue;
        compared++;
        equal += at->second == hash;
    }
    return {equal, compared};
}

TEST(TwoMachines, StayInStepAtEveryWorldMessageInterval)
{
    ASSERT_FALSE(demo_flight::data_folder().empty());
    const struct {
        int32_t rate, interval;
    } cases[] = {{0, 29}, {6, 39}, {4, 59}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.interval);
        const std::vector<Report> r = FlyBoth({c.rate, 1200, 0});
        const Report &server = r[0], &client = r[1];
        EXPECT_EQ(server.figures.at("interval"), c.interval);
        EXPECT_EQ(client.figures.at("interval"), c.interval);
        EXPECT_GE(client.figures.at("received"), 1200 / c.interval) << "a world message each interval";
        const auto [equal, compared] = CompareWorlds(server, client);
        EXPECT_GE(compared, 1200 / c.interval - 2) << "worlds both machines confirmed at the same time";
        EXPECT_EQ(equal, compared) << "the confirmed worlds agree";
        EXPECT_GE(client.sums.size(), 2u) << "checksum epochs";
        for (const auto &[epoch, sums] : client.sums)
            EXPECT_EQ(sums, server.sums.count(epoch) ? server.sums.at(epoch) : std::vector<uint32_t>()) << epoch;
        EXPECT_EQ(server.figures.at("maps"), 0) << "nobody needed a resynchronisation";
        EXPECT_EQ(server.figures.at("aborts") + client.figures.at("aborts"), 0);
    }
}

// A fault put into the client's world at 600 and what both machines confirmed after it.
void ExpectResynchronised(int32_t late_report)
{
    ASSERT_FALSE(demo_flight::data_folder().empty());
    const uint32_t inject_at = 600;
    const std::vector<Report> r = FlyBoth({0, 2400, inject_at, late_report});
    const Report &server = r[0], &client = r[1];
    if (late_report) {
        EXPECT_GT(server.figures.at("held"), 0) << "the client's report came late";
    }
    // The first epoch after the fault disagrees; the server sends its world, the client adopts it.
    uint32_t differed = 0;
    for (const auto &[epoch, sums] : client.sums)
        if (!differed && epoch > inject_at && server.sums.count(epoch) && server.sums.at(epoch) != sums)
            differed = epoch;
    ASSERT_NE(differed, 0u) << "the client's checksums disagreed after the fault";
    EXPECT_EQ(server.figures.at("resynchronised"), 1);
    EXPECT_EQ(server.figures.at("maps"), 1) << "one resynchronisation";
    EXPECT_EQ(client.figures.at("resync_checksums"), 1);
    EXPECT_EQ(server.figures.at("aborts") + client.figures.at("aborts"), 0);
    EXPECT_GE((uint32_t)client.figures.at("adopted_at"), differed) << "the client adopted the server's world";
    // The next epochs agree again, and so do the worlds confirmed after the first of them (until
    // then the client's objects still carry the marks that make their transforms be computed
    // afresh after the resynchronisation).
    const auto next = client.sums.upper_bound(differed);
    ASSERT_NE(next, client.sums.end()) << "an epoch after the resynchronisation";
    for (auto e = next; e != client.sums.end(); ++e)
        EXPECT_EQ(e->second, server.sums.count(e->first) ? server.sums.at(e->first) : std::vector<uint32_t>())
            << "equal checksums at " << e->first;
    const auto [equal, compared] = CompareWorlds(server, client, next->first);
    EXPECT_GE(compared, (2400 - next->first) / 29 - 2);
    EXPECT_EQ(equal, compared);
    const auto [before, before_compared] = CompareWorlds(server, client, 0);
    EXPECT_LT(before, before_compared) << "the fault made the worlds differ for a while";
}

TEST(TwoMachines, ADifferenceInOneWorldIsResynchronised) { ExpectResynchronised(0); }

// The client's report of the differing epoch reaches the server a quarter of a minute late, when
// the server has confirmed several more worlds, of other sizes, than the one it sends.
TEST(TwoMachines, ADifferenceReportedLateIsResynchronised) { ExpectResynchronised(8); }

}  // namespace
