// The QRX client's connection record, shared by ConnectToQRX and
// SendCommandToQRX.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "QRXIF.h"
#include "TamselRecords.h"
#include "win.h"

namespace tamsel::qrxif {

// One connection. Its receiver thread owns it: only that thread closes the
// descriptor, and an ending receiver posts only into this record's
// semaphores, never into a newer connection's. The sender keeps its share
// until it has taken the end.
struct Connection {
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int sd = -1;
    QRXIF_Processing_Function callback = nullptr;
    ModelTableEntry model{};  // the entry connected to

    // The response handed to the waiting sender: the receiver writes it only
    // after taking done_with_rsp and posts rsp_available; the sender reads it
    // after taking rsp_available and posts done_with_rsp.
    tamsel::xsem_t* rsp_available = nullptr;  // count 0
    tamsel::xsem_t* done_with_rsp = nullptr;  // count 1
    QRXIF_Msg rsp{};
    std::atomic<bool> rsp_pending{false};  // rsp holds a response not yet taken
    // Set when the receiver has closed the descriptor and ended; the end is
    // posted to rsp_available once, on top of a response that may wait.
    std::atomic<bool> lost{false};
    // Set by a sender that gives the connection up (its send failed): no
    // response will be taken any more, so a receiver waiting for the buffer
    // is released (one post of done_with_rsp) and ends.
    std::atomic<bool> abandoned{false};

    // Held around a send and around the receiver's close, so no send ever
    // reaches a closed (or reused) descriptor.
    std::mutex io;
    bool closed = false;  // under io

    QRXIF_Msg received{};  // the receiver's buffer, the callback's body
    char text[QRXIF_MSG_TEXT_SIZE];  // the sender's log rendering
};

// The open connection of the process, or null; used on the callers' thread
// only, like QRX_sd.
std::shared_ptr<Connection>& CurrentConnection();

// Forgets the current connection: sets QRX_sd to -1 and leaves the record to
// its receiver.
void DropConnection();

}  // namespace tamsel::qrxif
