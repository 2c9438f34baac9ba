// What the files of the flight exchange share among themselves: field access, roles, sending,
// the waiting box and the wall-clock ticks of the waits.
#pragma once

#include <stdint.h>
#include <string.h>

#include "mission/player.h"
#include "net/flight_net.h"

static inline uint32_t fn_get_u32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
static inline void fn_put_u32(uint8_t *p, uint32_t v) { memcpy(p, &v, 4); }

// The session's view of this machine.
static inline int fn_is_server(void) { return NetSession_GetLocalPlayerId() != 0; }
static inline int32_t fn_local_index(void) { return g_localPlayer & 7; }
static inline int fn_in_flight(int32_t player) { return g_players[player & 7].participation != 0; }
// The roster index of a network id, 8 when none.
static inline int32_t fn_player_of(uint32_t id) { return NetSession_FindPlayerSlotByDpid(id); }
static inline uint32_t fn_id_of(int32_t player)
{
    int32_t n = 0;
    const NetRosterEntry *roster = NetSession_GetPlayerRoster(&n);
    return player >= 0 && player < NET_SESSION_ROSTER_ENTRIES ? (uint32_t)roster[player].networkPlayerId : 0;
}

// A packet of the type and `extra` u32 fields to `destination` (0 everybody).
void fn_send_words(uint32_t destination, uint32_t type, const uint32_t *words, int32_t count);
static inline void fn_send_type(uint32_t destination, uint32_t type) { fn_send_words(destination, type, nullptr, 0); }
static inline void fn_send_index(uint32_t destination, uint32_t type, int32_t player)
{
    const uint32_t w = (uint32_t)player;
    fn_send_words(destination, type, &w, 1);
}

// Ticks (4 ms) of the wall clock: the waits run inside one host tick, where the host clock stands.
uint32_t fn_wall_ticks(void);
// 1 when Esc waits in the flight's key queue (the key is taken).
int fn_escape_pressed(void);

// The waiting box: opened with a text, changed, closed. The last text shown is kept.
void fn_box_open(const char *text);
void fn_box_text(const char *text);
void fn_box_close(void);
// Disk-message text `index` followed by `name`.
void fn_box_text_with_name(int32_t index, const char *name, int open);

// The local player leaves the flight: mission end pending, out of the flight, and on a client
// its pilot network entry marked left (a server broadcasts type 8 instead).
void fn_leave_flight(void);
// The local player aborts: box off, type 21 with its index to everybody, then it leaves.
void fn_abort_local(void);

// One pass of receiving and handling packets during a wait: the packet processor with several
// flight players, else everything received and dropped.
void fn_process_once(void);
// The dispatch of one received game packet; 1 when processing must stop.
int fn_dispatch(uint32_t sender, const uint8_t *packet, int32_t length);
