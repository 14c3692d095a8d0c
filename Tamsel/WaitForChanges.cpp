// Receiving one change block from the data channel.
#include <cerrno>
#include <cstring>

#include "DataServer.h"
#include "SockTools.h"
#include "TamselUtil.h"
#include "win.h"

using tamsel::Message;

int partial = 0;

namespace {

constexpr int kPreambleMax = 16;

// 1 readable, 0 nothing in time, -1 failure.
int WaitReadable(int sd, timeval* timeout) {
    for (;;) {
        uint32_t mask = 1u << sd;
        const int r = tamsel::socket_select(sd + 1, &mask, nullptr, nullptr, timeout);
        if (r >= 0) return r > 0 ? 1 : 0;
        if (errno != EINTR) {
            tamsel::SysError("WaitForChanges: select");
            return -1;
        }
    }
}

}  // namespace

int WaitForChanges(int sd, timeval* timeout, ShortChangedData* changes, int max_entries) {
    // Descriptors are 3..31: a larger one has no bit in a readiness mask.
    if (sd < 0 || sd >= kMaxDescriptors || !changes || max_entries < 1) return -1;

    if (!partial) {
        const int ready = WaitReadable(sd, timeout);
        if (ready <= 0) return ready;
        char preamble[kPreambleMax];
        if (SockGetS(sd, preamble, sizeof preamble) < 0) return -1;
        if (strlen(preamble) != 1) {
            Message("WaitForChanges: Bad preamble: \"%s\"\n", preamble);
            return -1;
        }
    }
    // The records that have arrived are looked at first and taken up to the
    // terminator, so the next block stays in the socket; when none has
    // arrived whole, the call waits for the next one.
    int n = 0;
    while (n < max_entries) {
        const int room = (max_entries - n) * static_cast<int>(sizeof(ShortChangedData));
        int seen = tamsel::socket_recvf(sd, &changes[n], room, MSG_PEEK | MSG_DONTWAIT);
        int take = seen > 0 ? seen / static_cast<int>(sizeof(ShortChangedData)) : 0;
        if (take == 0) take = 1;
        for (int i = 0; i < take; ++i) {
            if (seen >= static_cast<int>((i + 1) * sizeof(ShortChangedData)) &&
                changes[n + i].index == -1) {
                take = i + 1;
                break;
            }
        }
        const int bytes = take * static_cast<int>(sizeof(ShortChangedData));
        const int r = SockGet(sd, &changes[n], bytes);
        if (r != bytes) {
            Message(r == 0 ? "WaitForChanges: Socket closed while reading changes\n"
                           : "WaitForChanges: Error reading changes\n");
            partial = 0;
            return -1;
        }
        n += take;
        if (changes[n - 1].index == -1) {
            partial = 0;
            return n;
        }
    }
    // The buffer is full and the block goes on: the next call continues it.
    partial = 1;
    return max_entries + 1;
}
