// Before the mission: the options and taunts every player sends, and the ready handshake that
// starts the mission clock on every machine at once.
#include <stdio.h>
#include <string.h>

#include "flight/flight.h"
#include "flight/flight_actions.h"
#include "flight/flight_display.h"
#include "gamedata/pilot.h"
#include "mission/player.h"
#include "net/flight_net.h"
#include "net/flight_net_internal.h"
#include "options/game_config.h"
#include "platform/time.h"

// The *_WAIT_S values are seconds, as wait_for_type takes them. The two leads become
// g_flightNetClockLeadAllowanceMs, picked by async_flag.
enum { OPTIONS_WAIT_S = 60, TAUNTS_WAIT_S = 30, START_WAIT_S = 60, LEAD_SYNC = 30, LEAD_ASYNC = 130 };
enum { START_ACK_TICKS = 99, LEAD_LEAST = 35 };

// Rates 4 and 6 have their own interval; any other value, 0 included, gives 29. The result becomes
// dtMs, the gap FlightSync_ApplyWorldMessagePacket expects between two world messages.
int32_t FlightNet_WorldMessageInterval(int32_t server_update_rate)
{
    return server_update_rate == 4 ? 59 : server_update_rate == 6 ? 39 : 29;
}

static uint32_t throttle_value(uint8_t percent)
{
    // A hand-edited config.cfg may hold more than full throttle.
    const uint32_t most = GAME_CONFIG_PRESET_THROTTLE_MAX;
    const uint32_t p = percent > most ? most : percent;
    // Scales percent to 16 bits: 100 gives 65535, 50 gives 32767. Without a cap at full throttle,
    // 101 would give 66190, which FlightNet_StoreOptions cuts to 654, almost no throttle.
    return p * 65535u / 100u;
}

// The two record bytes that travel unchanged are the pilot option flag and the multiplayer
// options byte; the thirteenth value is always 0 and is not stored.
void FlightNet_BuildLocalOptions(uint32_t out[FLIGHT_NET_OPTION_VALUES])
{
    const GameConfig *c = &g_gameConfig;
    const PlayerRecord *p = &g_players[fn_local_index()];
    out[0] = (uint32_t)g_flightResolutionMode;
    // Going through 16 unsigned bits keeps a negative rank from filling the upper half of the
    // word; FlightNet_StoreOptions turns it back into a signed value.
    out[1] = (uint16_t)Pilot_GetInt(&g_pilotData, PILOT_OFFSET_RANK);
    out[2] = p->pilotOptionFlag;
    out[3] = p->multiplayerOptions;
    // Each preset takes four consecutive values, so preset 0 lands in out[4] to out[7] and preset
    // 1 in out[8] to out[11]. FlightNet_StoreOptions and the table in server_options depend on
    // this order.
    for (int32_t i = 0; i < 2; i++) {
        out[4 + 4 * i] = throttle_value(c->preset_throttle[i]);
        out[5 + 4 * i] = c->preset_laser[i];
        out[6 + 4 * i] = c->preset_shield[i];
        out[7 + 4 * i] = c->preset_beam[i];
    }
    out[12] = 0;
}

void FlightNet_StoreOptions(int32_t player, const uint32_t v[FLIGHT_NET_OPTION_VALUES])
{
    // Slot numbers can come from a packet's sender, so one outside the table is dropped here and
    // callers need no check of their own.
    if (player < 0 || player >= MISSION_MAX_PLAYERS) return;
    PlayerRecord *p = &g_players[player];
    p->displayMode = (int16_t)v[0];
    p->pilotRating = (int16_t)(uint16_t)v[1];
    p->pilotOptionFlag = (uint8_t)v[2];
    p->multiplayerOptions = (uint8_t)v[3];
    for (int32_t i = 0; i < 2; i++) {
        p->presetThrottle[i] = (uint16_t)v[4 + 4 * i];
        p->presetLaser[i] = (uint8_t)v[5 + 4 * i];
        p->presetShield[i] = (uint8_t)v[6 + 4 * i];
        p->presetBeam[i] = (uint8_t)v[7 + 4 * i];
    }
}

