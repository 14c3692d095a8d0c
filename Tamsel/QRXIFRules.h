// What the QRX operations share inside the library: the body rule of every
// message type, which sending and receiving both apply so that what one side
// sends is exactly what the other accepts, and the bounded text writer under
// the rendering.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QRXIF.h"

namespace tamsel::qrxif {

// How a type's body_size follows from its content.
enum class Body : uint8_t {
    Fixed,  // the record's size
    Text,  // up to the text's zero byte: offset + length + 1
    Dio,  // as Text, with a word count of 1 to QRXIF_DIO_MAX_COUNT
    Block,  // fdids or flag words: 8 + 4 x count, count 1 to QRXIF_MAX_COUNT
    Changes,  // 48 + 32 x count, count 1 to QRXIF_MAX_COUNT
    Words150,  // 6 + 2 x word_count, word_count 1 to QRXIF_LDB_150_MAX_COUNT
};

struct TypeRule {
    QRXIF_MSG_CLASS cls;
    Body body;
    uint16_t size;  // Fixed: the body size; Text and Dio: the text's body offset
};

// The rule of a type, or null for one that neither side sends or accepts.
const TypeRule* Rule(int32_t type);

// Body sizes of the counted types.
constexpr uint32_t BlockSize(int32_t count) { return 8 + 4 * static_cast<uint32_t>(count); }
constexpr uint32_t ChangesSize(int32_t count) { return 48 + 32 * static_cast<uint32_t>(count); }
constexpr uint32_t Words150Size(int32_t count) { return 6 + 2 * static_cast<uint32_t>(count); }

// SendThruQRXIF and RecvFromQRXIF for a caller that owns the close: on
// QRXIF_ERROR the descriptor is left open.
QRXIF_RETURN_CODE SendLeavingOpen(int sd, QRXIF_Msg* msg, QRXIF_Change_List* cl);
QRXIF_RETURN_CODE ReceiveLeavingOpen(int sd, QRXIF_Msg* msg);

// The byte-order conversion routines of the hook, for a peer of the other
// byte order. Messages travel in the host's order, so the hook never calls
// them; body must run while the header is in host order.
void header(QRXIF_Msg* msg, int flags);
void body(QRXIF_Msg* msg, int flags);

// Formats text into a caller's buffer of a fixed size and never writes past
// it: what does not fit is dropped, and the text stays zero-terminated.
class TextWriter {
  public:
    TextWriter(char* text, size_t size);
    void Print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // The characters of s up to its zero byte, at most width of them.
    void Chars(const char* s, size_t width);
    bool EndsWithLineFeed() const { return len_ > 0 && text_[len_ - 1] == '\n'; }
    size_t length() const { return len_; }

  private:
    char* text_;
    size_t size_;
    size_t len_ = 0;
};

// The lines of an LDB command or response (types 14 to 140) after the header
// line.
void RenderLdb(const QRXIF_Msg& msg, TextWriter& out);

}  // namespace tamsel::qrxif
