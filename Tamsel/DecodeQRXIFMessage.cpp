// Text rendering of QRX messages: a header line, then the body's fields by
// the message type. The LDB types have their own rows (DecodeLDBMessage.cpp).
//
// The text never runs past its QRXIF_MSG_TEXT_SIZE bytes, counts stop at
// their arrays' capacities (the count itself prints as it stands) and text
// fields print at most their width, so any message renders safely, also one
// that was built locally or never passed the receiver's checks.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <array>

#include "QRXIFRules.h"

namespace tamsel::qrxif {

// Sets up the rule the other methods keep: with a nonzero size, the text is terminated from the
// start and len_ stays at most size_ - 1. The buffer is borrowed, so it must outlive the writer.
TextWriter::TextWriter(char* text, size_t size) : text_(text), size_(size) {
    if (size_ > 0) text_[0] = '\0';
}

void TextWriter::Print(const char* fmt, ...) {
    // True both when only the terminator's byte is left and when size_ is 0, so size_ - len_ below
    // is at least 2 and can't wrap around.
    if (len_ + 1 >= size_) return;
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(text_ + len_, size_ - len_, fmt, ap);
    va_end(ap);
    // On an encoding error vsnprintf may have left part of its output behind; putting the
    // terminator back at len_ drops that piece and keeps the earlier text.
    if (n < 0) {
        text_[len_] = '\0';
        return;
    }
    // vsnprintf returns the length the full text would have had, not what fitted. With size_ 10,
    // len_ 6 and n 8, only 3 characters were stored, so len_ becomes 9 and later calls return at
    // once.
    len_ += std::min(static_cast<size_t>(n), size_ - len_ - 1);
}

// Stops at the first NUL or at width, whichever comes first, so a field that fills its array
// without a terminator is not read past its end.
void TextWriter::Chars(const char* s, size_t width) {
    Print("%.*s", static_cast<int>(strnlen(s, width)), s);
}

namespace {

using Render = void (*)(const QRXIF_Msg&, TextWriter&);

// Entries of a counted array to show: the count, within 0 and the capacity.
int Shown(int32_t count, int capacity) {
    // With a capacity of 8, a count of -1 gives 0, 5 gives 5 and 100 gives 8. Callers print the
    // raw count themselves, so a bad one still shows in the text.
    return count < 0 ? 0 : std::min<int32_t>(count, capacity);
}

unsigned long long Bits(const QRXIF_Value& v) { return v.dp; }

// Starts with a blank and adds no line feed: the caller prints the row's first column before it
// and ends the line after it. The order here must match the headings in RegisterRsp and
// ChangeBlock.
void FlagRow(TextWriter& out, const QRXIF_Value_Flags& f) {
    out.Print(" %u %u %u %u %u %u %u %u %u", f.failed, f.modeled, f.treat_as_modeled,
              f.type_mismatch, f.mode_mismatch, f.hw_mismatch, f.in_tcid, f.off_scale_low,
              f.off_scale_high);
}

// Serves the apply, set and issue types and their three failure types, reading each through
// body.apply. The value appears as a number and as hex bits, which tell apart values that %g
// rounds to the same digits.
void Value(const QRXIF_Msg& m, TextWriter& out) {
    const QRXIF_Apply& r = m.body.apply;
    out.Print("\tfdid: %u value.a(dp): %g(%#llX)\n", static_cast<uint32_t>(r.fdid), r.value.a,
              Bits(r.value));
}

void IssueText(const QRXIF_Msg& m, TextWriter& out) {
    out.Print("\tfdid: %u value: ", static_cast<uint32_t>(m.body.issue_text.fdid));
    out.Chars(m.body.issue_text.value, QRXIF_TEXT_SIZE);
    out.Print("\n");
}

void Reset(const QRXIF_Msg& m, TextWriter& out) {
    out.Print("\tfdid: %u\n", static_cast<uint32_t>(m.body.reset.fdid));
}

void RegisterBlock(const QRXIF_Msg& m, TextWriter& out) {
    const QRXIF_Register_Block& r = m.body.register_block;
    out.Print("\tcount: %d\n", r.count);
    for (int i = 0; i < Shown(r.count, QRXIF_MAX_ENTRIES); ++i)
        out.Print("\tfdid[%d]: %u\n", i, static_cast<uint32_t>(r.fdid[i]));
}

void CheckName(const QRXIF_Msg& m, TextWriter& out) {
    out.Print("\tstring: ");
    out.Chars(m.body.string.value, QRXIF_TEXT_SIZE);
    out.Print("\n");
}

void Rsp(const QRXIF_Msg& m, TextWriter& out) {
    // Handed to QRX_Error_Code along with the code; it has to live until Print is done, as the
    // returned name may point into it.
    char errorstr[QRXIF_NAME_SIZE];
    out.Print("\terror: %s(%d)\n", QRX_Error_Code(m.body.rsp.error, errorstr),
              static_cast<int>(m.body.rsp.error));
}

void RegisterRsp(const QRXIF_Msg& m, TextWriter& out) {
    const QRXIF_Register_Rsp& r = m.body.register_rsp;
    out.Print("\tcount: %d\n", r.count);
    out.Print(
        "\tIndex failed modeled treat_as_modeled type_mismatch mode_mismatch hw_mismatch in_tcid "
        "off_scale_low off_scale_high\n");
    for (int i = 0; i < Shown(r.count, QRXIF_MAX_ENTRIES); ++i) {
        out.Print("\t%d", i);
        FlagRow(out, r.flags[i]);
        out.Print("\n");
    }
}

void CheckNameRsp(const QRXIF_Msg& m, TextWriter& out) {
    out.Print("\t%d", m.body.check_name_rsp.fdid);
    FlagRow(out, m.body.check_name_rsp.flags);
    out.Print("\n");
}

void ChangeBlock(const QRXIF_Msg& m, TextWriter& out) {
    const QRXIF_Change_Block& r = m.body.change_block;
    out.Print("\tmodel_clock: %g count: %d\n", r.model_clock, r.count);
    out.Print(
        "\tindex: fdid value.a(dp) raw_counts(proc) failed modeled treat_as_modeled "
        "type_mismatch mode_mismatch hw_mismatch in_tcid off_scale_low off_scale_high\n");
    for (int i = 0; i < Shown(r.count, QRXIF_MAX_ENTRIES); ++i) {
        const QRXIF_Change& c = r.change[i];
        out.Print("\t%d: %u %g(%#llX) %#llX(%#llX)", i, static_cast<uint32_t>(c.fdid), c.value.a,
                  Bits(c.value), Bits(c.raw_counts), Bits(c.processed_counts));
        FlagRow(out, c.flags);
        out.Print("\n");
    }
}

void ChangeText(const QRXIF_Msg& m, TextWriter& out) {
    const QRXIF_Change_Text& r = m.body.change_text;
    // %f keeps six decimals where ChangeBlock's %g keeps six significant digits: a clock of
    // 123456.75 shows here as 123456.750000, there as 123457.
    out.Print("\tmodel_clock: %f fdid: %u value: ", r.model_clock, static_cast<uint32_t>(r.fdid));
    out.Chars(r.value, QRXIF_TEXT_SIZE);
    out.Print("\n");
}

void NoBody(const QRXIF_Msg&, TextWriter& out) { out.Print("\tNO BODY\n"); }

void FormatChange(const QRXIF_Msg& m, TextWriter& out) {
    const QRXIF_PCM_Format_Change& r = m.body.format_change;
    out.Print("\tsimulator: %d\n", r.simulator);
    for (int i = 0; i < QRXIF_PCM_FORMAT_WORDS; ++i)
        out.Print("\tformat[%d]: %d\n", i, r.format[i]);
}

void FormatChangeRsp(const QRXIF_Msg& m, TextWriter& out) {
    out.Print("\tmessage: ");
    out.Chars(m.body.format_change_rsp.message, QRXIF_TEXT_SIZE);
    out.Print("\n");
}

void HimCommand(const QRXIF_Msg& m, TextWriter& out) {
    const HIM_CMD& r = m.body.him_cmd;
    out.Print("\t  Sy: %d\n", r.cmd_word1.b.Sy);
    out.Print("\t him: %d (0%o)\n", r.cmd_word1.b.him, r.cmd_word1.b.him);
    out.Print("\tcard: %d (0%o)\n", r.cmd_word2.b.card, r.cmd_word2.b.card);
    out.Print("\tfunc: %d (0%o)\n", r.cmd_word2.b.func, r.cmd_word2.b.func);
    out.Print("\tdata: 0X%02X\n", r.cmd_word2.b.data);
}

void HimCommandRsp(const QRXIF_Msg& m, TextWriter& out) {
    const HIM_RSP& r = m.body.him_rsp;
    out.Print("\tcode: %d\n", r.rspcode);
    // The 4 is a minimum width, so a value above 0XFFFF prints all its digits and a negative one
    // prints as eight.
    out.Print("\tvalue: 0X%04X\n", static_cast<unsigned>(int32_t{r.rspvalue}));
    out.Print("\ttext: ");
    out.Chars(r.rsptext, QRXIF_TEXT_SIZE);
    out.Print("\n");
}

// The count line, then per_row words a row, each followed by a blank.
template <class Word>
void PackedWords(TextWriter& out, int32_t count, int capacity, int per_row, Word word) {
    out.Print("\tword_count: %d\n", count);
    for (int i = 0; i < Shown(count, capacity); ++i) {
        // With 8 words a row and a count of 10, labels appear at 0 and 8, and the line feed below
        // follows word 7.
        if (i % per_row == 0) out.Print("\tword[%d]:  ", i);
        word(i);
        if (i % per_row == per_row - 1) out.Print("\n");
    }
    // Ends a last row that is only partly filled, such as words 8 and 9 of 10. After a full row,
    // or with no words at all, the text already ends in a line feed and no blank line is added.
    if (!out.EndsWithLineFeed()) out.Print("\n");
}

void Ldb150(const QRXIF_Msg& m, TextWriter& out) {
    const LDB_150& r = m.body.ldb_150;
    PackedWords(out, r.word_count, QRXIF_LDB_150_WORDS, 16,
                [&](int i) { out.Print("0X%04X ", r.word[i]); });
}

void Dio(const QRXIF_Msg& m, TextWriter& out) {
    const DIO_CMD& r = m.body.dio_cmd;
    PackedWords(out, r.word_count, QRXIF_DIO_WORDS, 8,
                [&](int i) { out.Print("0X%08X ", r.word[i]); });
    out.Print("\tmessage: ");
    out.Chars(r.message, QRXIF_TEXT_SIZE);
    out.Print("\n");
}

// The body lines of every type; null for the uplink types, which show the
// header line alone.
constexpr std::array<Render, QRXIF_MSG_TYPE_LAST_ENTRY> kRender = [] {
    // The braces set every entry to null, so a type not assigned below gets no body lines.
    std::array<Render, QRXIF_MSG_TYPE_LAST_ENTRY> r{};
    for (int t :
         {QRXIF_APPLY, QRXIF_SET, QRXIF_ISSUE, QRXIF_FAIL_APPLY, QRXIF_FAIL_SET, QRXIF_FAIL_ISSUE})
        r[t] = Value;
    r[QRXIF_ISSUE_TEXT] = IssueText;
    r[QRXIF_RESET] = Reset;
    r[QRXIF_REGISTER] = RegisterBlock;
    r[QRXIF_DEREGISTER] = RegisterBlock;
    r[QRXIF_CHECK_NAME] = CheckName;
    r[QRXIF_RSP] = Rsp;
    r[QRXIF_REGISTER_RSP] = RegisterRsp;
    r[QRXIF_CHECK_NAME_RSP] = CheckNameRsp;
    // Both ends are included, so this relies on the enum's order: a type placed between these two
    // gets RenderLdb unless a later assignment replaces it.
    for (int t = QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ; t <= QRXIF_LDB_CANCEL_ECP_RSP; ++t)
        r[t] = RenderLdb;
    r[QRXIF_CHANGE_BLOCK] = ChangeBlock;
    r[QRXIF_CHANGE_TEXT] = ChangeText;
    r[QRXIF_SOCKET_CLOSED] = NoBody;
    r[QRXIF_PCM_FORMAT_CHANGE] = FormatChange;
    r[QRXIF_PCM_FORMAT_CHANGE_RSP] = FormatChangeRsp;
    r[QRXIF_HIM_COMMAND] = HimCommand;
    r[QRXIF_HIM_COMMAND_RSP] = HimCommandRsp;
    r[QRXIF_LDB_150] = Ldb150;
    r[QRXIF_LDB_150_RSP] = Ldb150;
    r[QRXIF_DIO_CMD] = Dio;
    r[QRXIF_DIO_RSP] = Dio;
    return r;
}();

}  // namespace
}  // namespace tamsel::qrxif