static void default_options(int32_t player)
{
    // Same order as FlightNet_BuildLocalOptions: the first preset gets a third of full throttle
    // (0x5555 of 0xFFFF) and zeros, the second full throttle and 2 for laser, shield and beam.
    const uint32_t v[FLIGHT_NET_OPTION_VALUES] = {0, 0, 0, 0, 0x5555, 0, 0, 0, 0xFFFF, 2, 2, 2, 0};
    FlightNet_StoreOptions(player, v);
}

static void read_options(const uint8_t *at, uint32_t v[FLIGHT_NET_OPTION_VALUES])
{
    for (int32_t i = 0; i < FLIGHT_NET_OPTION_VALUES; i++) v[i] = fn_get_u32(at + 4 * i);
}

static int32_t active_players(void)
{
    int32_t n = 0;
    // The sum is a head count only while fn_in_flight returns exactly 0 or 1.
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) n += fn_in_flight(p);
    return n;
}

// Waits up to `seconds` for a game packet of the type; a still-loading pulse on the way shows its
// sender. The packet is copied to `out` (512 bytes); its length, 0 on timeout.
static int32_t wait_for_type(uint32_t type, int32_t seconds, uint8_t *out, uint32_t *sender)
{
    // Each call has its own deadline, so a loop that waits for several players may take the full
    // time for every one of them.
    const uint64_t deadline = Kelvo_NowUs() + (uint64_t)seconds * 1000000u;
    // These live outside the loop so that the drawing of the loading notice carries its state from
    // one pulse to the next.
    int32_t toggle = 0;
    uint32_t last_ms = 0;
    char text[160];
    for (;;) {
        uint32_t from = 0;
        int32_t n = 0;
        const uint8_t *p = NetSession_ReceiveGamePacket(&from, &n);
        // A missing, too short or oversized packet falls through to the deadline test. The upper
        // bound also protects the memcpy into the caller's buffer.
        if (p && n >= 4 && n <= NET_PACKET_BYTES) {
            const uint32_t t = fn_get_u32(p);
            // The length is checked against the type here, which is why callers read fixed offsets
            // in the packet without testing its size again.
            if (t == type && FlightNet_PacketLengthAccepted(t, n)) {
                memcpy(out, p, (size_t)n);
                if (sender) *sender = from;
                return n;
            }
            if (t == FLIGHT_NET_STILL_LOADING) FlightNet_DrawStillLoadingForSender(from, &toggle, &last_ms, text);
            // A packet of another type is consumed and not kept for a later wait, so the steps of
            // the handshake must run in the same order on all machines.
            continue;
        }
        if (Kelvo_NowUs() >= deadline) return 0;
    }
}

static void store_table(const uint8_t *packet, int32_t length)
{
    g_flightConfNewNet = (int32_t)fn_get_u32(packet + 4);
    int32_t at = 8;
    // The records carry no slot number. Both ends must agree on who is in flight: with slots 0 and
    // 2 flying, slot 0 is read at byte 8 and slot 2 at byte 60. A table that ends early leaves the
    // remaining players as they were.
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS && at + 52 <= length; p++) {
        if (!fn_in_flight(p)) continue;
        uint32_t v[FLIGHT_NET_OPTION_VALUES];
        read_options(packet + at, v);
        FlightNet_StoreOptions(p, v);
        at += 52;
    }
}

