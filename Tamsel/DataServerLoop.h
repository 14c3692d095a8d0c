// The local data server's loop: its state and what its two halves share
// (DataServerClients.cpp: channels, registration and delivery;
// DataServerLink.cpp: the model link). Private to the library.
//
// The loop never waits on one peer. Every socket is used without blocking:
// what a peer has not taken yet waits in that peer's queue, and what it has
// sent of a line or a block waits in its input buffer until the rest comes.
// Deadlines bound both: a handshake or a command line must be whole within
// 2 s, a data channel's queue must empty within 2 s, and the model link's
// within 5 s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DataServer.h"

constexpr int kLineMax = 12000;  // a line a peer may send, terminator included
constexpr int kChangeSlice = 500;  // records stored at once from a broken-off block
constexpr uint64_t kNsPerMs = 1000000;
constexpr uint64_t kLineWaitNs = 2000 * kNsPerMs;  // a handshake or command line
constexpr uint64_t kClientDrainNs = 2000 * kNsPerMs;  // a channel's queue
constexpr uint64_t kModelDrainNs = 5000 * kNsPerMs;  // the model link's queue
constexpr size_t kQueueMax = size_t(8) << 20;  // bytes waiting for one peer
constexpr int kMaxClientDebug = 6;  // the library's top debug level

// Bytes a peer has not taken yet, in order. Each flush is one send without
// waiting; what the socket does not take stays for the next.
class OutQueue {
  public:
    void Append(const void* p, size_t n, uint64_t now);
    // 1 when nothing is left, 0 when some is, -1 when the peer failed.
    int Flush(int fd);
    size_t Pending() const { return bytes_.size() - sent_; }
    // gethrtime since when bytes have been waiting; 0 while none are.
    uint64_t WaitingSince() const { return since_; }
    void Clear();

  private:
    std::vector<char> bytes_;
    size_t sent_ = 0;
    uint64_t since_ = 0;
};

// What a channel has sent of its current line.
struct LineIn {
    int len = 0;
    uint64_t since = 0;  // when the line began (the accept, while handshaking)
    char text[kLineMax];
};

// The first line end in p[0..n): the position of its zero byte or line feed,
// or of the abort byte 0x06 (the line rule of SockGetS); -1 when none came.
int LineEnd(const char* p, int n);

// What the model link has sent and the loop has not taken yet.
struct ModelIn {
    std::vector<char> bytes;  // sized for the largest change block
    size_t len = 0;
    int line_len = 0;  // of the text line being read into the state's buffer
    bool block = false;  // a "GUIDATA" line came: the block's head and records follow
};

// Everything the data server thread keeps for one run of its loop.
struct DataServerState {
    Server* p = nullptr;
    // Value indexes 0..dit_count - 1 and the clock at dit_count; fixed for
    // the run, never re-read from the tracker (which other processes map
    // read-write).
    int dit_count = 0;
    uint32_t validfds = 0;  // watched: model link, listener, channels
    uint32_t readfds = 0;
    uint32_t wir = 0;  // command channels that have registered
    uint32_t wni = 0;  // command channels with initial values waiting
    uint32_t handshaking = 0;  // accepted, handshake not in yet
    uint32_t doomed = 0;  // data channels to close once the current step is done
    int maxnfds = 0;
    int ptsd = -1;  // model link
    int dssd = -1;  // listener
    int dsport = 0;
    uint64_t now = 0;  // gethrtime after the last wait
    pid_list plist[kMaxDescriptors];
    rbarray rba[kMaxDescriptors];
    LineIn in[kMaxDescriptors];
    OutQueue out[kMaxDescriptors];
    ModelIn link;
    ShortChangedData term{};
    char buffer[kLineMax];  // a text line from the model link
    char model_clock_str[kClockStrSize];
    bool ending = false;  // a handler asked the loop to end
};

// The model link (DataServerLink.cpp).
// Takes what the readable link has sent; false when the server must end.
bool HandleModelInput(DataServerState& s);
// The queued-block wait limit: null while nothing waits, else 1 s.
const timeval* ModelLinkTimeout();
// Sends text with its zero byte ahead of the registration blocks still
// queued; -1 when the link failed.
int ForwardToVantor(int Psd, const char* text);
// gethrtime since when bytes have been waiting for the link; 0 while none are.
uint64_t ModelLinkWaitingSince();
// Forgets every queued block and waiting byte (a server's start and end).
void ResetModelLink();

// Change delivery steps, run by the model link for each change block; the
// bytes wait in the data channels' queues until FlushDataChannels.
void DeliverInitialValues(DataServerState& s);
void DeliverPreambles(DataServerState& s);
void DeliverChange(DataServerState& s, int index, double value);
void DeliverClosing(DataServerState& s, double model_clock);
// One send per data channel that has bytes waiting.
void FlushDataChannels(DataServerState& s);
