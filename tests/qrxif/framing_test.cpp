// Sending: the frame that a plain-socket peer reads for every message type,
// the refusals, and the command numbers.
#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QrxTestKit.h"

namespace orven::testing {

namespace {

using namespace qrx;

// Loopback addresses of this file.
constexpr const char* kAddrTable = "127.0.0.230";
constexpr const char* kAddrRefusals = "127.0.0.231";
constexpr const char* kAddrNumbers = "127.0.0.232";
constexpr const char* kAddrShortWrite = "127.0.0.233";

// Body sizes of the fixed types as the wire protocol states them.
const struct {
    uint32_t size;
    std::vector<int> types;
} kFixedSizes[] = {
    {0, {QRXIF_LDB_CMD_INHIBIT_DATA_ACQ, QRXIF_LDB_CMD_TERMINATE}},
    {4,
     {QRXIF_RESET, QRXIF_LDB_CMD_AI_GLOBAL_CMD_ISSUANCE, QRXIF_LDB_CMD_SACS_EP,
      QRXIF_CS_SWITCH_OVER_CMD, QRXIF_LDB_SWITCH_MODE_CMD, QRXIF_LDB_SWITCH_BUS_CMD,
      QRXIF_LDB_SWITCH_ROLE_CMD, QRXIF_LDB_CMD_CANCEL_ECP}},
    {8,
     {QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ, QRXIF_LDB_CMD_STATUS_FD, QRXIF_LDB_CMD_AI_FD_CMD,
      QRXIF_LDB_CMD_LDB_CONTROL, QRXIF_LDB_CMD_READ_MDM_FD, QRXIF_LDB_CMD_PCMMU_READ,
      QRXIF_LDB_CMD_MDM_FD_BT4, QRXIF_LDB_CMD_EIU_RECVD_CMD_WORD, QRXIF_LDB_CMD_EIU_BSR_READ,
      QRXIF_LDB_CMD_EIU_READ_FD, QRXIF_LDB_CMD_MEC_READ_FD, QRXIF_LDB_CMD_MEC_READ_CAP_VOLTS,
      QRXIF_LDB_CMD_MEC_FLIGHT_BITE, QRXIF_LDB_CMD_MEC_READ_PIC, QRXIF_LDB_CMD_MEC_RETURN_WORD_READ,
      QRXIF_LDB_FDAT_UPDATE, QRXIF_HIM_COMMAND}},
    {12,
     {QRXIF_LDB_CMD_PDI_READ, QRXIF_LDB_CMD_MDM_BT1, QRXIF_LDB_CMD_MDM_BT3,
      QRXIF_LDB_CMD_MDM_READ_BSR, QRXIF_LDB_CMD_MDM_RECVD_CMD_WORD, QRXIF_LDB_CMD_MDM_BT2,
      QRXIF_LDB_CMD_EIU_CIA_READ, QRXIF_LDB_CMD_MEC_PREFLIGHT_BITE}},
    {16,
     {QRXIF_APPLY,
      QRXIF_SET,
      QRXIF_ISSUE,
      QRXIF_FAIL_APPLY,
      QRXIF_FAIL_SET,
      QRXIF_FAIL_ISSUE,
      QRXIF_LDB_CMD_APPLY_MDM,
      QRXIF_LDB_CMD_MDM_READ_RAW,
      QRXIF_LDB_CMD_READ_VIA_PROM_SEQ,
      QRXIF_LDB_CMD_READ_PROM_SEQ_CONTENTS,
      QRXIF_LDB_CMD_MDM_MASTER_RESET,
      QRXIF_LDB_CMD_MDM_LOAD_BSR,
      QRXIF_LDB_CMD_MMU_CAP_1_READ,
      QRXIF_LDB_CMD_ARITHMETIC,
      QRXIF_LDB_CMD_EIU_STATUS_OVERRIDE,
      QRXIF_LDB_CMD_EIU_MASTER_RESET,
      QRXIF_LDB_CMD_MEC_RETURN_WORD_SEND,
      QRXIF_LDB_CMD_MEC_MASTER_RESET,
      QRXIF_LDB_CMD_MEC_SIM_PIC_CAP_VOLT,
      QRXIF_LDB_CMD_MEC_SET_FD,
      QRXIF_LDB_CMD_SRB_LOCK,
      QRXIF_LDB_CMD_SRB_UNLOCK}},
    {20,
     {QRXIF_LDB_CMD_SET_MDM, QRXIF_LDB_CMD_MDM_RAW_BT4, QRXIF_LDB_CMD_EIU_COMMAND,
      QRXIF_PCM_FORMAT_CHANGE}},
    {24, {QRXIF_LDB_CMD_ISSUE_MDM}},
    {28, {QRXIF_LDB_CMD_MEC_ISSUE_FD}},
    {40, {QRXIF_LDB_CMD_CRT_TEXT}},
    {62, {QRXIF_LDB_CMD_MMU_CAP_1_WRITE}},
    {72, {QRXIF_LDB_CMD_EQ_DEU}},
    {80, {QRXIF_LDB_CMD_MDM_ISSUE_SERIAL}},
    {84, {QRXIF_LDB_CMD_MDM_SET_MULTIPLE}},
    {88, {QRXIF_LDB_CMD_ISSUE_VIA_PROM_SEQ}},
    {104, {QRXIF_LDB_CMD_LOAD_REG}},
    {136, {QRXIF_LDB_CMD_PAYLOAD_DATA_XFER}},
    {140, {QRXIF_LDB_CMD_MDM_APPLY_MULTIPLE}},
    {144, {QRXIF_LDB_CMD_G_MEM_READ}},
    {168, {QRXIF_LDB_CMD_CALL_ECP}},
    {274, {QRXIF_LDB_CMD_G_MEM_WRITE}},
    {0,
     {QRXIF_LDB_ACTIVATE_DATA_ACQ_RSP,
      QRXIF_CG_INHIBIT_DATA_ACQ_RSP,
      QRXIF_LDB_AI_CMD_GLOBAL_RSP,
      QRXIF_LDB_MDM_ISSUE_FD_RSP,
      QRXIF_LDB_GMEM_WRITE_RSP,
      QRXIF_LDB_EQUIVALENT_DEU_RSP,
      QRXIF_LDB_MDM_SET_FD_RSP,
      QRXIF_LDB_MDM_APPLY_FD_RSP,
      QRXIF_LDB_MDM_ISSUE_SERIAL_RSP,
      QRXIF_LDB_MDM_SET_MULTIPLE_RSP,
      QRXIF_LDB_MDM_APPLY_MULTIPLE_RSP,
      QRXIF_LDB_CONTROL_RSP,
      QRXIF_LDB_SRB_MULTILOCK_ERROR_RSP,
      QRXIF_LDB_PAYLOAD_DATA_RSP,
      QRXIF_LDB_MDM_MASTER_RESET_RSP,
      QRXIF_LDB_MDM_LOAD_BSR_RSP,
      QRXIF_LDB_MDM_BITE_TEST_1_RSP,
      QRXIF_LDB_MDM_BITE_TEST_3_RSP,
      QRXIF_LDB_MDM_ISSUE_VIA_PROM_RSP,
      QRXIF_LDB_SRB_LOCK_RSP,
      QRXIF_LDB_SRB_UNLOCK_RSP,
      QRXIF_LDB_EIU_COMMAND_RSP,
      QRXIF_LDB_EIU_STATUS_OVERRIDE_RSP,
      QRXIF_LDB_EIU_MASTER_RESET_RSP,
      QRXIF_LDB_CALL_ECP_RSP}},
    {4,
     {QRXIF_RSP, QRXIF_LDB_TCS_ERROR_RSP, QRXIF_LDB_DIO_ERROR_RSP, QRXIF_LDB_SRB_MULTI_ERROR_RSP,
      QRXIF_LDB_ARITHMETIC_RSP, QRXIF_LDB_MDM_READ_BSR_RSP, QRXIF_LDB_MDM_RETURN_CMD_WORD_RSP,
      QRXIF_LDB_EIU_RETURN_CMD_WORD_RSP, QRXIF_LDB_EIU_READ_BSR_RSP, QRXIF_LDB_MEC_FLIGHT_BITE_RSP,
      QRXIF_LDB_MEC_READ_PIC_RSP, QRXIF_LDB_MEC_COMMAND_WORD_READ_RSP, QRXIF_LDB_CANCEL_ECP_RSP}},
    {8, {QRXIF_CHECK_NAME_RSP, QRXIF_LDB_MMU_ERROR_RSP}},
    {12,
     {QRXIF_LDB_MDM_READ_FD_RSP, QRXIF_LDB_MDM_BITE_TEST_2_RSP, QRXIF_LDB_EIU_READ_STATUS_BUF_RSP,
      QRXIF_LDB_MEC_READ_FD_RSP}},
    {16, {QRXIF_LDB_RSP_MDM_FD_BT4, QRXIF_LDB_MEC_READ_CAP_VOLT_RSP}},
    {40,
     {QRXIF_LDB_MEC_COMMAND_WORD_SEND_RSP, QRXIF_LDB_MEC_MASTER_RESET_RSP,
      QRXIF_LDB_MEC_SIM_PIC_CAP_VOLT_RSP, QRXIF_LDB_MEC_SET_FD_RSP, QRXIF_LDB_MEC_ISSUE_FD_RSP}},
    {44, {QRXIF_LDB_MEC_PREFLIGHT_BITE_RSP}},
    {48, {QRXIF_LDB_RSP_CRT_TEXT}},
    {68,
     {QRXIF_LDB_MDM_RAW_BITE_TEST_4_RSP, QRXIF_LDB_MDM_READ_RAW_RSP, QRXIF_LDB_PCMMU_READ_RSP,
      QRXIF_LDB_PDI_READ_RSP, QRXIF_LDB_MDM_READ_PROM_RSP, QRXIF_LDB_MDM_READ_VIA_PROM_SEQ_RSP,
      QRXIF_LDB_EIU_READ_SERIAL_IO_RSP}},
    {100, {QRXIF_LDB_LOAD_TCS_REG_RSP}},
    {164, {QRXIF_LDB_STATUS_LDB_FD_RSP}},
    {1028, {QRXIF_LDB_GMEM_READ_RSP}},
};

bool Refused(int t) { return t == QRXIF_SOCKET_CLOSED || (t >= 146 && t <= 167); }

// A message of a type as a caller fills it: patterned body bytes, a short
// text, small counts.
using Fill = std::function<void(QRXIF_Msg&)>;

void Text(QRXIF_Msg& m, size_t offset, const char* s) {
    std::strcpy(reinterpret_cast<char*>(&m.body) + offset, s);
}

void Ordinary(QRXIF_Msg& m) {
    unsigned char* b = reinterpret_cast<unsigned char*>(&m.body);
    for (size_t i = 0; i < sizeof m.body; ++i) b[i] = static_cast<unsigned char>(i * 13 + 1);
    m.header.cmd_num = 555;
    m.header.spare = 0x5A5A1234;
    m.header.body_size = 99999;  // overwritten by every send
    switch (m.header.type) {
        case QRXIF_ISSUE_TEXT: Text(m, 4, "hello"); break;
        case QRXIF_CHECK_NAME:
        case QRXIF_PCM_FORMAT_CHANGE_RSP: Text(m, 0, "hello"); break;
        case QRXIF_CHANGE_TEXT: Text(m, 12, "hello"); break;
        case QRXIF_HIM_COMMAND_RSP: Text(m, 6, "hello"); break;
        case QRXIF_DIO_CMD:
        case QRXIF_DIO_RSP:
            m.body.dio_cmd.word_count = 3;
            Text(m, 136, "hello");
            break;
        case QRXIF_REGISTER:
        case QRXIF_DEREGISTER: m.body.register_block.count = 3; break;
        case QRXIF_REGISTER_RSP: m.body.register_rsp.count = 3; break;
        case QRXIF_CHANGE_BLOCK: m.body.change_block.count = 2; break;
        case QRXIF_LDB_150:
        case QRXIF_LDB_150_RSP: m.body.ldb_150.word_count = 3; break;
        default: break;
    }
}

// The body size that the ordinary message of each type must go out with.
uint32_t OrdinarySize(int t) {
    for (const auto& g : kFixedSizes)
        for (int u : g.types)
            if (u == t) return g.size;
    switch (t) {
        case QRXIF_ISSUE_TEXT: return 4 + 6;
        case QRXIF_CHECK_NAME: return 6;
        case QRXIF_CHANGE_TEXT: return 12 + 6;
        case QRXIF_PCM_FORMAT_CHANGE_RSP: return 6;
        case QRXIF_HIM_COMMAND_RSP: return 6 + 6;
        case QRXIF_DIO_CMD:
        case QRXIF_DIO_RSP: return 136 + 6;
        case QRXIF_REGISTER:
        case QRXIF_DEREGISTER:
        case QRXIF_REGISTER_RSP: return 8 + 4 * 3;
        case QRXIF_CHANGE_BLOCK: return 48 + 32 * 2;
        case QRXIF_LDB_150:
        case QRXIF_LDB_150_RSP: return 6 + 2 * 3;
    }
    ADD_FAILURE() << "no size for type " << t;
    return 0;
}

struct SendCase {
    std::string what;
    int32_t type;
    Fill fill;
    uint32_t body_size;
};

std::vector<SendCase> SendCases() {
    std::vector<SendCase> cases;
    for (int t = 0; t < QRXIF_MSG_TYPE_LAST_ENTRY; ++t)
        if (!Refused(t)) cases.push_back({"ordinary", t, Ordinary, OrdinarySize(t)});
    auto with = [](Fill extra) {
        return [extra](QRXIF_Msg& m) {
            Ordinary(m);
            extra(m);
        };
    };
    cases.push_back({"empty text", QRXIF_ISSUE_TEXT,
                     with([](QRXIF_Msg& m) { m.body.issue_text.value[0] = '\0'; }), 5});
    cases.push_back({"text filling its field is cut", QRXIF_ISSUE_TEXT, with([](QRXIF_Msg& m) {
                         std::memset(m.body.issue_text.value, 'a', QRXIF_TEXT_SIZE);
                     }),
                     4100});
    cases.push_back({"longest DIO text", QRXIF_DIO_RSP, with([](QRXIF_Msg& m) {
                         m.body.dio_cmd.word_count = 32;
                         std::memset(m.body.dio_cmd.message, 'd', QRXIF_TEXT_SIZE);
                     }),
                     4232});
    cases.push_back({"one fdid", QRXIF_REGISTER,
                     with([](QRXIF_Msg& m) { m.body.register_block.count = 1; }), 12});
    cases.push_back({"499 fdids", QRXIF_DEREGISTER,
                     with([](QRXIF_Msg& m) { m.body.register_block.count = 499; }), 2004});
    cases.push_back({"499 flag words", QRXIF_REGISTER_RSP,
                     with([](QRXIF_Msg& m) { m.body.register_rsp.count = 499; }), 2004});
    cases.push_back({"499 changes", QRXIF_CHANGE_BLOCK,
                     with([](QRXIF_Msg& m) { m.body.change_block.count = 499; }), 16016});
    cases.push_back({"519 words", QRXIF_LDB_150_RSP,
                     with([](QRXIF_Msg& m) { m.body.ldb_150.word_count = 519; }), 1044});
    cases.push_back(
        {"one word", QRXIF_LDB_150, with([](QRXIF_Msg& m) { m.body.ldb_150.word_count = 1; }), 8});
    return cases;
}

class QrxSend : public QrxTest {};

TEST_F(QrxSend, EveryTypeGoesOutAsItsRuleSays) {
    const Link l = Linked(kAddrTable);
    Wrap_Cmd_Num = 77;
    auto got = NewMsg();
    for (const SendCase& c : SendCases()) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " (" << c.what << ")");
        auto m = NewMsg(c.type);
        c.fill(*m);
        const uint32_t before = Cmd_Num;
        ASSERT_EQ(SendThruQRXIF(l.sd, m.get(), nullptr), QRXIF_SUCCESS);
        ASSERT_TRUE(ReadFrame(l.peer, *got));

