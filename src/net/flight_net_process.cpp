// The per-frame packet processor: every received flight packet dispatched by type, the waiting
// box of a machine that hears nothing, the clock-lead probes and the server's world messages.
#include <string.h>

#include "flight/flight.h"
#include "mission/player.h"
#include "net/flight_net.h"
#include "net/flight_net_internal.h"
#include "net/flight_sync.h"
#include "options/game_config.h"

// A slow machine must not stay in the processor catching up: at most this many world messages
// go out in one call, the next call sending the rest.
enum { MESSAGES_PER_CALL = 8 };
// The box limits are compared with fn_wall_ticks, whose ticks last 4 ms: 826 ticks are 3304 ms of
// waiting before the box opens, 118 ticks are 472 ms between text changes.
enum { BOX_AFTER_TICKS = 826, BOX_BLINK_TICKS = 118, PROBE_SLACK = 20, PROBE_LIMIT = 471, ASYNC_LEAD = 130 };

// Reads the first field after the type. fn_dispatch has passed the length through
// FlightNet_PacketLengthAccepted by then. The value is signed, so a field above 0x7FFFFFFF turns
// negative and valid_index refuses it.
static int32_t index_field(const uint8_t *packet) { return (int32_t)fn_get_u32(packet + 4); }
static int valid_index(int32_t i) { return i >= 0 && i < MISSION_MAX_PLAYERS; }

// Halves by an arithmetic shift, as the lead's arithmetic always has.
static int32_t half(int32_t v) { return v >> 1; }
// Keeps a lead moving towards its target when half the distance rounds to 0: with a distance of 1
// the step is still 1, so the target is reached.
static int32_t at_least_one(int32_t v) { return v < 1 ? 1 : v; }

// Runs on the server once per world message received. A counter of -1 marks a player whose silence
// is not counted.
static void silence_check(void)
{
    const int32_t local = fn_local_index();
    for (int32_t p = 0; p < MISSION_MAX_PLAYERS; p++) {
        if (p == local || !fn_in_flight(p) || g_flightNetPeerSilenceTicks[p] == -1) continue;
        g_flightNetPeerSilenceTicks[p] += dtMs;
        if (g_flightNetPeerSilenceTicks[p] > FLIGHT_NET_SILENCE_TICKS) {
            FlightNet_BroadcastPlayerAbort(p);
            // Restarting from 0 means a second abort broadcast for the same player needs a whole
            // new silence.
            g_flightNetPeerSilenceTicks[p] = 0;
        }
    }
}

// The server's half of the clock probe: it echoes the client's timestamp so the client can time
// the trip, then moves its own lead halfway to a target taken from the client's lead. Without
// async_flag, a lead of 100 and a client lead of 300 give a target of 150 and a step of 25, so the
// lead becomes 125.
static void probe_received(uint32_t sender, const uint8_t *packet)
{
    const uint32_t probe = fn_get_u32(packet + 4);
    const int32_t sender_lead = (int32_t)fn_get_u32(packet + 8);
    fn_send_words(sender, FLIGHT_NET_CLOCK_PROBE_REPLY, &probe, 1);
    const int async = g_gameConfig.async_flag != 0;
    const int32_t target = async && g_activeFlightPlayerCount > 2 ? sender_lead : half(sender_lead);
    int32_t lead = (int32_t)g_flightNetClockLeadAllowanceMs;
    if (lead < target)
        lead += at_least_one(half(target - lead));
    else if (lead > target)
        lead -= at_least_one(half(lead - target));
    // The floor comes after the step, so with async_flag set the 125 of such a step would be
    // stored as 130.
    if (async && lead < ASYNC_LEAD) lead = ASYNC_LEAD;
    g_flightNetClockLeadAllowanceMs = (uint32_t)lead;
}

