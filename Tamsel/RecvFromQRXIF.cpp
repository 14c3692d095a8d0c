// Receiving one QRX message: the header, exactly body_size bytes, then the
// body checked against the type's rule. Only a failed or ended connection
// closes the socket; a refused frame has been consumed whole, so the stream
// stays aligned.
#include <cstring>

#include "QRXIFRules.h"
#include "SockTools.h"
#include "win.h"

namespace {

using tamsel::qrxif::Body;
using tamsel::ErrorMessage;

// Terminates the text field at offset in the body and returns its length.
uint32_t TextLength(QRXIF_Msg* msg, uint16_t offset) {
    // The zero byte forced into the field's last position bounds strlen, so text that arrived
    // without a terminator gives at most QRXIF_TEXT_SIZE - 1.
    char* text = reinterpret_cast<char*>(&msg->body) + offset;
    text[QRXIF_TEXT_SIZE - 1] = '\0';
    return static_cast<uint32_t>(std::strlen(text));
}

// Zero and negative counts are refused along with those above max, so the size formulas are
// reached only with a count from 1 to max.
bool CountInRange(int sd, const char* what, int32_t count, int32_t max, const char* type) {
    if (count >= 1 && count <= max) return true;
    ErrorMessage("RecvFromQRXIF[%d]: Msg Error: %s %s count (%d) out of range (1-%d)\n", sd, type,
                 what, count, max);
    return false;
}

// A block of fdids, flag words or changes: its count, then the body size
// that the count gives.
QRXIF_RETURN_CODE BlockCheck(int sd, const QRXIF_Msg_Header& h, const char* type, int32_t count,
                             uint32_t (*size_for)(int32_t), const char* entries) {
    if (!CountInRange(sd, "block", count, QRXIF_MAX_COUNT, type)) return QRXIF_FAILURE;
    // The size must match exactly; a longer body is refused just like a shorter one.
    if (h.body_size == size_for(count)) return QRXIF_SUCCESS;
    ErrorMessage("RecvFromQRXIF[%d]: Msg Error: %s body size (%d) for %d %s should be %d\n", sd,
                 type, static_cast<int>(h.body_size), count, entries,
                 static_cast<int>(size_for(count)));
    return QRXIF_FAILURE;
}

}  // namespace

// A mismatch is QRXIF_FAILURE, not QRXIF_ERROR, so RecvFromQRXIF keeps the connection open after
// it.
QRXIF_RETURN_CODE msg_size_check(int sd, QRXIF_Msg* msg, unsigned int ebs) {
    if (msg->header.body_size == ebs) return QRXIF_SUCCESS;
    char typestr[QRXIF_NAME_SIZE];
    ErrorMessage("RecvFromQRXIF[%d]: Msg Error: %s body size (%d) should be %d\n", sd,
                 QRXIF_Msg_Type(msg->header.type, typestr), static_cast<int>(msg->header.body_size),
                 static_cast<int>(ebs));
    return QRXIF_FAILURE;
}

// After QRXIF_ERROR the descriptor has been given to socket_close, so the caller must not use that
// number again. After QRXIF_FAILURE it can go on to receive the next message.
QRXIF_RETURN_CODE RecvFromQRXIF(int sd, QRXIF_Msg* msg) {
    const QRXIF_RETURN_CODE result = tamsel::qrxif::ReceiveLeavingOpen(sd, msg);
    if (result == QRXIF_ERROR) tamsel::socket_close(sd);
    return result;
}

QRXIF_RETURN_CODE tamsel::qrxif::ReceiveLeavingOpen(int sd, QRXIF_Msg* msg) {
    // Refused before any read, so the stream has not moved.
    if (msg == nullptr) return QRXIF_FAILURE;
    QRXIF_Msg_Header& h = msg->header;
    int got = SockGet(sd, &h, QRXIF_HEADER_SIZE);
    // A partial header also ends the connection, because the start of the next frame can no longer
    // be found. A result of 0 returns the same error but prints nothing.
    if (got != static_cast<int>(QRXIF_HEADER_SIZE)) {
        if (got != 0)
            ErrorMessage("RecvFromQRXIF[%d]: Error reading msg header (Expected: %d Got: %d)\n", sd,
                         static_cast<int>(QRXIF_HEADER_SIZE), got);
        return QRXIF_ERROR;
    }

    char typestr[QRXIF_NAME_SIZE];
    QRXIF_Msg_Type(h.type, typestr);
    const int size = static_cast<int>(h.body_size);
    // The limit has to be tested before the read, since SockGet is asked for as many bytes as the
    // header claims. The oversized body stays unread, and the next read would start inside it,
    // hence QRXIF_ERROR.
    if (h.body_size > QRXIF_MAX_BODY_SIZE) {
        ErrorMessage("RecvFromQRXIF[%d]: Msg type (%s) body size (%d) is larger than max (%d)\n",
                     sd, typestr, size, static_cast<int>(QRXIF_MAX_BODY_SIZE));
        return QRXIF_ERROR;
    }
    // A message without a body skips the read; a short read is an error.
    if (size > 0 && (got = SockGet(sd, &msg->body, size)) != size) {
        ErrorMessage("RecvFromQRXIF[%d]: Error reading msg body (Expected: %d Got: %d)\n", sd, size,
                     got);
        return QRXIF_ERROR;
    }

    // The type is looked up only after the body has been read, so an unknown type costs one
    // message and not the connection.
    const tamsel::qrxif::TypeRule* rule = tamsel::qrxif::Rule(h.type);
    if (rule == nullptr) {
        ErrorMessage("RecvFromQRXIF[%d]: Invalid message type: %s Size: %d\n", sd, typestr, size);
        return QRXIF_FAILURE;
    }
    // SendLeavingOpen stamps this number on responses. It is stored before the body checks, so a
    // response to a refused command, say number 41, still carries 41.
    if (rule->cls == QRXIF_CLASS_COMMAND) Wrap_Cmd_Num = static_cast<uint32_t>(h.cmd_num);

    QRXIF_Msg_Body& b = msg->body;
    int32_t n;
    switch (rule->body) {
        case Body::Fixed: return msg_size_check(sd, msg, rule->size);
        case Body::Dio:
            if (!CountInRange(sd, "word", b.dio_cmd.word_count, QRXIF_DIO_MAX_COUNT, typestr))
                return QRXIF_FAILURE;
            [[fallthrough]];
        case Body::Text:
            // The expected size is the text's offset, its length and its zero byte: with an offset
            // of 4 and the text "abc", 4 + 3 + 1 = 8. For Dio the word count has only been
            // range-checked and adds nothing here.
            return msg_size_check(sd, msg, rule->size + TextLength(msg, rule->size) + 1);
        case Body::Words150:
            n = b.ldb_150.word_count;
            if (!CountInRange(sd, "word", n, QRXIF_LDB_150_MAX_COUNT, typestr))
                return QRXIF_FAILURE;
            return msg_size_check(sd, msg, tamsel::qrxif::Words150Size(n));
        case Body::Block:
            // The register response keeps its count in a different body struct from the other
            // block types, but the size formula is the same.
            n = h.type == QRXIF_REGISTER_RSP ? b.register_rsp.count : b.register_block.count;
            return BlockCheck(sd, h, typestr, n, tamsel::qrxif::BlockSize, "fdid's");
        case Body::Changes:
            return BlockCheck(sd, h, typestr, b.change_block.count, tamsel::qrxif::ChangesSize,
                              "changes");
    }
    return QRXIF_FAILURE;
}
