// Sending one QRX message: body size by the type's rule, the command number,
// and one write of header and body.
#include <cstring>

#include "QRXIFRules.h"
#include "SockTools.h"
#include "win.h"

// Holds the number of the last command sent. It is raised before use, so the first command carries
// 1, and AwaitResponse matches responses against it.
std::atomic<uint32_t> Cmd_Num{0};
// Holds the number of the last command received, set by ReceiveLeavingOpen and copied into
// outgoing responses.
std::atomic<uint32_t> Wrap_Cmd_Num{0};

namespace {

using tamsel::qrxif::Body;

bool InRange(int32_t count, int32_t max) { return count >= 1 && count <= max; }

// Terminates the text field that starts at offset in the body and gives the
// body size that ends with its zero byte.
uint32_t TextBodySize(QRXIF_Msg* msg, uint16_t offset) {
    // This writes into the caller's message: text that fills the field loses its last character.
    // With an offset of 8 and the text "abc" the size is 8 + 3 + 1 = 12.
    char* text = reinterpret_cast<char*>(&msg->body) + offset;
    text[QRXIF_TEXT_SIZE - 1] = '\0';
    return offset + static_cast<uint32_t>(std::strlen(text)) + 1;
}

// The count of a counted type, or -1 after the refusal's line.
int32_t CheckedCount(int sd, const char* what, int32_t count, int32_t max, const char* type) {
    // An accepted count is at least 1, so -1 cannot be mistaken for one.
    if (InRange(count, max)) return count;
    tamsel::ErrorMessage("SendThruQRXIF[%d]: Msg Error: %s %s count (%d) out of range (1-%d)\n", sd,
                         type, what, count, max);
    return -1;
}

// Fills the change block from the caller's live values.
void CopyChanges(QRXIF_Change_Block& block, const QRXIF_Change_List& cl) {
    // Nothing here bounds the loop, so cl.count must have passed CheckedCount first. Every addr
    // and faddr must point to a readable value and flag word at the time of sending.
    block.count = cl.count;
    for (int32_t i = 0; i < cl.count; ++i) {
        block.change[i].fdid = cl.change[i].fdid;
        std::memcpy(&block.change[i].value, cl.change[i].addr, sizeof(QRXIF_Value));
        std::memcpy(&block.change[i].flags, cl.change[i].faddr, sizeof(QRXIF_Value_Flags));
    }
}

}  // namespace

// After QRXIF_ERROR the descriptor has been given to socket_close; after a refusal, which writes
// nothing, it stays open.
QRXIF_RETURN_CODE SendThruQRXIF(int sd, QRXIF_Msg* msg, QRXIF_Change_List* cl) {
    const QRXIF_RETURN_CODE result = tamsel::qrxif::SendLeavingOpen(sd, msg, cl);
    if (result == QRXIF_ERROR) tamsel::socket_close(sd);
    return result;
}

// Works in the caller's message, overwriting body_size and, for commands and responses, cmd_num.
// SendCommandToQRX calls this form because there the receiver closes the descriptor.
QRXIF_RETURN_CODE tamsel::qrxif::SendLeavingOpen(int sd, QRXIF_Msg* msg, QRXIF_Change_List* cl) {
    if (msg == nullptr) return QRXIF_FAILURE;
    char typestr[QRXIF_NAME_SIZE];
    QRXIF_Msg_Type(msg->header.type, typestr);
    const tamsel::qrxif::TypeRule* rule = tamsel::qrxif::Rule(msg->header.type);
    if (rule == nullptr) {
        tamsel::ErrorMessage("SendThruQRXIF[%d]: Invalid message type: %s\n", sd, typestr);
        return QRXIF_FAILURE;
    }

    QRXIF_Msg_Body& b = msg->body;
    uint32_t size = 0;
    int32_t n;
    switch (rule->body) {
        case Body::Fixed: size = rule->size; break;
        case Body::Text: size = TextBodySize(msg, rule->size); break;
        case Body::Dio:
            n = CheckedCount(sd, "word", b.dio_cmd.word_count, QRXIF_DIO_MAX_COUNT, typestr);
            if (n < 0) return QRXIF_FAILURE;
            size = TextBodySize(msg, rule->size);
            break;
        case Body::Block:
            n = CheckedCount(sd, "block",
                             msg->header.type == QRXIF_REGISTER_RSP ? b.register_rsp.count
                                                                    : b.register_block.count,
                             QRXIF_MAX_COUNT, typestr);
            if (n < 0) return QRXIF_FAILURE;
            size = tamsel::qrxif::BlockSize(n);
            break;
        case Body::Changes:
            // With a list, its count and entries replace whatever the message's block held;
            // without one, the caller must have filled the block already.
            if (cl != nullptr) {
                n = CheckedCount(sd, "list", cl->count, QRXIF_MAX_COUNT, typestr);
                if (n < 0) return QRXIF_FAILURE;
                CopyChanges(b.change_block, *cl);
            } else {
                n = CheckedCount(sd, "block", b.change_block.count, QRXIF_MAX_COUNT, typestr);
                if (n < 0) return QRXIF_FAILURE;
            }
            size = tamsel::qrxif::ChangesSize(n);
            break;
        case Body::Words150:
            n = CheckedCount(sd, "word", b.ldb_150.word_count, QRXIF_LDB_150_MAX_COUNT, typestr);
            if (n < 0) return QRXIF_FAILURE;
            size = tamsel::qrxif::Words150Size(n);
            break;
    }
    msg->header.body_size = size;

    // Numbering comes after all the checks, so a refused message uses up no number, while a failed
    // write does. A message of any other class keeps the cmd_num its caller set.
    if (rule->cls == QRXIF_CLASS_COMMAND) {
        msg->header.cmd_num = static_cast<int32_t>(++Cmd_Num);
    } else if (rule->cls == QRXIF_CLASS_RESPONSE) {
        msg->header.cmd_num = static_cast<int32_t>(Wrap_Cmd_Num.load());
    }

    // The frame's length is taken while the header is in host order.
    const int length = static_cast<int>(QRXIF_HEADER_SIZE + size);
    QRXIF_RETURN_CODE result = QRXIF_SUCCESS;
    QRXIFSwap(msg, QRXIF_SWAP_SEND);
    // A partial write counts as a lost connection, because the peer would take the start of the
    // next frame for the rest of this one.
    if (SockPut(sd, msg, length) != length) result = QRXIF_ERROR;
    // Runs after a failed write as well, since the swap works on the caller's own message and
    // SendCommandToQRX still reads it for the log.
    QRXIFSwap(msg, QRXIF_SWAP_SENT);
    return result;
}