static void probe_reply_received(const uint8_t *packet)
{
    // A reply counts only when it echoes the latest probe; sending a new probe makes the answer to
    // an older one stale.
    if (fn_is_server() || fn_get_u32(packet + 4) != g_flightNetClockProbeTimestamp) return;
    // Uses the same clock sum as the probe's timestamp, so the difference is elapsed time plus
    // PROBE_SLACK. A probe stamped 1000 and answered at 1080 gives 100; a lead of 60 then rises by
    // 20 to 80.
    const int32_t round_trip = (int32_t)(g_inputTimestamp + (uint32_t)g_flightNetClockAdjustAccumTicks + PROBE_SLACK -
                                         g_flightNetClockProbeTimestamp);
    // A very late reply is dropped whole, so one delayed packet does not pull the lead up.
    if (round_trip > PROBE_LIMIT) return;
    int32_t lead = (int32_t)g_flightNetClockLeadAllowanceMs;
    if (round_trip > lead)
        lead += at_least_one((round_trip - lead) / 2);
    else if (round_trip < lead)
        lead -= at_least_one((lead - round_trip) / 2);
    g_flightNetClockLeadAllowanceMs = (uint32_t)lead;
}

static void server_checksum_received(const uint8_t *packet, int32_t length)
{
    if (fn_is_server()) return;
    FlightSync_HandleServerChecksumPacket(packet, length);
    // The timestamp is kept as well as sent, because probe_reply_received recognises the answer by
    // it. The lead sent along is what the server steers by in probe_received.
    g_flightNetClockProbeTimestamp = g_inputTimestamp + (uint32_t)g_flightNetClockAdjustAccumTicks;
    const uint32_t words[2] = {g_flightNetClockProbeTimestamp, g_flightNetClockLeadAllowanceMs};
    fn_send_words(NetSession_GetHostDplayId(), FLIGHT_NET_CLOCK_PROBE, words, 2);
}

static void still_loading_received(uint32_t sender)
{
    // A pulse from the host restarts the client's host timeout; a pulse from another player in
    // flight restarts that player's silence count.
    if (sender == NetSession_GetHostDplayId()) {
        g_flightNetHostTimeoutElapsedMs = 0;
        return;
    }
    const int32_t p = fn_player_of(sender);
    // Testing for a positive count leaves the -1 of an uncounted player as it is.
    if (valid_index(p) && fn_in_flight(p) && g_flightNetPeerSilenceTicks[p] > 0) g_flightNetPeerSilenceTicks[p] = 0;
}

static int abort_received(int32_t player)
{
    if (!valid_index(player)) return 0;
    // The flag is set for whichever player is named, but the flight ends here only when that is
    // the local player. The 1 returned then stops packet processing.
    g_playerAbortFlags[player] = 1;
    if (player != fn_local_index()) return 0;
    g_flightMissionEndPending = 1;
    g_players[player].participation = 0;
    FlightNet_MarkPilotNetworkPlayerLeft(player);
    return 1;
}

