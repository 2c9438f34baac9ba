// Two machines of a multiplayer flight for the tests: each runs in a forked child process of its
// own (so each has its own globals), and a socket pair joins their network interfaces. The
// interface here is the test's own: Send puts the session's framed bytes into one datagram, Pump
// takes the datagrams that have arrived apart again into the game session's queue, as a real
// network would deliver them. A wait that blocks simply polls the socket.
#pragma once

#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "host/runtime/host_clock.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "platform/time.h"
#include "support/test_support.h"

namespace net_pair {

struct Wire {
    NetDirectPlay dp;
    int fd = -1;
    int peer_gone = 0;  // the other machine closed its end
    int32_t datagrams_sent = 0, datagrams_received = 0;
    int32_t sent_of_type[128] = {};  // datagrams sent by their framed type
    // Called at every pump, before anything is delivered: between any two packets the game
    // handles, so after every world message it applied.
    void (*on_pump)(void) = nullptr;
    // A scripted lag of the way in: from the first datagram of framed type `hold_type` that
    // arrives on, everything arriving is held back, in order, until this machine has sent
    // `release_after` more datagrams of type `release_type`; then it all arrives as it came. Once.
    int32_t hold_type = -1, release_type = 0, release_after = 0;
    int32_t release_at = -1;  // the count of sent `release_type` datagrams that ends the hold
    std::vector<std::vector<uint8_t>> held;
    int32_t datagrams_held = 0;
};
inline Wire g_wire;

enum { HEADER = 8, DATAGRAM_MAX = HEADER + 2 * NET_PACKET_BYTES + 8 };

// The session's framing taken apart: the type byte (bit 7 for kind 2), the sequence byte (bit 7
// unless a broadcast), then, but for types 60 to 63, a u16 payload length and a trailer behind
// the payload that is not read. The packet rebuilt as the sender queued it: the u32 type, then
// the payload. Its length, 0 when the bytes are no frame.
inline int32_t unframe(const uint8_t *frame, int32_t size, int32_t *kind, int32_t *sequence, uint8_t *packet)
{
    if (size < 2) return 0;
    const uint32_t type = frame[0] & 0x7Fu;
    *kind = frame[0] & 0x80 ? 2 : frame[1] & 0x80 ? 1 : 0;
    *sequence = frame[1] & 0x7F;
    int32_t at = 2, n = size - 2;
    if (type < 60 || type > 63) {
        if (size < 4) return 0;
        n = frame[2] | frame[3] << 8;
        at = 4;
        if (at + n > size) return 0;
    }
    if (4 + n > NET_PACKET_BYTES) return 0;
    memcpy(packet, &type, 4);
    memcpy(packet + 4, frame + at, (size_t)n);
    return 4 + n;
}

// One datagram: the sender's and the destination's ids, then the bytes as the session framed them.
inline int32_t wire_send(NetDirectPlay *, uint32_t from, uint32_t to, uint32_t, const void *data, uint32_t size)
{
    uint8_t datagram[DATAGRAM_MAX];
    if (size > DATAGRAM_MAX - HEADER || g_wire.fd < 0) return 1;
    memcpy(datagram, &from, 4);
    memcpy(datagram + 4, &to, 4);
    memcpy(datagram + HEADER, data, size);
    // MSG_NOSIGNAL: a peer that has gone must not end this machine.
    if (send(g_wire.fd, datagram, HEADER + size, MSG_NOSIGNAL) < 0) return g_wire.peer_gone = 1;
    g_wire.datagrams_sent++;
    if (size > 0) g_wire.sent_of_type[((const uint8_t *)data)[0] & 0x7F]++;
    return 0;
}

inline int32_t wire_set_name(NetDirectPlay *, uint32_t, const NetPlayerName *, uint32_t) { return 0; }

// One datagram into the game session's queue: 1 when it was queued.
inline int32_t deliver(const uint8_t *datagram, int32_t n)
{
    uint32_t from;
    memcpy(&from, datagram, 4);
    int32_t kind = 0, sequence = 0;
    uint8_t packet[NET_PACKET_BYTES];
    const int32_t length = unframe(datagram + HEADER, n - HEADER, &kind, &sequence, packet);
    if (length < 4) return 0;
    g_wire.datagrams_received++;
    return NetSession_QueueReceivedPacket((int32_t)from, kind, sequence, 0, packet, length);
}

inline int32_t wire_pump(NetDirectPlay *)
{
    if (g_wire.on_pump) g_wire.on_pump();
    int32_t delivered = 0;
    Wire &w = g_wire;
    if (w.release_at >= 0 && w.sent_of_type[w.release_type & 0x7F] >= w.release_at) {
        for (const std::vector<uint8_t> &d : w.held) delivered += deliver(d.data(), (int32_t)d.size());
        w.held.clear();
        w.release_at = -1;
    }
    for (;;) {
        struct pollfd p = {w.fd, POLLIN, 0};
        if (w.fd < 0 || poll(&p, 1, 0) <= 0) return delivered;
        uint8_t datagram[DATAGRAM_MAX];
        const ssize_t n = recv(w.fd, datagram, sizeof datagram, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            w.peer_gone = 1;
            return delivered;
        }
        if (w.release_at < 0 && w.hold_type >= 0 && n > HEADER && (datagram[HEADER] & 0x7F) == w.hold_type) {
            w.release_at = w.sent_of_type[w.release_type & 0x7F] + w.release_after;
            w.hold_type = -1;
        }
        if (w.release_at >= 0) {
            w.held.emplace_back(datagram, datagram + n);
            w.datagrams_held++;
        } else
            delivered += deliver(datagram, (int32_t)n);
    }
}

inline const NetDirectPlayOps kWireOps = {wire_send, wire_set_name, wire_pump};

// The wire on `fd` as the transport's interface and the game session's handle. After the session
// has started: starting one clears the handle.
inline void install(int fd)
{
    g_wire = Wire{};
    g_wire.dp.ops = &kWireOps;
    g_wire.fd = fd;
    g_netDirectPlayInterface = &g_wire.dp;
    g_netSessionState.transport = &g_wire.dp;
}

// Each machine's clocks, the wall clock its waits read and the host clock its flight runs on,
// go FAST times as fast as real time: a flight of seconds takes a fraction of that, and the two
// machines keep time with each other as two real ones do. A machine whose host clock ran on by
// itself would soon be thousands of ticks ahead of the other.
enum { FAST = 4, FRAME_US = 16667 };
inline uint64_t fast_now_us(void *)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return ((uint64_t)t.tv_sec * 1000000u + (uint64_t)t.tv_nsec / 1000u) * FAST;
}
inline void fast_sleep_ns(void *, uint64_t ns)
{
    const uint64_t real = ns / FAST;
    const struct timespec t = {(time_t)(real / 1000000000u), (long)(real % 1000000000u)};
    nanosleep(&t, nullptr);
}
inline const KelvoClockOps kFastClock = {fast_now_us, fast_sleep_ns, nullptr};