        EXPECT_EQ(got->header.type, c.type);
        EXPECT_EQ(got->header.body_size, c.body_size);
        EXPECT_EQ(m->header.body_size, c.body_size);
        EXPECT_EQ(got->header.spare, 0x5A5A1234);
        switch (QRXIF_Msg_Class(c.type)) {
            case QRXIF_CLASS_COMMAND:
                EXPECT_EQ(Cmd_Num, before + 1);
                EXPECT_EQ(got->header.cmd_num, static_cast<int32_t>(before + 1));
                break;
            case QRXIF_CLASS_RESPONSE:
                EXPECT_EQ(Cmd_Num, before);
                EXPECT_EQ(got->header.cmd_num, 77);
                break;
            default: EXPECT_EQ(Cmd_Num, before); EXPECT_EQ(got->header.cmd_num, 555);
        }
        // The body bytes are the caller's, as the send left them.
        EXPECT_EQ(std::memcmp(&got->body, &m->body, c.body_size), 0);
    }
    tamsel::socket_close(l.sd);
    EXPECT_EQ(RecvAll(l.peer, 2000), "");  // nothing more was written
    CloseFd(l.peer);
}

TEST_F(QrxSend, TextIsTerminatedInTheCallersMessage) {
    const Link l = Linked(kAddrTable);
    auto m = NewMsg(QRXIF_ISSUE_TEXT);
    std::memset(m->body.issue_text.value, 'a', QRXIF_TEXT_SIZE);
    ASSERT_EQ(SendThruQRXIF(l.sd, m.get(), nullptr), QRXIF_SUCCESS);
    EXPECT_EQ(m->body.issue_text.value[QRXIF_TEXT_SIZE - 1], '\0');
    EXPECT_EQ(std::strlen(m->body.issue_text.value), 4095u);
    auto got = NewMsg();
    ASSERT_TRUE(ReadFrame(l.peer, *got));
    EXPECT_EQ(got->header.body_size, 4100u);
    EXPECT_EQ(got->body.issue_text.value[4095], '\0');
    tamsel::socket_close(l.sd);
    CloseFd(l.peer);
}

