// Text rendering of the messages other than the LDB ones, byte for byte, and
// the bounds that hold for any message whatever its counts and texts.
#include <cstring>
#include <string>
#include <vector>

#include "QrxTestKit.h"

namespace orven::testing {

namespace {

using qrx::Fmt;
using qrx::NewMsg;
using qrx::Render;
using qrx::RenderCase;

// This calls the decoder directly, so the closing zero must come from the decoder itself; without
// it EXPECT_STREQ would read on into the Z bytes.
TEST(QrxRender, ResetExample) {
    auto m = NewMsg(QRXIF_RESET);
    m->header.body_size = 4;
    m->header.cmd_num = 3;
    m->body.reset.fdid = 42;
    auto text = std::make_unique<char[]>(QRXIF_MSG_TEXT_SIZE);
    std::memset(text.get(), 'Z', QRXIF_MSG_TEXT_SIZE);  // whatever it held is gone
    DecodeQRXIFMessage(m.get(), text.get());
    EXPECT_STREQ(text.get(), "QRXIF_RESET(7): body_size: 4 cmd_num: 3\n\tfdid: 42\n");
}

// Each entry holds a label, a type, a function that sets fields and the lines expected after the
// header line, which BodyLinesOfEveryKind puts in front. A case sets just the fields it is about,
// so the zeros and empty texts it expects rely on NewMsg handing out a zeroed message.
const RenderCase kCases[] = {
    {"value 1.5", QRXIF_APPLY,
     [](QRXIF_Msg& m) {
         m.body.apply.fdid = 5;
         // A value prints as a short decimal and then as the bits of the double: 1.5 has the
         // exponent field 0x3FF and the top fraction bit set, giving 0X3FF8000000000000. Zero bits
         // print as a bare 0 without the 0X.
         m.body.apply.value.a = 1.5;
     },
     "\tfdid: 5 value.a(dp): 1.5(0X3FF8000000000000)\n"},
    {"all-zero value", QRXIF_FAIL_SET, [](QRXIF_Msg&) {}, "\tfdid: 0 value.a(dp): 0(0)\n"},
    {"fdid -1 unsigned", QRXIF_ISSUE,
     [](QRXIF_Msg& m) {
         // All 32 bits are set, so the unsigned print gives 4294967295. The check name response
         // further down expects its fdid signed, as -1, so the two cannot share one format.
         m.body.issue.fdid = -1;
         m.body.issue.value.a = -2.5e-7;
     },
     "\tfdid: 4294967295 value.a(dp): -2.5e-07(0XBE90C6F7A0B5ED8D)\n"},
    {"issue text", QRXIF_ISSUE_TEXT,
     [](QRXIF_Msg& m) {
         m.body.issue_text.fdid = -1;
         std::strcpy(m.body.issue_text.value, "GO FOR LAUNCH");
     },
     "\tfdid: 4294967295 value: GO FOR LAUNCH\n"},
    {"reset fdid -1", QRXIF_RESET, [](QRXIF_Msg& m) { m.body.reset.fdid = -1; },
     "\tfdid: 4294967295\n"},
    {"register", QRXIF_REGISTER,
     [](QRXIF_Msg& m) {
         m.body.register_block.count = 2;
         m.body.register_block.fdid[0] = 17;
         m.body.register_block.fdid[1] = -1;
     },
     "\tcount: 2\n\tfdid[0]: 17\n\tfdid[1]: 4294967295\n"},
    {"register of none", QRXIF_DEREGISTER, [](QRXIF_Msg&) {}, "\tcount: 0\n"},
    {"check name", QRXIF_CHECK_NAME,
     [](QRXIF_Msg& m) { std::strcpy(m.body.string.value, "TORQ1:PC"); }, "\tstring: TORQ1:PC\n"},
    {"response performed", QRXIF_RSP, [](QRXIF_Msg&) {}, "\terror: QRX_COMMAND_PERFORMED(0)\n"},
    {"response undefined", QRXIF_RSP,
     [](QRXIF_Msg& m) { m.body.rsp.error = static_cast<QRX_ERROR_CODE>(12); },
     "\terror: 12 (Undefined error)(12)\n"},
    {"register response", QRXIF_REGISTER_RSP,
     [](QRXIF_Msg& m) {
         m.body.register_rsp.count = 2;
         // A row is the index followed by the nine flags in heading order: entry 0 has its 1 in
         // the first flag column, entry 1 in the second and the ninth.
         m.body.register_rsp.flags[0].failed = 1;
         m.body.register_rsp.flags[1].modeled = 1;
         m.body.register_rsp.flags[1].off_scale_high = 1;
         m.body.register_rsp.flags[1].unused = 0x7FFFFF;  // not shown
     },
     "\tcount: 2\n"
     "\tIndex failed modeled treat_as_modeled type_mismatch mode_mismatch hw_mismatch in_tcid "
     "off_scale_low off_scale_high\n"
     "\t0 1 0 0 0 0 0 0 0 0\n"
     "\t1 0 1 0 0 0 0 0 0 1\n"},
    {"register response of none", QRXIF_REGISTER_RSP, [](QRXIF_Msg&) {},
     "\tcount: 0\n"
     "\tIndex failed modeled treat_as_modeled type_mismatch mode_mismatch hw_mismatch in_tcid "
     "off_scale_low off_scale_high\n"},
    {"check name response", QRXIF_CHECK_NAME_RSP,
     [](QRXIF_Msg& m) {
         m.body.check_name_rsp.fdid = -1;
         m.body.check_name_rsp.flags.treat_as_modeled = 1;
         m.body.check_name_rsp.flags.off_scale_low = 1;
     },
     "\t-1 0 0 1 0 0 0 0 1 0\n"},
    {"change block of none", QRXIF_CHANGE_BLOCK,
     [](QRXIF_Msg& m) { m.body.change_block.model_clock = 1234567.0; },
     "\tmodel_clock: 1.23457e+06 count: 0\n"
     "\tindex: fdid value.a(dp) raw_counts(proc) failed modeled treat_as_modeled type_mismatch "
     "mode_mismatch hw_mismatch in_tcid off_scale_low off_scale_high\n"},
    {"change block", QRXIF_CHANGE_BLOCK,
     [](QRXIF_Msg& m) {
         QRXIF_Change_Block& b = m.body.change_block;
         b.model_clock = 0.25;
         b.count = 2;
         b.change[0].fdid = 9;
         b.change[0].value.a = 100;
         // Raw counts stand before the parentheses, processed counts inside. The two differ in
         // both entries, so swapping them would show.
         b.change[0].raw_counts.dp = 0xABC;
         b.change[0].processed_counts.dp = 0;
         b.change[1].fdid = -1;
         b.change[1].value.a = 0.0001;
         b.change[1].raw_counts.dp = 1;
         b.change[1].processed_counts.dp = 2;
         b.change[1].flags.hw_mismatch = 1;
     },
     "\tmodel_clock: 0.25 count: 2\n"
     "\tindex: fdid value.a(dp) raw_counts(proc) failed modeled treat_as_modeled type_mismatch "
     "mode_mismatch hw_mismatch in_tcid off_scale_low off_scale_high\n"
     "\t0: 9 100(0X4059000000000000) 0XABC(0) 0 0 0 0 0 0 0 0 0\n"
     "\t1: 4294967295 0.0001(0X3F1A36E2EB1C432D) 0X1(0X2) 0 0 0 0 0 1 0 0 0\n"},
    {"change text", QRXIF_CHANGE_TEXT,
     [](QRXIF_Msg& m) {
         // The clock has six fixed decimals here, 3.500000, while the change block prints up to
         // six significant digits: 0.25, or 1.23457e+06 for 1234567.
         m.body.change_text.model_clock = 3.5;
         m.body.change_text.fdid = -1;
         std::strcpy(m.body.change_text.value, "OPEN");
     },
     "\tmodel_clock: 3.500000 fdid: 4294967295 value: OPEN\n"},
    {"connection loss", QRXIF_SOCKET_CLOSED, [](QRXIF_Msg&) {}, "\tNO BODY\n"},
    {"format change", QRXIF_PCM_FORMAT_CHANGE,
     [](QRXIF_Msg& m) {
         m.body.format_change.simulator = -2;
         // There is no count, so all eight entries print. Distinct values from 65535 down to 65528
         // reveal a wrong order, and a signed 16-bit reading would turn negative.
         for (int i = 0; i < 8; ++i) m.body.format_change.format[i] = 65535 - i;
     },
     "\tsimulator: -2\n\tformat[0]: 65535\n\tformat[1]: 65534\n\tformat[2]: 65533\n"
     "\tformat[3]: 65532\n\tformat[4]: 65531\n\tformat[5]: 65530\n\tformat[6]: 65529\n"
     "\tformat[7]: 65528\n"},
    {"format change response", QRXIF_PCM_FORMAT_CHANGE_RSP,
     [](QRXIF_Msg& m) { std::strcpy(m.body.format_change_rsp.message, "done"); },
     "\tmessage: done\n"},
    {"uplink type", QRXIF_UPLK_MDM_BITE, [](QRXIF_Msg&) {}, ""},
    {"HIM command", QRXIF_HIM_COMMAND,
     [](QRXIF_Msg& m) {
         // The numbers print in decimal, then in octal behind a fixed 0, so 10 gives (012) and
         // zero gives (00). The data is the high byte of the second word, 0x3F of 0x3F45, padded
         // to two hex digits.
         m.body.him_cmd.cmd_word1.all = 0x0A08;
         m.body.him_cmd.cmd_word2.addr_data = 0x3F45;
     },
     "\t  Sy: 1\n\t him: 10 (012)\n\tcard: 5 (05)\n\tfunc: 2 (02)\n\tdata: 0X3F\n"},
    {"HIM command of zeros", QRXIF_HIM_COMMAND, [](QRXIF_Msg&) {},
     "\t  Sy: 0\n\t him: 0 (00)\n\tcard: 0 (00)\n\tfunc: 0 (00)\n\tdata: 0X00\n"},
    {"HIM response", QRXIF_HIM_COMMAND_RSP,
     [](QRXIF_Msg& m) {
         // The code prints signed, the value as hex of at least four digits: 5 gives 0X0005, while
         // -2 in the next case fills eight, 0XFFFFFFFE.
         m.body.him_rsp.rspcode = -3;
         m.body.him_rsp.rspvalue = 5;
         std::strcpy(m.body.him_rsp.rsptext, "ok");
     },
     "\tcode: -3\n\tvalue: 0X0005\n\ttext: ok\n"},
    {"HIM response negative value", QRXIF_HIM_COMMAND_RSP,
     [](QRXIF_Msg& m) { m.body.him_rsp.rspvalue = -2; },
     "\tcode: 0\n\tvalue: 0XFFFFFFFE\n\ttext: \n"},
    {"16 words: one full row", QRXIF_LDB_150,
     [](QRXIF_Msg& m) {
         // Sixteen words fill a row exactly, and no empty row labelled word[16] may follow.
         m.body.ldb_150.word_count = 16;
         for (int i = 0; i < 16; ++i) m.body.ldb_150.word[i] = i;
     },
     "\tword_count: 16\n\tword[0]:  0X0000 0X0001 0X0002 0X0003 0X0004 0X0005 0X0006 0X0007 "
     "0X0008 0X0009 0X000A 0X000B 0X000C 0X000D 0X000E 0X000F \n"},
    {"17 words: a second row of one", QRXIF_LDB_150_RSP,
     [](QRXIF_Msg& m) {
         m.body.ldb_150.word_count = 17;
         m.body.ldb_150.word[16] = 0xBEEF;
     },
     "\tword_count: 17\n\tword[0]:  0X0000 0X0000 0X0000 0X0000 0X0000 0X0000 0X0000 0X0000 "
     "0X0000 0X0000 0X0000 0X0000 0X0000 0X0000 0X0000 0X0000 \n\tword[16]:  0XBEEF \n"},
    {"no words", QRXIF_LDB_150, [](QRXIF_Msg& m) { m.body.ldb_150.word_count = -4; },
     "\tword_count: -4\n"},
    {"DIO of none", QRXIF_DIO_CMD,
     [](QRXIF_Msg& m) { std::strcpy(m.body.dio_cmd.message, "idle"); },
     "\tword_count: 0\n\tmessage: idle\n"},
    {"DIO of nine words", QRXIF_DIO_RSP,
     [](QRXIF_Msg& m) {
         m.body.dio_cmd.word_count = 9;
         // Word i carries i in its top and bottom hex digits, so 3 gives 0X30000003. The factor is
         // unsigned because 8 times 0x10000000 does not fit a signed int.
         for (int i = 0; i < 9; ++i) m.body.dio_cmd.word[i] = 0x10000000u * i + i;
         std::strcpy(m.body.dio_cmd.message, "m");
     },
     "\tword_count: 9\n\tword[0]:  0X00000000 0X10000001 0X20000002 0X30000003 0X40000004 "
     "0X50000005 0X60000006 0X70000007 \n\tword[8]:  0X80000008 \n\tmessage: m\n"},
};

TEST(QrxRender, BodyLinesOfEveryKind) {
    for (const RenderCase& c : kCases) {
        SCOPED_TRACE(c.what);
        auto m = NewMsg(c.type);
        m->header.body_size = 123;
        m->header.cmd_num = -9;
        c.fill(*m);
        char name[QRXIF_NAME_SIZE];
        // The name comes from the same library's lookup, so this test pins the header's layout and
        // the body lines. Literal type names are compared in ResetExample and in
        // TypesWithoutBodyLinesShowTheHeaderAlone.
        QRXIF_Msg_Type(static_cast<QRXIF_MSG_TYPE>(c.type), name);
        EXPECT_EQ(Render(*m), Fmt("%s(%d): body_size: 123 cmd_num: -9\n", name, c.type) + c.lines);
    }
}

TEST(QrxRender, ChangeRowShowsEachFlagInItsColumn) {
    auto m = NewMsg(QRXIF_CHANGE_BLOCK);
    m->body.change_block.count = 5;
    m->body.change_block.change[3].flags.in_tcid = 1;
    const std::string text = Render(*m);
    for (int i = 0; i < 5; ++i) {
        // The 1 belongs in the seventh flag column of row 3 alone. The leading tab and the line
        // feed tie the match to a whole row, so a missing or extra column fails.
        const std::string row = Fmt("\t%d: 0 0(0) 0(0) 0 0 0 0 0 0 %d 0 0\n", i, i == 3);
        EXPECT_NE(text.find(row), std::string::npos) << row;
    }
}

TEST(QrxRender, TypesWithoutBodyLinesShowTheHeaderAlone) {
    // A null text marks the case compared on its header line alone, because QRXIF_APPLY has body
    // lines too. A number without a type name appears twice, once in the replacement text and once
    // in the usual parentheses.
    const struct {
        int32_t type;
        uint32_t body_size;
        const char* text;
    } cases[] = {
        {150, 12, "QRXIF_UPLK_TWO_STAGE_BUFFER_CLEAR(150): body_size: 12 cmd_num: 0\n"},
        {174, 0, "174 (Undefined type)(174): body_size: 0 cmd_num: 0\n"},
        {-1, 0, "-1 (Undefined type)(-1): body_size: 0 cmd_num: 0\n"},
        {QRXIF_APPLY, 0x80000000u, nullptr},  // a huge body_size prints negative
    };
    for (const auto& c : cases) {
        auto m = NewMsg(c.type);
        m->header.body_size = c.body_size;
        if (c.text) {
            EXPECT_EQ(Render(*m), c.text);
        } else {
            // The expected line is 50 characters long, line feed included.
            EXPECT_EQ(Render(*m).substr(0, 50),
                      "QRXIF_APPLY(0): body_size: -2147483648 cmd_num: 0\n");
        }
    }
}

// Counts beyond their arrays stop at the array; the count prints as it is.
TEST(QrxRender, CountsStopAtTheirArrays) {
    // The word cases look for row labels. With 16 words to a row, the 520 words of an LDB message
    // end in the row starting at 512, which holds 8, and 528 would start the next.
    const struct {
        int32_t type;
        void (*fill)(QRXIF_Msg&);
        const char* count_line;
        const char* last;  // the last element shown
        const char* absent;  // the first one past the array
    } cases[] = {
        {QRXIF_REGISTER, [](QRXIF_Msg& m) { m.body.register_block.count = 100000; },
         "\tcount: 100000\n", "\tfdid[499]: ", "\tfdid[500]: "},
        {QRXIF_REGISTER_RSP, [](QRXIF_Msg& m) { m.body.register_rsp.count = 0x7FFFFFFF; },
         "\tcount: 2147483647\n", "\t499 ", "\t500 "},
        {QRXIF_CHANGE_BLOCK, [](QRXIF_Msg& m) { m.body.change_block.count = 501; }, "count: 501\n",
         "\t499: ", "\t500: "},
        {QRXIF_LDB_150, [](QRXIF_Msg& m) { m.body.ldb_150.word_count = 65536; },
         "\tword_count: 65536\n", "\tword[512]:  ", "\tword[528]:  "},
        {QRXIF_DIO_RSP, [](QRXIF_Msg& m) { m.body.dio_cmd.word_count = 34; }, "\tword_count: 34\n",
         "\tword[32]:  ", "\tword[40]:  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count_line);
        auto m = NewMsg(c.type);
        c.fill(*m);
        const std::string text = Render(*m);
        EXPECT_NE(text.find(c.count_line), std::string::npos);
        EXPECT_NE(text.find(c.last), std::string::npos);
        EXPECT_EQ(text.find(c.absent), std::string::npos);
    }
    // Exactly the capacities' worth of words.
    auto m = NewMsg(QRXIF_LDB_150);
    m->body.ldb_150.word_count = 1000;
    std::string text = Render(*m);
    size_t words = 0;
    // Each word prints one 0X and nothing else in this text contains it. Stepping past the match
    // keeps find from returning the same place forever.
    for (size_t p = 0; (p = text.find("0X", p)) != std::string::npos; ++p) ++words;
    EXPECT_EQ(words, 520u);
    EXPECT_EQ(text.back(), '\n');
}

// A text field without its zero byte (a message never received) prints at
// most the field's width.
TEST(QrxRender, UnterminatedTextsStopAtTheirField) {
    auto m = NewMsg(QRXIF_CHANGE_TEXT);
    std::memset(m->body.change_text.value, 'v', QRXIF_TEXT_SIZE);
    // The clock takes 8 bytes, fdid 4 and the text 4096, which ends at 4108; four more round the
    // struct up to a multiple of 8. A read past the text would put a P into the output.
    std::memset(reinterpret_cast<char*>(&m->body.change_text) + 4108, 'P', 4);  // padding
    const std::string text = Render(*m);
    EXPECT_EQ(text.find('P'), std::string::npos);
    EXPECT_NE(text.find(std::string(4096, 'v') + "\n"), std::string::npos);

    auto d = NewMsg(QRXIF_DIO_CMD);
    std::memset(d->body.dio_cmd.message, 'q', QRXIF_TEXT_SIZE);
    EXPECT_NE(Render(*d).find("\tmessage: " + std::string(4096, 'q') + "\n"), std::string::npos);
}

// Every type, every byte pattern: the text ends with a line feed inside the
// buffer (the sanitizer build checks every write), and no rendering is longer
// than the widest change block below.
TEST(QrxRender, AnyMessageRendersInsideTheBuffer) {
    size_t longest = 0;
    auto m = NewMsg();
    // Zero bytes give zero counts and empty texts, 0xFF gives counts of -1 and doubles that are
    // not numbers, and 0x7F gives counts of 2139062143. The last two are a space and the digit 1,
    // which make printable texts without an end.
    for (int pattern : {0x00, 0xFF, 0x7F, 0x20, 0x31}) {
        for (int t = -2; t <= 176; ++t) {
            // The fill overwrites the header as well, so the type has to be set after it.
            std::memset(m.get(), pattern, sizeof(QRXIF_Msg));
            m->header.type = static_cast<QRXIF_MSG_TYPE>(t);
            const std::string text = Render(*m);
            // Ends the test at once, since back() on an empty string is undefined.
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.back(), '\n') << t;
            longest = std::max(longest, text.size());
        }
    }
    EXPECT_LE(longest, 54149u);
}

// The widest change block of 500 entries, the longest rendering the counts
// allow.
TEST(QrxRender, WidestChangeBlock) {
    auto m = NewMsg(QRXIF_CHANGE_BLOCK);
    // Both header numbers come out as -2147483648, the widest text a 32-bit int can have.
    m->header.body_size = 0x80000000u;
    m->header.cmd_num = INT32_MIN;
    QRXIF_Change_Block& b = m->body.change_block;
    b.model_clock = -1.23457e-300;
    b.count = 500;
    for (QRXIF_Change& c : b.change) {
        c.fdid = -1;
        c.value.a = -1.79769e+308;  // 0XFFEFF...: the widest double in both forms
        c.raw_counts.dp = ~0ull;
        c.processed_counts.dp = ~0ull;
        std::memset(&c.flags, 0xFF, sizeof c.flags);
    }
    // A row takes 105 characters plus the digits of its index. That is 52500 for 500 rows, and 10
    // + 180 + 1200 = 1390 for the indexes; the header line and the two lines above the rows add
    // 259. A change to one of these formats moves this number, and the limit in
    // AnyMessageRendersInsideTheBuffer has to move with it.
    EXPECT_EQ(Render(*m).size(), 54149u);
}

}  // namespace

}  // namespace orven::testing
