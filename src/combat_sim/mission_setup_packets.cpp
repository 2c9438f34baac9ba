// The lobby's packets: the set-up's state, the selection and ready roster, the skirmish's names,
// the game settings and the small packets, each built in the front end's packet buffer.
#include <string.h>

#include "combat_sim/mission_setup.h"
#include "gamedata/pilot.h"
#include "net/net_transport.h"
#include "options/game_config.h"
#include "rooms/frontend_mission.h"
#include "rooms/frontend_net.h"

// Builds outgoing lobby packets one at a time in a single shared scratch buffer. start_packet
// clears the buffer and writes the type, the put helpers fill the payload at fixed offsets or
// through a moving line pointer, and send_packet passes the result to the transport. Because the
// buffer is shared, a packet has to be sent before the next one is started. Broadcasts use
// destination 0, while the ready roster and the generic packet take theirs from the caller.
// Packets with a variable number of roster lines get their size from where the line pointer ends.
int32_t g_missionSetupStatePacketsSent;

static uint8_t *packet_bytes(void) { return (uint8_t *)&g_frontendNetPacketScratch; }

// Writes the low byte first whatever the machine's own order, and byte by byte, so p needs no
// alignment. Going through unsigned keeps the sign out of the shifts: -1 goes out as four bytes of
// 255.
static void put32(uint8_t *p, int32_t v)
{
    const uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u, p[1] = (uint8_t)(u >> 8), p[2] = (uint8_t)(u >> 16), p[3] = (uint8_t)(u >> 24);
}

// The buffer emptied, the type written: the payload's bytes no caller sets stay zero.
static uint8_t *start_packet(int32_t type)
{
    memset(&g_frontendNetPacketScratch, 0, sizeof g_frontendNetPacketScratch);
    put32(packet_bytes(), type);
    return packet_bytes();
}

// size counts from the first byte of the type, so it includes those 4 bytes.
static void send_packet(uint32_t destination, int32_t size)
{
    Net_SendPacketAndFlush(destination, &g_frontendNetPacketScratch, size);
}

// The rules every machine flies by, as the settings hold them, then the seed.
static void put_rules(uint8_t *p, int32_t seed)
{
    const GameConfig &c = g_gameConfig;
    // One byte per setting, and the order here is the order in the packet: moving an entry moves
    // the field for the receiver. The array is the block less the seed's 4 bytes, so a longer list
    // does not compile and a shorter one leaves zeros before the seed.
    const uint8_t rules[LOBBY_RULES_BYTES - 4] = {
        c.difficulty,       c.collisions,         c.require_password,     c.in_progress_join,
        c.craft_selection,  c.locate_players,     c.last_team_time_limit, c.each_team_own_region,
        c.environment,      c.number_of_teams,    c.async_flag,           c.laps,
        c.initial_distance, c.server_update_rate, c.max_points,           c.goaltype,
        c.time_limit};
    memcpy(p, rules, sizeof rules);
    put32(p + sizeof rules, seed);
}

// The transport players that Net_CountReadyPlayers counts (all 32 entries, whatever the player
// count, so that the lines and the count agree), in roster order: at most `max`.
static int32_t ready_players(const NetRosterEntry **out, int32_t max)
{
    const NetRosterEntry *roster = Net_GetPlayerRoster(nullptr);
    int32_t n = 0;
    // out receives pointers into the transport's roster, not copies; the test against max keeps
    // the writes inside the caller's array.
    for (int32_t i = 0; i < NET_TRANSPORT_ROSTER_ENTRIES && n < max; i++)
        if (roster[i].ready == 1) out[n++] = &roster[i];
    return n;
}

// A ready player's line: id, the entry's first byte less 1, latency; with the counts also the
// packets, drops and retries of the connection.
static uint8_t *put_roster_line(uint8_t *p, const NetRosterEntry &e, int with_counts)
{
    const uint32_t id = (uint32_t)e.networkPlayerId;
    put32(p, (int32_t)id);
    // The byte is widened unsigned before the subtraction, so the result runs from -1 for a zero
    // byte to 254.
    put32(p + 4, (int32_t)(uint8_t)e.firstName[0] - 1);
    put32(p + 8, Net_GetAverageLatencyMs(id));
    if (!with_counts) return p + LOBBY_ROSTER_LINE_BYTES;
    put32(p + 12, Net_GetPlayerPacketCount(id));
    put32(p + 16, Net_GetPlayerPacketDropCount(id));
    put32(p + 20, Net_GetPlayerPacketRetryCount(id));
    return p + LOBBY_SELECTION_LINE_BYTES;
}