int fn_dispatch(uint32_t sender, const uint8_t *packet, int32_t length)
{
    // The type needs four bytes, and the length must suit the type before a handler reads fixed
    // offsets.
    if (!packet || length < 4) return 0;
    const uint32_t type = fn_get_u32(packet);
    if (!FlightNet_PacketLengthAccepted(type, length)) return 0;
    switch (type) {
        case FLIGHT_NET_INPUT:
        case FLIGHT_NET_INPUT_BATCH:
            FlightNet_HandleRemoteInputPacket(sender, packet, length, type == FLIGHT_NET_INPUT_BATCH);
            return 0;
        case FLIGHT_NET_WORLD_MESSAGE:
            g_flightNetHostTimeoutElapsedMs = 0;
            g_flightNetReceivedWorldMessageCount++;
            FlightSync_ApplyWorldMessagePacket(packet, length);
            if (fn_is_server()) silence_check();
            // Applying the message may have ended the mission, and then no further packet is to be
            // handled.
            return g_flightMissionEndPending != 0;
        case FLIGHT_NET_PLAYER_DISCONNECTED:
            if (valid_index(index_field(packet))) g_playerConnected[index_field(packet)] = 0;
            return 0;
        case FLIGHT_NET_WORLD_CHECKSUM: {
            const int32_t p = fn_player_of(sender);
            if (valid_index(p) && fn_in_flight(p)) FlightSync_HandleWorldChecksumPacket(sender, packet, length);
            return 0;
        }
        case FLIGHT_NET_PLAYER_LEFT:
            // Ends the flight of the receiving machine and takes the local player out; no player
            // index is read from the packet.
            g_flightMissionEndPending = 1;
            g_flightNetHostAbortReceived = 1;
            g_players[fn_local_index()].participation = 0;
            return 1;
        case FLIGHT_NET_CHUNK_ACK: {
            const uint32_t chunk = fn_get_u32(packet + 4);
            // Raised even for an index outside the window, since the apply request's wait asks
            // only whether some chunk acknowledgement came. The array is written only inside the
            // window.
            g_flightNetWorldStateAckReceivedFlag = 1;
            if (chunk < FLIGHT_NET_CHUNK_WINDOW) g_flightNetWorldStateChunkAcked[chunk] = 1;
            return 0;
        }
        case FLIGHT_NET_ABORT:
            return abort_received(index_field(packet));
        case FLIGHT_NET_RESYNC_NOTICE:
            // Holds the id of the player being resynchronised; the apply request finishes by
            // sending 0 here.
            dpid = fn_get_u32(packet + 4);
            return 0;
        case FLIGHT_NET_SERVER_CHECKSUM:
            server_checksum_received(packet, length);
            return 0;
        case FLIGHT_NET_ACK:
            // With two acknowledgements pending, the first leaves 1 and processing goes on; the
            // second reaches 0 and returns 1, which hands control back to the waiting caller.
            // Surplus ones never take the count below 0.
            if (g_flightNetPendingAckCount > 0 && --g_flightNetPendingAckCount == 0) {
                g_flightNetNextClientInputSendTimestamp = 0;
                return 1;
            }
            return 0;
        case FLIGHT_NET_CLOCK_LEAD:
            g_flightNetClockLeadAllowanceMs = fn_get_u32(packet + 4);
            return 0;
        case FLIGHT_NET_STILL_LOADING:
            still_loading_received(sender);
            return 0;
        case FLIGHT_NET_CLOCK_PROBE:
            if (fn_is_server()) probe_received(sender, packet);
            return 0;
        case FLIGHT_NET_CLOCK_PROBE_REPLY:
            probe_reply_received(packet);
            return 0;
        case FLIGHT_NET_RESYNC_CHECKSUMS:
            for (int32_t i = 0; i < WORLD_STATE_RESYNC_CHECKSUMS; i++)
                g_flightNetRemoteResyncChecksums[i] = fn_get_u32(packet + 4 + 4 * i);
            // Raised after the copy; the server's wait for the client's answer ends on it.
            g_flightNetRemoteResyncChecksumsReceivedFlag = 1;
            return 0;
        case FLIGHT_NET_PRESENCE_MAP:
            // The whole client side of the resynchronisation runs inside this call, receiving
            // packets itself, so the return value tells whether the player left the flight
            // meanwhile.
            if (!fn_is_server() && fn_get_u32(packet + 4) == g_flightNetWorldChecksumEpoch)
                FlightNet_RunClientResync(packet, length);
            return g_flightMissionEndPending != 0;
        default:
            // 62 and 63 count only inside a client's resynchronisation; the rest have no handler.
            return 0;
    }
}