// msgstr must have room for QRXIF_MSG_TEXT_SIZE bytes, since no size is passed to check against.
// The same pointer is returned, so the call can be used directly as a print argument.
char* DecodeQRXIFMessage(const QRXIF_Msg* msg, char* msgstr) {
    if (msgstr == nullptr) return nullptr;
    // Built before msg is tested, because the constructor empties the buffer: a null msg then
    // yields an empty string, not leftover contents.
    tamsel::qrxif::TextWriter out(msgstr, QRXIF_MSG_TEXT_SIZE);
    if (msg == nullptr) return msgstr;
    const QRXIF_Msg_Header& h = msg->header;
    char typestr[QRXIF_NAME_SIZE];
    out.Print("%s(%d): body_size: %d cmd_num: %d\n", QRXIF_Msg_Type(h.type, typestr),
              static_cast<int>(h.type), static_cast<int>(h.body_size), h.cmd_num);
    // As unsigned, a negative type turns into a huge number (-1 becomes 4294967295), so the single
    // comparison with the table's size rejects both ends. Such a message still shows its header
    // line.
    const uint32_t t = static_cast<uint32_t>(h.type);
    if (t < tamsel::qrxif::kRender.size() && tamsel::qrxif::kRender[t] != nullptr)
        tamsel::qrxif::kRender[t](*msg, out);
    return msgstr;
}