static void put_game_name(uint8_t *p) { memcpy(p, g_pilotData.bytes + PILOT_OFFSET_TITLE, PILOT_TITLE_BYTES); }

// kind 0 announces a changed set-up, 1 a launch, 2 flying again and 3 the other state; a kind
// outside that range goes out as 0 does. The layout is the same for the four types, and a launch
// differs further just in its seed.
void MissionSetup_BroadcastStatePacket(int32_t kind)
{
    static const int32_t types[] = {LOBBY_PACKET_SETUP_CHANGED, LOBBY_PACKET_LAUNCH, LOBBY_PACKET_FLY_AGAIN,
                                    LOBBY_PACKET_STATE_OTHER};
    const int known = kind >= 0 && kind < (int32_t)(sizeof types / sizeof types[0]);
    uint8_t *p = start_packet(known ? types[kind] : LOBBY_PACKET_SETUP_CHANGED);
    put_game_name(p + LOBBY_STATE_NAME);
    const int32_t type = MissionSetup_CurrentType();
    const int32_t id = MissionSetup_SelectedIdOfType(type);
    p[LOBBY_STATE_TYPE] = (uint8_t)type;
    // The low 16 bits of the id, low byte first: 300 goes out as 44, 1.
    p[LOBBY_STATE_MISSION_ID] = (uint8_t)id, p[LOBBY_STATE_MISSION_ID + 1] = (uint8_t)(id >> 8);
    p[LOBBY_STATE_EIGHT] = 8;
    p[LOBBY_STATE_READY_COUNT] = (uint8_t)Net_CountReadyPlayers();
    const NetRosterEntry *ready[LOBBY_STATE_ROSTER_LINES];
    const int32_t n = ready_players(ready, LOBBY_STATE_ROSTER_LINES);
    // The roster has a fixed place in this packet, so lines without a player stay zero and the
    // rules keep their offset.
    uint8_t *line = p + LOBBY_STATE_ROSTER;
    for (int32_t i = 0; i < n; i++) line = put_roster_line(line, *ready[i], 0);
    put_rules(p + LOBBY_STATE_RULES, kind == 1 ? g_missionSetupPendingRandomSeed : g_gameConfig.random_seed);
    memcpy(p + LOBBY_STATE_GOALS, g_gameConfig.team_goal, FM_TEAMS);
    // The slots travel as they lie in memory, so sender and receiver must agree on the layout of
    // CombatSimSlot.
    memcpy(p + LOBBY_STATE_SLOTS, g_combatSimSlots, sizeof g_combatSimSlots);
    send_packet(0, LOBBY_STATE_BYTES);
    g_missionSetupStatePacketsSent++;
}

// The front-end roster entries whose player is not among the ready transport players are freed.
static void free_departed_roster_entries(void)
{
    const NetRosterEntry *roster = Net_GetPlayerRoster(nullptr);
    for (MpRosterEntry &entry : g_mpRoster) {
        int found = 0;
        for (int32_t i = 0; i < NET_TRANSPORT_ROSTER_ENTRIES && !found; i++)
            found = roster[i].networkPlayerId && roster[i].ready && roster[i].networkPlayerId == entry.networkPlayerId;
        // Clearing the id is what frees the entry; its other fields stay. An entry already free
        // matches nobody, because the search skips transport entries with id 0.
        if (!found) entry.networkPlayerId = 0;
    }
}