// The box of a machine that waited too long in the processor.
static void waiting_box(uint32_t elapsed)
{
    if (!g_flightNetRecoveryUiActive) {
        g_flightNetRecoveryUiActive = 1;
        g_flightNetRecoveryUiBlinkTime = elapsed;
        // Kept so that closing the box or aborting can put the input time back to where it stood
        // when the box opened.
        g_flightNetRecoverySavedInputTimestamp = g_inputTimestamp;
        fn_box_text_with_name(24, FlightNet_GetStatusPlayerName(), 1);
        if (!fn_is_server()) {
            NetReliable_CompactLocalReceiveQueue();
            FlightNet_BroadcastPlayerDisconnected(fn_local_index());
        }
        return;
    }
    if (elapsed - g_flightNetRecoveryUiBlinkTime < BOX_BLINK_TICKS) return;
    // Steps count from the opening: opened at 830, an elapsed 1000 gives 170 / 118 = 1 and text
    // 30, and 1066 gives step 2 and text 26.
    const int32_t step = (int32_t)((elapsed - g_flightNetRecoveryUiBlinkTime) / BOX_BLINK_TICKS);
    fn_box_text(FlightNet_DiskMessage(step & 1 ? 30 : 26));
}

static void abort_from_box(void)
{
    g_serverTickTime = g_gameTime;
    g_inputTimestamp = g_flightNetRecoverySavedInputTimestamp;
    fn_abort_local();
}

static void processor(void)
{
    // Its own clock runs on the wall clock: the frame's delta belongs to the flight task.
    const uint32_t wall_start = fn_wall_ticks();
    int32_t sent = 0;
    for (;;) {
        const uint32_t elapsed = fn_wall_ticks() - wall_start;
        // The flag keeps the box and its Esc key served in a later call too, where elapsed starts
        // again from 0.
        if (elapsed > BOX_AFTER_TICKS || g_flightNetRecoveryUiActive) {
            waiting_box(elapsed);
            if (fn_escape_pressed()) return abort_from_box();
        }
        uint32_t sender = 0;
        int32_t length = 0;
        const uint8_t *packet = NetSession_ReceiveGamePacket(&sender, &length);
        if (packet) {
            // The handlers may receive again: the packet is theirs to keep only until then.
            uint8_t copy[NET_PACKET_BYTES];
            const int32_t n = length < (int32_t)sizeof copy ? length : (int32_t)sizeof copy;
            memcpy(copy, packet, (size_t)(n > 0 ? n : 0));
            if (fn_dispatch(sender, copy, n)) return;
            // Received packets are drained before anything is sent, and the queue is looked at
            // again after each send.
            continue;
        }
        // A client is done as soon as its queue is empty; the server goes on to send.
        if (!fn_is_server()) {
            if (g_flightNetRecoveryUiActive) {
                g_flightNetRecoveryUiActive = 0;
                g_inputTimestamp = g_flightNetRecoverySavedInputTimestamp;
                fn_box_close();
            }
            return;
        }
        // Pending acknowledgements hold back world messages, which the resynchronisation relies on
        // while it waits.
        if (g_flightNetPendingAckCount || g_flightNetRecoveryUiActive || sent >= MESSAGES_PER_CALL) return;
        // The loop does not advance g_inputTimestamp itself, so the time spent in this call is
        // added here.
        const uint32_t now = g_inputTimestamp + elapsed + (uint32_t)g_flightNetClockAdjustAccumTicks;
        const int32_t r = FlightNet_SendWorldMessageIfDue(now);
        if (r == 0) return;
        // A negative result goes round again without counting towards MESSAGES_PER_CALL; 0 has
        // already ended the loop.
        sent += r > 0;
    }
}

void fn_process_once(void)
{
    if (g_flightPlayerCount > 1) return FlightNet_ProcessIncomingPackets();
    uint32_t sender;
    int32_t length;
    // With a single flight player nothing needs handling, but the queue is still emptied.
    while (NetSession_ReceiveGamePacket(&sender, &length)) {
    }
}

void FlightNet_ProcessIncomingPackets(void)
{
    // Out of the flight the queue is left untouched.
    if (!fn_in_flight(fn_local_index())) return;
    if (g_flightPlayerCount <= 1) {
        uint32_t sender;
        int32_t length;
        while (NetSession_ReceiveGamePacket(&sender, &length)) {
        }
        return;
    }
    processor();
}