TEST_F(QrxSend, ChangeListFillsTheBlockFromLiveValues) {
    const Link l = Linked(kAddrTable);
    QRXIF_Value values[3];
    QRXIF_Value_Flags flags[3];
    auto cl = std::make_unique<QRXIF_Change_List>();
    cl->count = 3;
    for (int i = 0; i < 3; ++i) {
        values[i].a = 1.5 * (i + 1);
        std::memset(&flags[i], 0, sizeof flags[i]);
        flags[i].failed = i == 1;
        cl->change[i] = {100 + i, &flags[i], &values[i]};
    }
    auto m = NewMsg(QRXIF_CHANGE_BLOCK);
    m->body.change_block.model_clock = 12.25;
    m->body.change_block.count = 0;  // the list's count is used
    for (int i = 0; i < 3; ++i) m->body.change_block.change[i].raw_counts.dp = 7u + i;
    ASSERT_EQ(SendThruQRXIF(l.sd, m.get(), cl.get()), QRXIF_SUCCESS);

    auto got = NewMsg();
    ASSERT_TRUE(ReadFrame(l.peer, *got));
    ASSERT_EQ(got->header.body_size, 48u + 32 * 3);
    const QRXIF_Change_Block& b = got->body.change_block;
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.model_clock, 12.25);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b.change[i].fdid, 100 + i);
        EXPECT_EQ(b.change[i].value.a, 1.5 * (i + 1));
        EXPECT_EQ(b.change[i].flags.failed, i == 1 ? 1u : 0u);
        EXPECT_EQ(b.change[i].raw_counts.dp, 7u + i);  // kept as the message held it
    }
    tamsel::socket_close(l.sd);
    CloseFd(l.peer);
}