// One host frame on the fast clock: at least 1/60 s after the last one (`last`, 0 at first), the
// host clock advanced by all the time that passed since then.
inline void host_frame(uint64_t *last)
{
    uint64_t now = Kelvo_NowUs();
    if (*last == 0) *last = now;
    if (now - *last < FRAME_US) {
        fast_sleep_ns(nullptr, (FRAME_US - (now - *last)) * 1000u);
        now = Kelvo_NowUs();
    }
    QorTime_AdvanceHostClock((int32_t)(now - *last));
    *last = now;
}

// Runs the two machines at once, each in its own child with its end of the wire and the writing
// end of its report pipe; the exit codes and what each reported (RunChildrenTogether).
inline std::vector<int> run_two(const std::string &what, double seconds, const std::function<int(int, int)> &first,
                                const std::function<int(int, int)> &second, std::vector<std::string> *reports)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
        ADD_FAILURE() << "no socket pair for " << what;
        return {};
    }
    // Room for a resynchronisation's window of chunks while the other machine is busy.
    const int bytes = 1 << 20;
    for (int end : ends) setsockopt(end, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    const std::vector<std::function<int(int)>> bodies = {[&](int report) {
                                                             close(ends[1]);
                                                             return first(ends[0], report);
                                                         },
                                                         [&](int report) {
                                                             close(ends[0]);
                                                             return second(ends[1], report);
                                                         }};
    std::vector<int> codes = velmora_test::RunChildrenTogether(what, seconds, bodies, reports);
    close(ends[0]);
    close(ends[1]);
    return codes;
}

}  // namespace net_pair