int MissionSetup_BroadcastLobbySelectionPacket(void)
{
    uint8_t *p = start_packet(LOBBY_PACKET_SELECTION);
    put_game_name(p + 4);
    const int32_t type = MissionSetup_CurrentType();
    put32(p + 40, type);
    put32(p + 44, MissionSetup_SelectedIdOfType(type));
    put32(p + 48, 8);
    uint8_t *line = p + LOBBY_SELECTION_HEADER_BYTES;
    if (g_missionSetupRosterAuthoritative) {
        put32(p + 52, MP_ROSTER_ENTRIES);
        // Done before the lines are written, so a player who has left already goes out as a free
        // entry in this packet.
        free_departed_roster_entries();
        for (const MpRosterEntry &entry : g_mpRoster) {
            // The id and the rank after it, then the connection's figures; a free entry has none.
            memcpy(line, (const uint8_t *)&entry + offsetof(MpRosterEntry, networkPlayerId), 8);
            const uint32_t id = (uint32_t)entry.networkPlayerId;
            if (id) {
                put32(line + 8, Net_GetAverageLatencyMs(id));
                put32(line + 12, Net_GetPlayerPacketCount(id));
                put32(line + 16, Net_GetPlayerPacketDropCount(id));
                put32(line + 20, Net_GetPlayerPacketRetryCount(id));
            }
            line += LOBBY_SELECTION_LINE_BYTES;
        }
    } else {
        put32(p + 52, Net_CountReadyPlayers());
        const NetRosterEntry *ready[MP_ROSTER_ENTRIES];
        const int32_t n = ready_players(ready, MP_ROSTER_ENTRIES);
        for (int32_t i = 0; i < n; i++) line = put_roster_line(line, *ready[i], 1);
    }
    send_packet(0, (int32_t)(line - p));
    return 1;
}

// Returns 0 and sends nothing unless the current type is the skirmish.
int MissionSetup_BroadcastSkirmishMetadata(void)
{
    if (MissionSetup_CurrentType() != COMBAT_SIM_TYPE_SKIRMISH) return 0;
    uint8_t *p = start_packet(LOBBY_PACKET_SKIRMISH);
    memcpy(p + 4, g_combatSimSlotNames, sizeof g_combatSimSlotNames);
    memcpy(p + 4 + sizeof g_combatSimSlotNames, g_combatSimSkirmishFileName, sizeof g_combatSimSkirmishFileName);
    send_packet(0, LOBBY_SKIRMISH_BYTES);
    return 1;
}

int MissionSetup_BroadcastGameConfigPacket(void)
{
    put_rules(start_packet(LOBBY_PACKET_GAME_CONFIG) + 4, g_gameConfig.random_seed);
    send_packet(0, LOBBY_GAME_CONFIG_BYTES);
    return 1;
}

// Uses the short lines without packet, drop and retry counts, and can address a single player.
int MissionSetup_BroadcastReadyPlayerRosterPacket(uint32_t destination)
{
    uint8_t *p = start_packet(LOBBY_PACKET_READY_ROSTER);
    put32(p + 4, 8);
    put32(p + 8, Net_CountReadyPlayers());
    const NetRosterEntry *ready[NET_TRANSPORT_ROSTER_ENTRIES];
    const int32_t n = ready_players(ready, NET_TRANSPORT_ROSTER_ENTRIES);
    uint8_t *line = p + LOBBY_READY_ROSTER_HEADER_BYTES;
    for (int32_t i = 0; i < n; i++) line = put_roster_line(line, *ready[i], 0);
    send_packet(destination, (int32_t)(line - p));
    return 1;
}

int MissionSetup_SendLobbyPacket(uint32_t destination, int32_t type, const void *payload, int32_t payload_bytes)
{
    const int32_t room = (int32_t)sizeof g_frontendNetPacketScratch - 4;
    // A negative size sends the type alone, and a payload too big for the buffer is cut to fit;
    // both still return 1. A null payload with a positive size sends that many zero bytes. The
    // payload must not lie in the scratch buffer itself, since start_packet clears it before the
    // copy.
    if (payload_bytes < 0) payload_bytes = 0;
    if (payload_bytes > room) payload_bytes = room;
    uint8_t *p = start_packet(type);
    if (payload && payload_bytes) memcpy(p + 4, payload, (size_t)payload_bytes);
    send_packet(destination, 4 + payload_bytes);
    return 1;
}