// Every refusal prints its line, returns 1, changes neither the message nor
// the command number, and writes nothing.
TEST_F(QrxSend, RefusalsWriteNothing) {
    const Link l = Linked(kAddrRefusals);
    const int sd = l.sd;
    auto list = std::make_unique<QRXIF_Change_List>();
    struct Case {
        int32_t type;
        Fill fill;
        QRXIF_Change_List* cl;
        std::string line;
    };
    auto count = [](int32_t n) { return [n](QRXIF_Msg& m) { m.body.register_block.count = n; }; };
    auto changes = [](int32_t n) { return [n](QRXIF_Msg& m) { m.body.change_block.count = n; }; };
    auto words = [](int32_t n) { return [n](QRXIF_Msg& m) { m.body.ldb_150.word_count = n; }; };
    auto dio = [](int32_t n) { return [n](QRXIF_Msg& m) { m.body.dio_cmd.word_count = n; }; };
    const Fill none = [](QRXIF_Msg&) {};
    const std::string e = Fmt("SendThruQRXIF[%d]: ", sd);
    std::vector<Case> cases = {
        {QRXIF_REGISTER, count(0), nullptr,
         e + "Msg Error: QRXIF_REGISTER block count (0) out of range (1-499)\n"},
        {QRXIF_REGISTER, count(500), nullptr,
         e + "Msg Error: QRXIF_REGISTER block count (500) out of range (1-499)\n"},
        {QRXIF_DEREGISTER, count(-3), nullptr,
         e + "Msg Error: QRXIF_DEREGISTER block count (-3) out of range (1-499)\n"},
        {QRXIF_REGISTER_RSP, count(500), nullptr,
         e + "Msg Error: QRXIF_REGISTER_RSP block count (500) out of range (1-499)\n"},
        {QRXIF_CHANGE_BLOCK, changes(0), nullptr,
         e + "Msg Error: QRXIF_CHANGE_BLOCK block count (0) out of range (1-499)\n"},
        {QRXIF_CHANGE_BLOCK, changes(3), list.get(),
         e + "Msg Error: QRXIF_CHANGE_BLOCK list count (0) out of range (1-499)\n"},
        {QRXIF_LDB_150, words(520), nullptr,
         e + "Msg Error: QRXIF_LDB_150 word count (520) out of range (1-519)\n"},
        {QRXIF_LDB_150_RSP, words(0), nullptr,
         e + "Msg Error: QRXIF_LDB_150_RSP word count (0) out of range (1-519)\n"},
        {QRXIF_DIO_CMD, dio(0), nullptr,
         e + "Msg Error: QRXIF_DIO_COMMAND word count (0) out of range (1-32)\n"},
        {QRXIF_DIO_RSP, dio(33), nullptr,
         e + "Msg Error: QRXIF_DIO_RESPONSE word count (33) out of range (1-32)\n"},
        {QRXIF_SOCKET_CLOSED, none, nullptr, e + "Invalid message type: QRXIF_SOCKET_CLOSED\n"},
        {QRXIF_UPLK_EQUIVALENT_DEU_CMD, none, nullptr,
         e + "Invalid message type: QRXIF_UPLK_EQUIVALENT_DEU_CMD\n"},
        {QRXIF_UPLK_PLD_MDM_MULTIPLE_SPC, none, nullptr,
         e + "Invalid message type: QRXIF_UPLK_PLD_MDM_MULTIPLE_SPC\n"},
        {174, none, nullptr, e + "Invalid message type: 174 (Undefined type)\n"},
        {-1, none, nullptr, e + "Invalid message type: -1 (Undefined type)\n"},
        {100000, none, nullptr, e + "Invalid message type: 100000 (Undefined type)\n"},
    };
    for (int t = QRXIF_UPLK_EQUIVALENT_DEU_CMD + 1; t < QRXIF_UPLK_PLD_MDM_MULTIPLE_SPC; ++t)
        cases.push_back(
            {t, none, nullptr, e + "Invalid message type: " + QRXIF_MSG_TYPE_STR[t] + "\n"});
    auto before = NewMsg();
    list->count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto m = NewMsg(c.type);
        Ordinary(*m);
        c.fill(*m);
        std::memcpy(before.get(), m.get(), sizeof(QRXIF_Msg));
        const uint32_t num = Cmd_Num;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(SendThruQRXIF(sd, m.get(), c.cl), QRXIF_FAILURE);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(std::memcmp(m.get(), before.get(), sizeof(QRXIF_Msg)), 0);
        EXPECT_EQ(Cmd_Num, num);
    }
    // A list of 500 entries is refused the same way.
    auto m = NewMsg(QRXIF_CHANGE_BLOCK);
    list->count = 500;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SendThruQRXIF(sd, m.get(), list.get()), QRXIF_FAILURE);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              e + "Msg Error: QRXIF_CHANGE_BLOCK list count (500) out of range (1-499)\n");

    // The first bytes the peer sees are those of the next accepted message.
    auto reset = NewMsg(QRXIF_RESET);
    reset->body.reset.fdid = 42;
    ASSERT_EQ(SendThruQRXIF(sd, reset.get(), nullptr), QRXIF_SUCCESS);
    auto got = NewMsg();
    ASSERT_TRUE(ReadFrame(l.peer, *got));
    EXPECT_EQ(got->header.type, QRXIF_RESET);
    EXPECT_EQ(got->body.reset.fdid, 42);
    tamsel::socket_close(sd);
    EXPECT_EQ(RecvAll(l.peer, 2000), "");
    CloseFd(l.peer);
}