static int server_options(void)
{
    const int32_t local = fn_local_index();
    // Defaults go in before any packet is read, so a slot for which no options arrive still holds
    // usable values.
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++)
        if (p != local) default_options(p);
    uint32_t mine[FLIGHT_NET_OPTION_VALUES];
    FlightNet_BuildLocalOptions(mine);
    FlightNet_StoreOptions(local, mine);
    fn_box_open(FlightNet_DiskMessage(32));
    uint8_t packet[NET_PACKET_BYTES];
    // Starts at 1 because the server's own options are already stored. The head count is taken
    // afresh on each pass.
    for (int32_t k = 1; k < active_players(); k++) {
        uint32_t from = 0;
        if (!wait_for_type(FLIGHT_NET_PLAYER_OPTIONS, OPTIONS_WAIT_S, packet, &from)) return 0;
        uint32_t v[FLIGHT_NET_OPTION_VALUES];
        read_options(packet + 4, v);
        FlightNet_StoreOptions(fn_player_of(from), v);
    }
    uint8_t table[8 + 52 * MISSION_MAX_PLAYERS];
    fn_put_u32(table, FLIGHT_NET_OPTIONS_TABLE);
    fn_put_u32(table + 4, (uint32_t)g_flightConfNewNet);
    int32_t n = 8;
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        // The table is built from the stored records, not from the packets, so everyone receives
        // the values already narrowed to the field sizes.
        if (!fn_in_flight(p)) continue;
        const PlayerRecord *r = &g_players[p];
        const uint32_t v[FLIGHT_NET_OPTION_VALUES] = {(uint32_t)(uint16_t)r->displayMode,
                                                      (uint16_t)r->pilotRating,
                                                      r->pilotOptionFlag,
                                                      r->multiplayerOptions,
                                                      r->presetThrottle[0],
                                                      r->presetLaser[0],
                                                      r->presetShield[0],
                                                      r->presetBeam[0],
                                                      r->presetThrottle[1],
                                                      r->presetLaser[1],
                                                      r->presetShield[1],
                                                      r->presetBeam[1],
                                                      0};
        for (int32_t i = 0; i < FLIGHT_NET_OPTION_VALUES; i++) fn_put_u32(table + n + 4 * i, v[i]);
        n += 52;
    }
    // Destination 0 must reach the server as well: FlightNet_SyncPlayerOptionsAndTaunts waits for
    // this table on the server just as on the clients.
    NetSession_SendPacket(0, table, n);
    return 1;
}

static int client_options(void)
{
    uint8_t packet[NET_PACKET_BYTES];
    fn_put_u32(packet, FLIGHT_NET_PLAYER_OPTIONS);
    uint32_t v[FLIGHT_NET_OPTION_VALUES];
    FlightNet_BuildLocalOptions(v);
    for (int32_t i = 0; i < FLIGHT_NET_OPTION_VALUES; i++) fn_put_u32(packet + 4 + 4 * i, v[i]);
    // 56 bytes are the type word plus 13 values of 4 bytes. Nothing is awaited here; whether the
    // exchange worked shows only when the server's table arrives.
    NetSession_SendPacket(NetSession_GetHostDplayId(), packet, 56);
    fn_box_open(FlightNet_DiskMessage(32));
    return 1;
}

static void exchange_taunts(void)
{
    uint8_t packet[NET_PACKET_BYTES];
    fn_put_u32(packet, FLIGHT_NET_TAUNTS);
    fn_put_u32(packet + 4, (uint32_t)fn_local_index());
    memcpy(packet + 8, g_gameConfig.taunt, FLIGHT_NET_TAUNT_BYTES);
    NetSession_SendPacket(0, packet, 8 + FLIGHT_NET_TAUNT_BYTES);
    // Counts from 0, unlike the options loop, because the player's own broadcast comes back and is
    // one of the packets awaited.
    for (int32_t k = 0; k < active_players(); k++) {
        // A timeout ends the exchange without failing the mission start; players not heard from
        // keep the text already in their slot.
        if (!wait_for_type(FLIGHT_NET_TAUNTS, TAUNTS_WAIT_S, packet, nullptr)) return;
        const uint32_t from = fn_get_u32(packet + 4);
        // The slot number is read from the packet, so it is checked before it indexes the table.
        if (from < MISSION_MAX_PLAYERS) memcpy(g_playerTauntText[from], packet + 8, FLIGHT_NET_TAUNT_BYTES);
    }
}

int32_t FlightNet_SyncPlayerOptionsAndTaunts(void)
{
    static_assert(
        sizeof g_gameConfig.taunt == FLIGHT_NET_TAUNT_BYTES && sizeof g_playerTauntText[0] == FLIGHT_NET_TAUNT_BYTES,
        "the four taunts travel as one block");
    // A lone player uses slot 0 and sends nothing, since nobody would answer the waits below.
    if (g_activeFlightPlayerCount < 2) {
        uint32_t v[FLIGHT_NET_OPTION_VALUES];
        FlightNet_BuildLocalOptions(v);
        FlightNet_StoreOptions(0, v);
        memcpy(g_playerTauntText[0], g_gameConfig.taunt, FLIGHT_NET_TAUNT_BYTES);
        return 1;
    }
    if (!(fn_is_server() ? server_options() : client_options())) {
        fn_box_close();
        return 0;
    }
    uint8_t packet[NET_PACKET_BYTES];
    const int32_t n = wait_for_type(FLIGHT_NET_OPTIONS_TABLE, OPTIONS_WAIT_S, packet, nullptr);
    if (!n) {
        fn_box_close();
        return 0;
    }
    store_table(packet, n);
    exchange_taunts();
    fn_box_close();
    return 1;
}

