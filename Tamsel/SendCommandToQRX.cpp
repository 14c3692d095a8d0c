// One QRX command and the wait for its response, with the exchange's log.
#include <sys/socket.h>

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "QRXClient.h"
#include "QRXIFRules.h"
#include "SockTools.h"

namespace {

using tamsel::qrxif::Connection;

void Log(FILE* log, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Log(FILE* log, const char* fmt, ...) {
    if (log == nullptr) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(log, fmt, ap);
    va_end(ap);
}

void LogMessage(FILE* log, Connection& c, const QRXIF_Msg& msg) {
    if (log != nullptr) Log(log, "%s", DecodeQRXIFMessage(&msg, c.text));
}

// The types the client sends: every command, the uplink types included
// (which the send then refuses).
bool IsCommand(int32_t type) {
    return QRXIF_Msg_Class(type) == QRXIF_CLASS_COMMAND ||
           (type >= QRXIF_UPLK_EQUIVALENT_DEU_CMD && type <= QRXIF_UPLK_PLD_MDM_MULTIPLE_SPC);
}

// The connection's end, as the notice of it: the response buffer under the
// type QRXIF_SOCKET_CLOSED. The receiver has ended and writes it no more.
QRXIF_RETURN_CODE TakeEnd(Connection& c, FILE* log) {
    c.rsp.header.type = QRXIF_SOCKET_CLOSED;
    LogMessage(log, c, c.rsp);
    tamsel::qrxif::DropConnection();
    return QRXIF_ERROR;
}

// Waits for the response to the command numbered Cmd_Num.
QRXIF_RETURN_CODE AwaitResponse(Connection& c, QRXIF_Msg* rsp, FILE* log) {
    for (;;) {
        tamsel::xsem_wait(&c.rsp_available);
        if (!c.rsp_pending) return TakeEnd(c, log);
        c.rsp_pending = false;
        const int32_t expected = static_cast<int32_t>(Cmd_Num.load());
        const int32_t got = c.rsp.header.cmd_num;
        LogMessage(log, c, c.rsp);
        if (got == expected) {
            if (rsp != nullptr) std::memcpy(rsp, &c.rsp, sizeof *rsp);
            tamsel::xsem_post(&c.done_with_rsp);
            return QRXIF_SUCCESS;
        }
        tamsel::xsem_post(&c.done_with_rsp);
        // Numbers wrap: "below" is a negative difference.
        if (static_cast<int32_t>(static_cast<uint32_t>(got) - static_cast<uint32_t>(expected)) >=
            0) {
            Log(log, "ERROR: Out of sequence response: Expecting %d: Got %d\n", expected, got);
            return QRXIF_ERROR;
        }
        // A response to an earlier command, left over: it must not fail
        // this command and every later one.
        Log(log, "SendCommandToQRX: Skipped a stray response: Expecting %d: Got %d\n", expected,
            got);
    }
}

// Sends cmd, unless the receiver has closed the descriptor already. A failed
// send gives the connection up: the shutdown wakes a receiver blocked in a
// read, and the release wakes one waiting to hand over a response; either
// receiver then closes the descriptor.
QRXIF_RETURN_CODE Send(Connection& c, QRXIF_Msg* cmd) {
    std::lock_guard<std::mutex> hold(c.io);
    if (c.closed) return QRXIF_ERROR;
    const QRXIF_RETURN_CODE result = tamsel::qrxif::SendLeavingOpen(c.sd, cmd, nullptr);
    if (result == QRXIF_ERROR) {
        tamsel::socket_shutdown(c.sd, SHUT_RDWR);
        c.abandoned = true;
        tamsel::xsem_post(&c.done_with_rsp);
    }
    return result;
}

}  // namespace

QRXIF_RETURN_CODE SendCommandToQRX(QRXIF_Msg* cmd, QRXIF_Msg* rsp, FILE* log) {
    QRXIF_RETURN_CODE result = QRXIF_ERROR;
    const tamsel::hrtime_t start = tamsel::gethrtime();
    const std::time_t now = std::time(nullptr);
    char when[64] = "";
    ctime_r(&now, when);
    Log(log, "\nSendCommandToQRX: %s", when);

    std::shared_ptr<Connection> c = tamsel::qrxif::CurrentConnection();
    if (QRX_sd < 0 || c == nullptr) {
        Log(log, "SendCommandToQRX: Not connected to QRX\n");
    } else if (cmd == nullptr || !IsCommand(cmd->header.type)) {
        char typestr[QRXIF_NAME_SIZE] = "(null)";
        if (cmd != nullptr) QRXIF_Msg_Type(cmd->header.type, typestr);
        Log(log, "SendCommandToQRX: Invalid message type: %s: Not a command\n", typestr);
        result = QRXIF_FAILURE;
    } else if (c->lost) {
        // Lost while no command waited: never send through the old number.
        result = TakeEnd(*c, log);
    } else {
        result = Send(*c, cmd);
        LogMessage(log, *c, *cmd);
        if (log != nullptr) std::fflush(log);
        if (result == QRXIF_SUCCESS) {
            result = AwaitResponse(*c, rsp, log);
        } else if (result == QRXIF_ERROR) {
            // The receiver closes the descriptor once the shut-down wakes it.
            tamsel::qrxif::DropConnection();
        }
    }
    if (log != nullptr) {
        const double ms = static_cast<double>(tamsel::gethrtime() - start) / 1000000.0;
        Log(log, "Elapsed time: %g ms\n", ms);
        std::fflush(log);
    }
    return result;
}
