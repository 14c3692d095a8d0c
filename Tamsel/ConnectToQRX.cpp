// The QRX client's connection: the handshake and the receiver thread that
// reads every message from then on.
#include <unistd.h>

#include <cstring>

#include "QRXClient.h"
#include "QRXIFRules.h"
#include "SockTools.h"
#include "TamselUtil.h"

int QRX_sd = -1;

namespace tamsel::qrxif {

Connection::Connection() {
    tamsel::xsem_init(&rsp_available, 0, 0);
    tamsel::xsem_init(&done_with_rsp, 0, 1);
}

Connection::~Connection() {
    tamsel::xsem_destroy(&rsp_available);
    tamsel::xsem_destroy(&done_with_rsp);
}

std::shared_ptr<Connection>& CurrentConnection() {
    static std::shared_ptr<Connection> current;
    return current;
}

void DropConnection() {
    CurrentConnection().reset();
    QRX_sd = -1;
}

}  // namespace tamsel::qrxif

namespace {

using tamsel::qrxif::Connection;
using tamsel::ErrorMessage;

void Trace(const char* text) {
    if (tamsel::DEBUG > 4) ErrorMessage("%s", text);
}

// Reads messages until the connection fails or ends, then closes it and
// posts the end to the sender.
void Receive(Connection& c) {
    Trace("thread QRXClientReceiver start\n");
    for (;;) {
        const QRXIF_RETURN_CODE result = tamsel::qrxif::ReceiveLeavingOpen(c.sd, &c.received);
        if (result == QRXIF_ERROR) break;
        if (result != QRXIF_SUCCESS) continue;  // refused and consumed whole
        const QRXIF_Msg_Header& h = c.received.header;
        if (QRXIF_Msg_Class(h.type) != QRXIF_CLASS_RESPONSE) {
            c.callback(h.type, &c.received.body);
            continue;
        }
        Trace("thread QRXClientReceiver sem_wait Done_With_QRX_Rsp\n");
        tamsel::xsem_wait(&c.done_with_rsp);
        if (c.abandoned) break;
        c.rsp.header = h;
        std::memcpy(&c.rsp.body, &c.received.body, h.body_size);
        c.rsp_pending = true;
        tamsel::xsem_post(&c.rsp_available);
    }
    {
        std::lock_guard<std::mutex> hold(c.io);
        tamsel::socket_close(c.sd);
        c.closed = true;
    }
    c.lost = true;
    tamsel::xsem_post(&c.rsp_available);
    Trace("thread QRXClientReceiver exit\n");
}

// The thread entry: arg is a heap copy of the connection's shared pointer,
// which keeps the record alive until the thread is done with it.
void* QRXClientReceiver(void* arg) {
    {
        auto* held = static_cast<std::shared_ptr<Connection>*>(arg);
        std::shared_ptr<Connection> c = std::move(*held);
        delete held;
        Receive(*c);
    }
    tamsel::pthread_exit(nullptr);
}

// A text field of a record, cut at its width.
template <size_t N>
int Width(const char (&)[N]) {
    return static_cast<int>(N);
}

// Reads the 4-byte status within the handshake's time: QRXIF_SUCCESS with
// the status, or QRXIF_ERROR after its line.
QRXIF_RETURN_CODE HandshakeReply(int sd, int32_t& status) {
    const int got = SockGetWithin(sd, &status, sizeof status, QRXIF_HANDSHAKE_MS);
    if (got == -2) {
        ErrorMessage("ConnectToQRX: Handshake not received within %d ms\n", QRXIF_HANDSHAKE_MS);
        return QRXIF_ERROR;
    }
    if (got != static_cast<int>(sizeof status)) {
        ErrorMessage("ConnectToQRX: Failed to receive handshake reply\n");
        return QRXIF_ERROR;
    }
    return QRXIF_SUCCESS;
}

}  // namespace

QRXIF_RETURN_CODE ConnectToQRX(const ModelTableEntry* mte,
                               QRXIF_Processing_Function processing_function) {
    if (mte == nullptr || processing_function == nullptr) return QRXIF_ERROR;
    auto& current = tamsel::qrxif::CurrentConnection();
    if (QRX_sd >= 0) {
        // A connection whose receiver has ended is over, whether or not a
        // command has taken its end yet.
        if (current && current->lost) {
            tamsel::qrxif::DropConnection();
        } else {
            const ModelTableEntry& m = current->model;
            ErrorMessage("ConnectToQRX: Socket %d is already open to %.*s(%d) on %.*s(%d)\n",
                         QRX_sd, Width(m.Model), m.Model, m.ShmID, Width(m.Target), m.Target,
                         m.QRXPort);
            return QRXIF_ERROR;
        }
    }

    char host[64];
    if (gethostname(host, sizeof host - 1) != 0) {
        tamsel::SysError("ConnectToQRX: gethostname");
        return QRXIF_ERROR;
    }
    host[sizeof host - 1] = '\0';
    char user[USER_NAME_SIZE] = "";
    GetEffectiveUserName(user);

    auto c = std::make_shared<Connection>();
    c->model = *mte;
    c->callback = processing_function;
    char target_ip[sizeof mte->TargetIP + 1] = "";
    std::memcpy(target_ip, mte->TargetIP, sizeof mte->TargetIP);
    c->sd = OpenClientConnection(target_ip, mte->QRXPort);
    if (c->sd == -1) {
        ErrorMessage("ConnectToQRX: Failed to open connection to %.*s(%d) on %.*s(%s:%d)\n",
                     Width(mte->Model), mte->Model, mte->ShmID, Width(mte->Target), mte->Target,
                     target_ip, mte->QRXPort);
        return QRXIF_ERROR;
    }

    QRXIF_RETURN_CODE result = QRXIF_ERROR;
    char handshake[sizeof host + USER_NAME_SIZE + 16];
    std::snprintf(handshake, sizeof handshake, "%s %s %s", QRXIF_CLIENT_WORD, host, user);
    int32_t status = -1;
    if (SockPutS(c->sd, handshake) != static_cast<int>(std::strlen(handshake)) + 1) {
        ErrorMessage("ConnectToQRX: Failed to send handshake\n");
    } else if (HandshakeReply(c->sd, status) == QRXIF_SUCCESS) {
        result = static_cast<QRXIF_RETURN_CODE>(status);
    }
    if (result == QRXIF_SUCCESS) {
        auto* held = new std::shared_ptr<Connection>(c);
        if (tamsel::pthread_create(nullptr, nullptr, QRXClientReceiver, held) == 0) {
            QRX_sd = c->sd;
            current = c;
            return QRXIF_SUCCESS;
        }
        delete held;
        tamsel::SysError("ConnectToQRX: pthread_create: Unable to start receiver thread");
        result = QRXIF_ERROR;
    }
    tamsel::socket_close(c->sd);
    return result;
}
