// Pilvar's forwarding loop and the command link to the model terminal: one
// command at a time, each answered by exactly one reply entry, in order.
#include "Pilvar.h"

#include <sys/socket.h>

#include <cstring>

namespace orven::pilvar {

using tamsel::Message;
using tamsel::masterdebugflag;

namespace {

constexpr int kReplyReadLimit = 120;  // a stored reply: 119 characters, '\n', '\0'
constexpr int kLongReply = 20;  // a first line of 20 characters or more has more lines

// Input already waiting belongs to no command of ours (a reply that came
// after its wait ended, or lines of a long reply): drop it before sending,
// so that the next line read is this command's reply.
void DiscardPending() {
    char junk[512];
    int dropped = 0;
    while (WaitOnSocket(VNTRPortK, 0) == 1) {
        const int n = tamsel::socket_recvf(VNTRPortK, junk, sizeof junk, MSG_DONTWAIT);
        if (n <= 0) break;
        dropped += n;
    }
    if (dropped > 0 && masterdebugflag)
        Message("SendCMD: dropped %d bytes waiting on the Vantor link\n", dropped);
}

// Reads one whole reply line within ms, however slowly its bytes arrive;
// returns SockGetS's count, or -1 when no whole line came in time.
int ReadLineWithin(char* buf, int ms) {
    const int n = SockGetSWithin(VNTRPortK, buf, kReplyReadLimit, ms);
    return n < 0 ? -1 : n;
}

}  // namespace

void EnableStream() {
    for (;;) {
        nsec_sleep(250000000);
        char cmd[80];
        uint32_t thrdnum = 0;
        while (tamsel::RingTakeCommand(*shm_t, cmd, &thrdnum) == 1)
            SendCMD(static_cast<int>(thrdnum), cmd);
    }
}

void SendCMD(int target_thread, const char* cmd) {
    if (masterdebugflag)
        Message("Calling SendCommandDirectToVantor from SendCMD.   Cmdport = %d, Command = %s\n",
                VNTRPortK, cmd);
    DiscardPending();
    SendCommandDirectToVantor(cmd);

    char reply[256];
    int n = ReadLineWithin(reply, kReplyWaitMs);
    if (n > 0) {
        reply[n - 1] = '\n';
        reply[n] = '\0';
    } else {
        Message("SendCMD: No reply from Vantor to \"%s\"\n", cmd);
        std::strcpy(reply, kNoReplyText);
    }
    if (masterdebugflag)
        Message("ZEVA_RESPONSE = %d bytes ,  data=%s , ResponseFifoIn = %u\n", n, reply,
                tamsel::SharedLoad(shm_t->ResponseFifoIn));
    tamsel::RingStoreReply(*shm_t, reply, static_cast<uint32_t>(target_thread));

    // A long first line is followed by further lines up to a short one.
    char scratch[256];
    while (n > kLongReply) n = ReadLineWithin(scratch, kDrainWaitMs);
}

int OpenVantorPort(const char* modelhostIP, int port) {
    const int sd = OpenClientConnection(modelhostIP, port);
    if (sd == -1) {
        Message("Failed to connect to vantor: %s %d\n", modelhostIP, port);
        return -1;
    }
    if (masterdebugflag) Message("OpenVantorPort:   Vantor port opened =  %d: \n", sd);
    return sd;
}

int SendCommandDirectToVantor(const char* text) {
    if (masterdebugflag)
        Message("SendCommandDirectToVantor: calling SockPutS with args,  sd = %d, buffer = %s \n",
                VNTRPortK, text);
    if (SockPutS(VNTRPortK, text) != static_cast<int>(std::strlen(text)) + 1) {
        Message("SendCommand: Error writing to Vantor: \"%s\"\n", text);
        return -1;
    }
    return 0;
}

}  // namespace orven::pilvar