// ---- Start of play ----

static void reset_for_start(void)
{
    dpid = 0;
    memset(g_flightNetLastInputDeltaCodeByPlayer, 0, sizeof g_flightNetLastInputDeltaCodeByPlayer);
    memset(g_flightNetPeerSilenceTicks, 0, sizeof g_flightNetPeerSilenceTicks);
    g_flightNetInputBatchIntervalTicks = 23;
    g_flightNetInputDeltaBatchLen = 5;
    fn_put_u32(g_flightNetInputDeltaBatchPacket, FLIGHT_NET_INPUT_BATCH);
    // An empty batch is the type word plus this zero byte, which is the length of 5 set above.
    g_flightNetInputDeltaBatchPacket[4] = 0;
    g_lastFrameTime = g_lastKeyframeTime = 0;
    g_flightNetPendingAckCount = 0;
    g_flightNetRecoveryUiActive = 0;
    g_flightNetClockAdjustAccumTicks = 0;
    g_flightNetHostTimeoutElapsedMs = 0;
}

int32_t FlightNet_WaitForMissionStart(void)
{
    reset_for_start();
    if (g_activeFlightPlayerCount < 2) {
        // The flight task's clocks stand as the hangar left them: moving them back to 0 here would
        // put every object's clock ahead of the game time.
        g_flightNetClockLeadAllowanceMs = LEAD_SYNC;
        return 1;
    }
    const uint32_t host = NetSession_GetHostDplayId();
    fn_send_type(host, FLIGHT_NET_READY);
    uint8_t packet[NET_PACKET_BYTES];
    if (fn_is_server()) {
        // The server sends itself a ready packet too, so the count starts at 0. One player missing
        // for the whole wait cancels the start.
        for (int32_t k = 0; k < active_players(); k++)
            if (!wait_for_type(FLIGHT_NET_READY, START_WAIT_S, packet, nullptr)) return 0;
        fn_send_type(0, FLIGHT_NET_START);
    }
    fn_box_open(FlightNet_DiskMessage(32));
    const int started = wait_for_type(FLIGHT_NET_START, START_WAIT_S, packet, nullptr) != 0;
    fn_box_close();
    if (!started) return 0;
    fn_send_type(host, FLIGHT_NET_ACK);
    // Each machine zeroes its clocks when the start packet reaches it, so they differ only by the
    // delivery time.
    g_serverTickTime = g_inputTimestamp = g_gameTime = 0;
    g_flightNetClockLeadAllowanceMs = g_gameConfig.async_flag ? LEAD_ASYNC : LEAD_SYNC;
    dtMs = FlightNet_WorldMessageInterval(g_gameConfig.server_update_rate);
    if (!fn_is_server()) return 1;
    g_flightNetNextClientInputSendTimestamp = 0;
    g_flightNetLastSentWorldMessageTimestamp = 0;
    // The server acknowledges its own start, so a player alone in flight can bring only one
    // acknowledgement.
    g_flightNetPendingAckCount = active_players() == 1 ? 1 : 2;
    const uint32_t wall_start = fn_wall_ticks();
    // The input clock follows wall time while the acknowledgements come in. The loop gives up once
    // the clock passes 99 ticks, and the mission starts anyway.
    while (g_flightNetPendingAckCount > 0 && g_inputTimestamp <= START_ACK_TICKS) {
        fn_process_once();
        g_inputTimestamp = fn_wall_ticks() - wall_start;
    }
    g_flightNetPendingAckCount = 0;
    // On the server the measured time replaces the lead chosen above, with 35 as the least. If the
    // loop ends at tick 20, the clock and lead become 35 and the 15 added ticks are noted in the
    // adjustment; if it ends at 60, the lead is 60.
    if (g_inputTimestamp < LEAD_LEAST) {
        g_flightNetClockAdjustAccumTicks += (int32_t)(LEAD_LEAST - g_inputTimestamp);
        g_inputTimestamp = g_flightNetClockLeadAllowanceMs = LEAD_LEAST;
    } else {
        g_flightNetClockLeadAllowanceMs = g_inputTimestamp;
    }
    return 1;
}