// Commands count up from the process's first; a response carries the number
// of the last command received.
TEST_F(QrxSend, CommandNumbers) {
    const Link l = Linked(kAddrNumbers);
    Cmd_Num = 0;
    Wrap_Cmd_Num = 0;
    auto got = NewMsg();
    auto send = [&](int32_t type) {
        auto m = NewMsg(type);
        Ordinary(*m);
        EXPECT_EQ(SendThruQRXIF(l.sd, m.get(), nullptr), QRXIF_SUCCESS);
        EXPECT_TRUE(ReadFrame(l.peer, *got));
        return got->header.cmd_num;
    };
    EXPECT_EQ(send(QRXIF_APPLY), 1);
    EXPECT_EQ(send(QRXIF_LDB_CMD_TERMINATE), 2);
    EXPECT_EQ(send(QRXIF_RSP), 0);  // no command received yet

    // A command numbered 7 arrives; every response answers 7.
    const int32_t fdid = 1;
    ASSERT_TRUE(SendAll(l.peer, Frame(QRXIF_RESET, Bytes(fdid), 7)));
    auto in = NewMsg();
    ASSERT_EQ(RecvFromQRXIF(l.sd, in.get()), QRXIF_SUCCESS);
    EXPECT_EQ(Wrap_Cmd_Num, 7u);
    for (int32_t t : {QRXIF_RSP, QRXIF_REGISTER_RSP, QRXIF_CHECK_NAME_RSP, QRXIF_LDB_GMEM_READ_RSP,
                      QRXIF_LDB_CALL_ECP_RSP, QRXIF_DIO_RSP})
        EXPECT_EQ(send(t), 7) << t;
    EXPECT_EQ(Cmd_Num, 2u);
    EXPECT_EQ(send(QRXIF_CHANGE_TEXT), 555);  // a report keeps its caller's number

    // A response received moves nothing; a command refused for its size
    // has still been numbered.
    ASSERT_TRUE(SendAll(l.peer, Frame(QRXIF_RSP, Bytes(fdid), 50)));
    ASSERT_EQ(RecvFromQRXIF(l.sd, in.get()), QRXIF_SUCCESS);
    EXPECT_EQ(Wrap_Cmd_Num, 7u);
    ASSERT_TRUE(SendAll(l.peer, Frame(QRXIF_RESET, Bytes(int64_t{0}), 9)));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RecvFromQRXIF(l.sd, in.get()), QRXIF_FAILURE);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Wrap_Cmd_Num, 9u);
    tamsel::socket_close(l.sd);
    CloseFd(l.peer);
}

// A write that falls short closes the socket; the command has used its
// number.
TEST_F(QrxSend, ShortWriteClosesTheSocket) {
    const Link l = Linked(kAddrShortWrite);
    const linger reset{1, 0};
    ASSERT_EQ(setsockopt(l.peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    CloseFd(l.peer);  // the connection is reset
    ASSERT_EQ(WaitOnSocket(l.sd, 5000), 1);

    auto m = NewMsg(QRXIF_APPLY);
    const uint32_t num = Cmd_Num;
    ::testing::internal::CaptureStdout();  // the socket layer reports the failed send
    EXPECT_EQ(SendThruQRXIF(l.sd, m.get(), nullptr), QRXIF_ERROR);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(Cmd_Num, num + 1);
    EXPECT_EQ(tamsel::socket_close(l.sd), -1);  // already closed
}

}  // namespace

}  // namespace orven::testing
