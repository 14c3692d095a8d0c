// Record views and flags, the name lookups, the type classes and the
// byte-order hook. Sizes and offsets are pinned by the headers themselves.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "QRXIFRules.h"
#include "QrxTestKit.h"

namespace orven::testing {

namespace {

using qrx::NewMsg;

TEST(QrxRecords, ValueViewsShareOneLittleEndianWord) {
    QRXIF_Value v;
    // Sixteen different hex digits, so a view that starts or ends at the wrong bit reads a wrong
    // number.
    v.dp = 0xFEDCBA9876543210ull;
    EXPECT_EQ(v.dp4w64b.w1, 0x3210u);
    EXPECT_EQ(v.dp4w64b.w2, 0x7654u);
    EXPECT_EQ(v.dp4w64b.w3, 0xBA98u);
    EXPECT_EQ(v.dp4w64b.w4, 0xFEDCu);
    // This view splits the word into 16, 8 and 40 bits: 0x3210, then 0x54, then the remaining
    // 0xFEDCBA9876.
    EXPECT_EQ(v.dp2w24b.w1, 0x3210u);
    EXPECT_EQ(v.dp2w24b.w2, 0x54u);
    EXPECT_EQ(v.dp2w24b.unused, 0xFEDCBA9876ull);
    EXPECT_EQ(v.dp2w32b.w2, 0x7654u);
    EXPECT_EQ(v.dp2w32b.unused, 0xFEDCBA98u);
    EXPECT_EQ(v.dp3w48b.w3, 0xBA98u);
    EXPECT_EQ(v.dp3w48b.unused, 0xFEDCu);
    // The discrete view has 32 unused bits, 31 fill bits and the value in bit 63. The upper half
    // 0xFEDCBA98 therefore gives fill 0x7EDCBA98 and val 1.
    EXPECT_EQ(v.d.unused, 0x76543210u);
    EXPECT_EQ(v.d.fill, 0xFEDCBA98u & 0x7FFFFFFFu);
    EXPECT_EQ(v.d.val, 1u);
    // The lowest byte comes first in memory, which ties the views above to a little-endian host.
    const unsigned char bytes[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    EXPECT_EQ(std::memcmp(&v, bytes, 8), 0);
}

TEST(QrxRecords, DiscreteBitIsTheSignOfTheDouble) {
    QRXIF_Value v;
    v.a = 1.0;
    // Setting bit 63 turns 0x3FF0000000000000, the IEEE 754 form of 1.0, into 0xBFF0000000000000,
    // which is -1.0. A discrete written over an analog value thus changes its sign and nothing
    // else.
    v.d.val = 1;
    EXPECT_EQ(v.a, -1.0);
}

TEST(QrxRecords, FlagBitsCountFromTheLowestBit) {
    QRXIF_Value_Flags f;
    std::memset(&f, 0, sizeof f);
    // failed is bit 0 and off_scale_high bit 31, the two ends of the word, hence 0x80000001.
    f.failed = 1;
    f.off_scale_high = 1;
    uint32_t word;
    // The word is copied out rather than read through a cast pointer, which would break the
    // aliasing rules.
    std::memcpy(&word, &f, sizeof word);
    EXPECT_EQ(word, 0x80000001u);
    std::memset(&f, 0, sizeof f);
    f.in_tcid = 1;
    f.off_scale_low = 1;
    std::memcpy(&word, &f, sizeof word);
    EXPECT_EQ(word, (1u << 6) | (1u << 30));
}

TEST(QrxRecords, HimWordsReadThroughTheirBitFields) {
    HIM_CMD c{};
    // 0x0A08 has bits 3, 9 and 11 set. Sy takes bit 3, and him starts at bit 8, where the upper
    // byte 0x0A reads as 10.
    c.cmd_word1.all = 0x0A08;
    // 0x3F45 splits from the low end: card is 00101 = 5 in bits 0 to 4, func is 010 = 2 in bits 5
    // to 7, and data starts at bit 8 with 0x3F.
    c.cmd_word2.addr_data = 0x3F45;
    EXPECT_EQ(c.cmd_word1.b.Sy, 1u);
    EXPECT_EQ(c.cmd_word1.b.him, 10u);
    EXPECT_EQ(c.cmd_word1.b.spare, 0u);
    EXPECT_EQ(c.cmd_word2.b.card, 5u);
    EXPECT_EQ(c.cmd_word2.b.func, 2u);
    EXPECT_EQ(c.cmd_word2.b.data, 0x3Fu);
}

TEST(QrxRecords, ChangeBlockCountAndFirstChangeSitWhereTheWireHasThem) {
    auto m = NewMsg(QRXIF_CHANGE_BLOCK);
    // Four different bytes in each number, so neither a shifted field nor a swapped one could
    // pass. With the 16-byte header in front, the count sits at byte 24 of the frame and the first
    // fdid at byte 32.
    m->body.change_block.count = 0x01020304;
    m->body.change_block.change[0].fdid = 0x0A0B0C0D;
    const unsigned char* body = reinterpret_cast<const unsigned char*>(&m->body);
    int32_t count, fdid;
    std::memcpy(&count, body + 8, 4);
    std::memcpy(&fdid, body + 16, 4);
    EXPECT_EQ(count, 0x01020304);
    EXPECT_EQ(fdid, 0x0A0B0C0D);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&m->body) -
                  reinterpret_cast<const unsigned char*>(m.get()),
              16);
}

// ---------------------------------------------------------------------------
// Names

TEST(QrxNames, TypeLookup) {
    // The numbers sit on both sides of the boundaries between groups of types: 13 and 14, 79 and
    // 80, 140 and 141, 173 and 174. The text need not match the enumerator, as QRXIF_DIO_CMD is
    // looked up as "QRXIF_DIO_COMMAND".
    const struct {
        int32_t type;
        const char* name;
    } cases[] = {
        {0, "QRXIF_APPLY"},
        {13, "QRXIF_CHECK_NAME_RSP"},
        {14, "QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ"},
        {79, "QRXIF_LDB_CMD_CANCEL_ECP"},
        {80, "QRXIF_LDB_ACTIVATE_DATA_ACQ_RSP"},
        {140, "QRXIF_LDB_CANCEL_ECP_RSP"},
        {141, "QRXIF_CHANGE_BLOCK"},
        {143, "QRXIF_SOCKET_CLOSED"},
        {146, "QRXIF_UPLK_EQUIVALENT_DEU_CMD"},
        {167, "QRXIF_UPLK_PLD_MDM_MULTIPLE_SPC"},
        {171, "QRXIF_LDB_150_RSP"},
        {172, "QRXIF_DIO_COMMAND"},
        {173, "QRXIF_DIO_RESPONSE"},
        {174, "174 (Undefined type)"},
        {-1, "-1 (Undefined type)"},
        {INT32_MIN, "-2147483648 (Undefined type)"},
    };
    for (const auto& c : cases) {
        char buf[QRXIF_NAME_SIZE];
        // Filling with 'x' first makes the padding check below meaningful, since bytes the lookup
        // leaves alone would still be 'x'.
        std::memset(buf, 'x', sizeof buf);
        ASSERT_EQ(QRXIF_Msg_Type(static_cast<QRXIF_MSG_TYPE>(c.type), buf), buf);
        EXPECT_STREQ(buf, c.name) << c.type;
        // For undefined types just the terminated text is pinned, not the bytes behind it.
        if (c.type >= 0 && c.type <= 173) {
            // The name and zeros behind it fill all 64 bytes.
            for (size_t i = std::strlen(c.name); i < sizeof buf; ++i)
                ASSERT_EQ(buf[i], '\0') << c.type << " byte " << i;
        }
    }
    // The table ends with a marker string. Finding it at index QRXIF_MSG_TYPE_LAST_ENTRY shows
    // that enum and table have the same length; a name added to just one of them moves it.
    EXPECT_STREQ(QRXIF_MSG_TYPE_STR[QRXIF_MSG_TYPE_LAST_ENTRY], "QRXIF_MSG_TYPE_STR_LAST_ENTRY");
    EXPECT_EQ(QRXIF_Msg_Type(QRXIF_APPLY, nullptr), nullptr);
}

TEST(QrxNames, EveryPrintedTypeNameFitsItsBuffer) {
    size_t longest = 0;
    for (int t = 0; t < QRXIF_MSG_TYPE_LAST_ENTRY; ++t)
        longest = std::max(longest, std::strlen(QRXIF_MSG_TYPE_STR[t]));
    // 41 characters and a zero byte fit the name buffer. A longer new name fails here first, and
    // the buffer size should then be checked again.
    EXPECT_EQ(longest, 41u);
}

TEST(QrxNames, ErrorLookup) {
    // Codes 0 to 8 have names; 9 is the first without one. A negative code must give the fallback
    // text instead of indexing in front of the table.
    const struct {
        int32_t code;
        const char* name;
    } cases[] = {
        {0, "QRX_COMMAND_PERFORMED"},        {5, "QRX_150_FORMAT_FAILURE"},
        {8, "QRX_GDB_SIMULATOR_NOT_LOADED"}, {9, "9 (Undefined error)"},
        {12, "12 (Undefined error)"},        {-7, "-7 (Undefined error)"},
    };
    for (const auto& c : cases) {
        char buf[QRXIF_NAME_SIZE];
        ASSERT_EQ(QRX_Error_Code(static_cast<QRX_ERROR_CODE>(c.code), buf), buf);
        EXPECT_STREQ(buf, c.name) << c.code;
    }
    EXPECT_STREQ(QRX_ERROR_CODE_STR[QRX_ERROR_CODE_LAST_ENTRY], "QRX_ERROR_CODE_STR_LAST_ENTRY");
    EXPECT_EQ(QRX_Error_Code(QRX_COMMAND_PERFORMED, nullptr), nullptr);
}

TEST(QrxNames, ClassesOfEveryType) {
    std::vector<int> commands, responses, reports, invalid;
    // The loop starts one below the first type and runs past the last, so the classification of
    // out-of-range numbers is covered too.
    for (int t = -1; t <= 175; ++t) {
        switch (QRXIF_Msg_Class(t)) {
            case QRXIF_CLASS_COMMAND: commands.push_back(t); break;
            case QRXIF_CLASS_RESPONSE: responses.push_back(t); break;
            case QRXIF_CLASS_REPORT: reports.push_back(t); break;
            case QRXIF_CLASS_INVALID: invalid.push_back(t); break;
        }
    }
    // Both ends are included: range(c, 0, 10) adds 11 numbers.
    auto range = [](std::vector<int>& v, int a, int b) {
        for (int t = a; t <= b; ++t) v.push_back(t);
    };
    std::vector<int> c, r, i;
    // The expected lists must be in ascending order, because the loop above collects in that order
    // and vector comparison depends on it. The four lists hold 81, 68, 2 and 26 entries, which
    // accounts for all 177 numbers from -1 to 175.
    range(c, 0, 10), range(c, 14, 79), c.push_back(144), c.push_back(168), c.push_back(170),
        c.push_back(172);
    range(r, 11, 13), range(r, 80, 140), r.push_back(145), r.push_back(169), r.push_back(171),
        r.push_back(173);
    i.push_back(-1), i.push_back(143), range(i, 146, 167), i.push_back(174), i.push_back(175);
    EXPECT_EQ(commands, c);
    EXPECT_EQ(responses, r);
    EXPECT_EQ(reports, (std::vector<int>{141, 142}));
    EXPECT_EQ(invalid, i);
}

// ---------------------------------------------------------------------------
// Byte order

TEST(QrxSwap, HookChangesNothing) {
    // A null message must be accepted with either flag.
    QRXIFSwap(nullptr, QRXIF_SWAP_SEND);
    QRXIFSwap(nullptr, QRXIF_SWAP_SENT);
    auto m = NewMsg(QRXIF_CHANGE_BLOCK);
    unsigned char* p = reinterpret_cast<unsigned char*>(m.get());
    // Steps of 7 repeat only after 256 bytes, so reversing any 2, 4 or 8 byte unit would change
    // the pattern.
    for (size_t i = 0; i < sizeof(QRXIF_Msg); ++i) p[i] = static_cast<unsigned char>(i * 7);
    // The pattern also ran over the header, so the type is put back to one that has a counted
    // body.
    m->header.type = QRXIF_CHANGE_BLOCK;
    auto copy = NewMsg();
    std::memcpy(copy.get(), m.get(), sizeof(QRXIF_Msg));
    for (int flags : {0, QRXIF_SWAP_SEND, QRXIF_SWAP_SENT, 0xFF}) {
        QRXIFSwap(m.get(), flags);
        ASSERT_EQ(std::memcmp(m.get(), copy.get(), sizeof(QRXIF_Msg)), 0) << flags;
    }
}

// The conversion routines for a peer of the other byte order: leaving (bit 4)
// then arriving (bit 8) restores a counted message, and the count read each
// way is the host-order one.
TEST(QrxSwap, ConversionRoutinesRoundTrip) {
    auto m = NewMsg(QRXIF_REGISTER);
    m->body.register_block.count = 3;
    // Four elements are filled for a count of 3, so that the last one shows where the conversion
    // stops.
    for (int i = 0; i < 4; ++i) m->body.register_block.fdid[i] = 0x01020304 * (i + 1);
    auto orig = NewMsg();
    std::memcpy(orig.get(), m.get(), sizeof(QRXIF_Msg));

    // The body goes first when sending, because its layout depends on the type in the header,
    // which the next call reverses. On arrival the order is the other way round: header first,
    // then body.
    tamsel::qrxif::body(m.get(), QRXIF_SWAP_SEND);
    tamsel::qrxif::header(m.get(), QRXIF_SWAP_SEND);
    // QRXIF_REGISTER is 8, and 0x00000008 with its bytes reversed is 0x08000000.
    EXPECT_EQ(m->header.type, static_cast<int32_t>(0x08000000));
    EXPECT_EQ(m->body.register_block.count, 0x03000000);
    EXPECT_EQ(m->body.register_block.fdid[0], 0x04030201);
    EXPECT_EQ(m->body.register_block.fdid[3], orig->body.register_block.fdid[3]);  // not counted

    tamsel::qrxif::header(m.get(), QRXIF_SWAP_SENT);
    tamsel::qrxif::body(m.get(), QRXIF_SWAP_SENT);
    EXPECT_EQ(std::memcmp(m.get(), orig.get(), sizeof(QRXIF_Msg)), 0);

    // A change block: the double and the three values reverse as 8-byte units.
    auto c = NewMsg(QRXIF_CHANGE_BLOCK);
    c->body.change_block.count = 1;
    c->body.change_block.model_clock = 2.0;
    c->body.change_block.change[0].value.dp = 0x0102030405060708ull;
    tamsel::qrxif::body(c.get(), QRXIF_SWAP_SEND);
    // The value is reversed as one 8-byte unit. Reversing its two halves separately would give
    // 0x0403020108070605.
    EXPECT_EQ(c->body.change_block.change[0].value.dp, 0x0807060504030201ull);
    EXPECT_EQ(c->body.change_block.count, 0x01000000);
}

TEST(QrxSwap, ConversionBoundsAnyCountByTheArray) {
    auto m = NewMsg(QRXIF_CHANGE_BLOCK);
    // Reversed, 0x7FFFFFFF is 0xFFFFFF7F, which is -129 as a signed number and 4294967167 as an
    // unsigned one. Either way it is no valid element count, and the loop over the changes must
    // stay within the array.
    m->body.change_block.count = 0x7FFFFFFF;
    tamsel::qrxif::body(m.get(), QRXIF_SWAP_SENT);  // converts, then reads a huge count
    m->header.type = QRXIF_REGISTER;
    // When leaving, the count is still in host order and is read before it is reversed, so here
    // the routine meets -5 directly.
    m->body.register_block.count = -5;
    tamsel::qrxif::body(m.get(), QRXIF_SWAP_SEND);
    SUCCEED();  // the sanitizer build fails on any access past the body
}

// ---------------------------------------------------------------------------
// The converted LDB value.

TEST(QrxRecords, DecodeDwekData) {
    DWEK_DATA_T v{};
    v.counts = 7;
    v.dataType = 2;
    // The data member is a union: 0x3F800000 is also the float 1.0, and its low 16 bits are zero.
    // counts is set above but has no line in the text.
    v.data.uint32Value = 0x3F800000;
    char text[DWEK_DATA_TEXT_SIZE];
    EXPECT_EQ(DecodeDWEK_DATA_T(&v, text), text);
    EXPECT_STREQ(text,
                 "\tdataType: 2\n\tdata.floatValue: 1.000000\n\tdata.uint32Value: 0X3F800000\n");
    EXPECT_EQ(v.data.uint16Value, 0);  // the low half

    // A zero prints as plain "0", since the # flag of printf adds no 0X prefix to zero.
    v = DWEK_DATA_T{};
    EXPECT_STREQ(DecodeDWEK_DATA_T(&v, text),
                 "\tdataType: 0\n\tdata.floatValue: 0.000000\n\tdata.uint32Value: 0\n");

    // The widest value fills the text exactly.
    v.dataType = 65535;
    // The float takes 47 characters: a sign, 39 digits, the point and 6 decimals. With the
    // five-digit dataType the text reaches its full length, and the line feed at the end shows
    // that nothing was cut.
    v.data.uint32Value = 0xFF7FFFFF;  // the most negative float
    DecodeDWEK_DATA_T(&v, text);
    EXPECT_EQ(std::strlen(text), static_cast<size_t>(DWEK_DATA_TEXT_SIZE - 1));
    EXPECT_EQ(text[std::strlen(text) - 1], '\n');
}

// ---------------------------------------------------------------------------
// The bounded writer under the rendering.

TEST(QrxText, WriterNeverPassesItsBuffer) {
    // The heap block is exactly 8 bytes, so a sanitizer can catch a write one byte past it.
    auto buf = std::make_unique<char[]>(8);
    tamsel::qrxif::TextWriter w(buf.get(), 8);
    w.Print("%s", "abc");
    EXPECT_STREQ(buf.get(), "abc");
    // Three characters are in the buffer and one byte is kept for the zero, so 1234 is all that
    // fits of the nine digits.
    w.Print("%d", 123456789);
    EXPECT_STREQ(buf.get(), "abc1234");
    // The length counts the characters stored, without the zero byte, and not the twelve that were
    // asked for.
    EXPECT_EQ(w.length(), 7u);
    // Once the buffer is full, further writes through either method leave the text as it is.
    w.Print("more");
    w.Chars("zzzz", 4);
    EXPECT_STREQ(buf.get(), "abc1234");

    const char unterminated[3] = {'x', 'y', 'z'};
    // A new writer on the same buffer starts again at its beginning, so the old text is gone.
    tamsel::qrxif::TextWriter v(buf.get(), 8);
    // Chars takes the field's width, because a full char field has no zero byte to stop at.
    v.Chars(unterminated, sizeof unterminated);
    v.Print("\n");
    EXPECT_STREQ(buf.get(), "xyz\n");
    EXPECT_TRUE(v.EndsWithLineFeed());
}

}  // namespace

}  // namespace orven::testing
