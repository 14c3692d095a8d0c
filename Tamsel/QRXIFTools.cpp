// The QRX interface's tools: printed names of message types and error codes,
// the class and body rule of every type, and the byte-order hook.
#include <cstdio>
#include <cstring>

#include <array>

#include "QRXIFRules.h"
#include "bswap.h"

// Holds the lookup tables of the QRX messages and the routines that convert their byte order. The
// printed names are plain arrays indexed by type or error code. The class and body rule of each
// type sit in kRules, which is computed at compile time from ClassOf and the record sizes; Rule is
// the one way into it, and QRXIF_Msg_Class reads the class through it. The conversion routines
// header and body work in place on a message and depend on being called in the right order, while
// the QRXIFSwap hook itself converts nothing.
#define QRXIF_MSG_TYPE_NAME(name) #name,
#define QRXIF_MSG_TYPE_NAME_PRINTED_AS(name, printed) printed,
// The list macro is expanded with one helper for types printed under their own name and another
// for those given a different text. Each expansion brings its own comma, which is why the closing
// string can follow without one. That string fills the slot of QRXIF_MSG_TYPE_LAST_ENTRY, which
// QRXIF_Msg_Type never prints.
const char* const QRXIF_MSG_TYPE_STR[QRXIF_MSG_TYPE_LAST_ENTRY + 1] = {QRXIF_MSG_TYPE_LIST(
    QRXIF_MSG_TYPE_NAME, QRXIF_MSG_TYPE_NAME_PRINTED_AS) "QRXIF_MSG_TYPE_STR_LAST_ENTRY"};
#undef QRXIF_MSG_TYPE_NAME
#undef QRXIF_MSG_TYPE_NAME_PRINTED_AS

// Indexed by the error code, so the strings must stay in the order of the enumerators. A new code
// needs its string at the same place, before the closing entry.
const char* const QRX_ERROR_CODE_STR[QRX_ERROR_CODE_LAST_ENTRY + 1] = {
    "QRX_COMMAND_PERFORMED",
    "QRX_COMMAND_NOT_SUPPORTED",
    "QRX_COMMAND_UNKNOWN",
    "QRX_INVALID_FDID",
    "QRX_TYPE_MISMATCH",
    "QRX_150_FORMAT_FAILURE",
    "QRX_LDB_SIMULATOR_NOT_LOADED",
    "QRX_PCM_SIMULATOR_NOT_LOADED",
    "QRX_GDB_SIMULATOR_NOT_LOADED",
    "QRX_ERROR_CODE_STR_LAST_ENTRY",
};

// Writes the name into the caller's buffer and returns that buffer, or null for a null one. The
// buffer must hold QRXIF_NAME_SIZE bytes even for a short name, since strncpy fills it to that
// length.
char* QRXIF_Msg_Type(QRXIF_MSG_TYPE type, char* typestr) {
    if (typestr == nullptr) return nullptr;
    if (type >= 0 && type < QRXIF_MSG_TYPE_LAST_ENTRY) {
        std::strncpy(typestr, QRXIF_MSG_TYPE_STR[type], QRXIF_NAME_SIZE);  // zero-fills the rest
    } else {
        // A number outside the table is printed as it is: -1 gives "-1 (Undefined type)".
        std::snprintf(typestr, QRXIF_NAME_SIZE, "%d (Undefined type)", static_cast<int>(type));
    }
    // Needed for a name of QRXIF_NAME_SIZE characters or more, after which strncpy writes no zero
    // byte.
    typestr[QRXIF_NAME_SIZE - 1] = '\0';
    return typestr;
}

// Works like QRXIF_Msg_Type, with the same demand on the buffer's size. The closing entry's own
// number counts as undefined and is printed as a number.
char* QRX_Error_Code(QRX_ERROR_CODE error, char* errorstr) {
    if (errorstr == nullptr) return nullptr;
    if (error >= 0 && error < QRX_ERROR_CODE_LAST_ENTRY) {
        std::strncpy(errorstr, QRX_ERROR_CODE_STR[error], QRXIF_NAME_SIZE);
    } else {
        std::snprintf(errorstr, QRXIF_NAME_SIZE, "%d (Undefined error)", static_cast<int>(error));
    }
    return errorstr;
}

// Takes any number: a type without a rule, whether out of range or of a kind that is not
// exchanged, comes back as QRXIF_CLASS_INVALID.
QRXIF_MSG_CLASS QRXIF_Msg_Class(int32_t type) {
    const tamsel::qrxif::TypeRule* rule = tamsel::qrxif::Rule(type);
    return rule ? rule->cls : QRXIF_CLASS_INVALID;
}

namespace tamsel::qrxif {
namespace {

// The tests lean on the numeric order of the types: each one sees only what the tests above let
// through, so a range needs just its upper end. A type inserted into the enumeration takes the
// class of the range it lands in. In the last range the distance from QRXIF_HIM_COMMAND decides: 0
// is a command, 1 its response, 2 the next command.
constexpr QRXIF_MSG_CLASS ClassOf(int t) {
    if (t <= QRXIF_CHECK_NAME) return QRXIF_CLASS_COMMAND;
    if (t <= QRXIF_CHECK_NAME_RSP) return QRXIF_CLASS_RESPONSE;
    if (t <= QRXIF_LDB_CMD_CANCEL_ECP) return QRXIF_CLASS_COMMAND;
    if (t <= QRXIF_LDB_CANCEL_ECP_RSP) return QRXIF_CLASS_RESPONSE;
    if (t <= QRXIF_CHANGE_TEXT) return QRXIF_CLASS_REPORT;
    if (t == QRXIF_PCM_FORMAT_CHANGE) return QRXIF_CLASS_COMMAND;
    if (t == QRXIF_PCM_FORMAT_CHANGE_RSP) return QRXIF_CLASS_RESPONSE;
    if (t < QRXIF_HIM_COMMAND) return QRXIF_CLASS_INVALID;  // the notice and the uplink types
    // HIM, LDB 150 and DIO: a command, then its response.
    return (t - QRXIF_HIM_COMMAND) % 2 == 0 ? QRXIF_CLASS_COMMAND : QRXIF_CLASS_RESPONSE;
}

// Pairs a type with the size of its record, as input for kRules; nothing looks a type up here at
// run time.
struct RecordSize {
    QRXIF_MSG_TYPE type;
    size_t size;
};

// The LDB types that carry a record; every other LDB type has no body.
constexpr RecordSize kLdbRecordSizes[] = {
    {QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ, sizeof(LDBCmdHdr_ACTIVATE_DATA_ACQ)},
    {QRXIF_LDB_CMD_AI_GLOBAL_CMD_ISSUANCE, sizeof(LDBCmdHdr_AI_GLOBAL_CMD_ISSUANCE)},
    {QRXIF_LDB_CMD_STATUS_FD, sizeof(LDBCmdHdr_STATUS_FD)},
    {QRXIF_LDB_CMD_AI_FD_CMD, sizeof(LDBCmdHdr_AI_FD_CMD)},
    {QRXIF_LDB_CMD_ISSUE_MDM, sizeof(LDBCmdHdr_ISSUE_MDM)},
    {QRXIF_LDB_CMD_MDM_ISSUE_SERIAL, sizeof(LDBCmdHdr_ISSUE_MDM_SIO)},
    {QRXIF_LDB_CMD_ISSUE_VIA_PROM_SEQ, sizeof(LDBCmdHdr_ISSUE_VIA_PROM_SEQ)},
    {QRXIF_LDB_CMD_SET_MDM, sizeof(LDBCmdHdr_SET_MDM)},
    {QRXIF_LDB_CMD_MDM_SET_MULTIPLE, sizeof(LDBCmdHdr_SET_MDM_MULTIPLE)},
    {QRXIF_LDB_CMD_APPLY_MDM, sizeof(LDBCmdHdr_APPLY_MDM)},
    {QRXIF_LDB_CMD_MDM_APPLY_MULTIPLE, sizeof(LDBCmdHdr_APPLY_MDM_MULIPLE)},
    {QRXIF_LDB_CMD_G_MEM_WRITE, sizeof(LDBCmdHdr_G_MEM_WRITE)},
    {QRXIF_LDB_CMD_EQ_DEU, sizeof(LDBCmdHdr_EQ_DEU)},
    {QRXIF_LDB_CMD_LDB_CONTROL, sizeof(LDBCmdHdr_LDB_CONTROL)},
    {QRXIF_LDB_CMD_G_MEM_READ, sizeof(LDBCmdHdr_G_MEM_READ)},
    {QRXIF_LDB_CMD_PAYLOAD_DATA_XFER, sizeof(LDBCmdHdr_PAYLOAD_DATA_XFER)},
    {QRXIF_LDB_CMD_READ_MDM_FD, sizeof(LDBCmdHdr_READ_MDM_FD)},
    {QRXIF_LDB_CMD_PCMMU_READ, sizeof(LDBCmdHdr_READ_PCMMU)},
    {QRXIF_LDB_CMD_PDI_READ, sizeof(LDBCmdHdr_READ_PDI)},
    {QRXIF_LDB_CMD_MDM_READ_RAW, sizeof(LDBCmdHdr_READ_MDM_RAW)},
    {QRXIF_LDB_CMD_READ_VIA_PROM_SEQ, sizeof(LDBCmdHdr_READ_VIA_PROM_SEQ)},
    {QRXIF_LDB_CMD_READ_PROM_SEQ_CONTENTS, sizeof(LDBCmdHdr_READ_PROM_SEQ_CONTENTS)},
    {QRXIF_LDB_CMD_CRT_TEXT, sizeof(LDBCmdHdr_CRT_TEXT)},
    {QRXIF_LDB_CMD_MDM_MASTER_RESET, sizeof(LDBCmdHdr_MDM_MASTER_RESET)},
    {QRXIF_LDB_CMD_MDM_LOAD_BSR, sizeof(LDBCmdHdr_MDM_LOAD_BSR)},
    {QRXIF_LDB_CMD_MDM_BT1, sizeof(LDBCmdHdr_MDM_BT1)},
    {QRXIF_LDB_CMD_MDM_BT3, sizeof(LDBCmdHdr_MDM_BT3)},
    {QRXIF_LDB_CMD_MDM_READ_BSR, sizeof(LDBCmdHdr_MDM_READ_BSR)},
    {QRXIF_LDB_CMD_MDM_RECVD_CMD_WORD, sizeof(LDBCmdHdr_MDM_RECVD_CMD_WORD)},
    {QRXIF_LDB_CMD_MDM_BT2, sizeof(LDBCmdHdr_MDM_BT2)},
    {QRXIF_LDB_CMD_MDM_FD_BT4, sizeof(LDBCmdHdr_MDM_FD_BT4)},
    {QRXIF_LDB_CMD_MDM_RAW_BT4, sizeof(LDBCmdHdr_MDM_RAW_BT4)},
    {QRXIF_LDB_CMD_MMU_CAP_1_WRITE, sizeof(LDBCmdHdr_MMU_CAP_1_WRITE)},
    {QRXIF_LDB_CMD_MMU_CAP_1_READ, sizeof(LDBCmdHdr_MMU_CAP_1_READ)},
    {QRXIF_LDB_CMD_LOAD_REG, sizeof(LDBCmdHdr_LOAD_REG)},
    {QRXIF_LDB_CMD_ARITHMETIC, sizeof(LDBCmdHdr_ARITHMETIC)},
    {QRXIF_LDB_CMD_EIU_RECVD_CMD_WORD, sizeof(LDBCmdHdr_EIU_RECVD_CMD_WORD)},
    {QRXIF_LDB_CMD_EIU_BSR_READ, sizeof(LDBCmdHdr_EIU_BSR_READ)},
    {QRXIF_LDB_CMD_EIU_CIA_READ, sizeof(LDBCmdHdr_EIU_CIA_READ)},
    {QRXIF_LDB_CMD_EIU_READ_FD, sizeof(LDBCmdHdr_EIU_READ_FD)},
    {QRXIF_LDB_CMD_EIU_COMMAND, sizeof(LDBCmdHdr_EIU_CMD)},
    {QRXIF_LDB_CMD_EIU_STATUS_OVERRIDE, sizeof(LDBCmdHdr_EIU_STATUS_OVERRIDE)},
    {QRXIF_LDB_CMD_EIU_MASTER_RESET, sizeof(LDBCmdHdr_EIU_MASTER_RESET)},
    {QRXIF_LDB_CMD_MEC_READ_FD, sizeof(LDBCmdHdr_MEC_READ_FD)},
    {QRXIF_LDB_CMD_MEC_RETURN_WORD_SEND, sizeof(LDBCmdHdr_MEC_CMD_RETURN_WORD)},
    {QRXIF_LDB_CMD_MEC_MASTER_RESET, sizeof(LDBCmdHdr_MEC_MASTER_RESET)},
    {QRXIF_LDB_CMD_MEC_SIM_PIC_CAP_VOLT, sizeof(LDBCmdHdr_SIM_PIC_CAP_VOLTS)},
    {QRXIF_LDB_CMD_MEC_SET_FD, sizeof(LDBCmdHdr_MEC_SET_COMMAND)},
    {QRXIF_LDB_CMD_MEC_ISSUE_FD, sizeof(LDBCmdHdr_MEC_ISSUE_COMMAND)},
    {QRXIF_LDB_CMD_MEC_READ_CAP_VOLTS, sizeof(LDBCmdHdr_MEC_READ_CAP_VOLTS)},
    {QRXIF_LDB_CMD_MEC_FLIGHT_BITE, sizeof(LDBCmdHdr_MEC_READ_FLIGHT_BITE)},
    {QRXIF_LDB_CMD_MEC_PREFLIGHT_BITE, sizeof(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE)},
    {QRXIF_LDB_CMD_MEC_READ_PIC, sizeof(LDBCmdHdr_MEC_READ_PIC)},
    {QRXIF_LDB_CMD_MEC_RETURN_WORD_READ, sizeof(LDBCmdHdr_MEC_READ_CMD_WORD)},
    {QRXIF_LDB_CMD_SRB_LOCK, sizeof(LDBCmdHdr_SRB_LOCK)},
    {QRXIF_LDB_CMD_SRB_UNLOCK, sizeof(LDBCmdHdr_SRB_UNLOCK)},
    {QRXIF_LDB_CMD_SACS_EP, sizeof(LDBCmdHdr_SACS_EP)},
    {QRXIF_CS_SWITCH_OVER_CMD, sizeof(LDBCmdHdr_SWITCH_OVER)},
    {QRXIF_LDB_SWITCH_MODE_CMD, sizeof(LDBCmdHdr_SWITCH_MODE)},
    {QRXIF_LDB_SWITCH_BUS_CMD, sizeof(LDBCmdHdr_SWITCH_BUS)},
    {QRXIF_LDB_SWITCH_ROLE_CMD, sizeof(LDBCmdHdr_SWITCH_ROLE)},
    {QRXIF_LDB_FDAT_UPDATE, sizeof(LDBCmdHdr_FDAT_UPDATE)},
    {QRXIF_LDB_CMD_CALL_ECP, sizeof(LDBCmdHdr_CALL_ECP)},
    {QRXIF_LDB_CMD_CANCEL_ECP, sizeof(LDBCmdHdr_CANCEL_ECP)},
    {QRXIF_LDB_TCS_ERROR_RSP, sizeof(LDBRspHdr_TCS_CALL_ERROR)},
    {QRXIF_LDB_DIO_ERROR_RSP, sizeof(LDBRspHdr_DIO_CALL_ERROR)},
    {QRXIF_LDB_SRB_MULTI_ERROR_RSP, sizeof(LDBRspHdr_SRB_MULTI_ERROR)},
    {QRXIF_LDB_MMU_ERROR_RSP, sizeof(LDBRspHdr_MMU_CALL_ERROR)},
    {QRXIF_LDB_STATUS_LDB_FD_RSP, sizeof(LDBRspHdr_STATUS_FD)},
    {QRXIF_LDB_MDM_RAW_BITE_TEST_4_RSP, sizeof(LDBRspHdr_MDM_RAW_BT4)},
    {QRXIF_LDB_MDM_READ_RAW_RSP, sizeof(LDBRspHdr_MDM_READ_GENERIC)},
    {QRXIF_LDB_PCMMU_READ_RSP, sizeof(LDBRspHdr_MDM_READ_GENERIC)},
    {QRXIF_LDB_PDI_READ_RSP, sizeof(LDBRspHdr_MDM_READ_GENERIC)},
    {QRXIF_LDB_MDM_READ_PROM_RSP, sizeof(LDBRspHdr_MDM_READ_GENERIC)},
    {QRXIF_LDB_MDM_READ_VIA_PROM_SEQ_RSP, sizeof(LDBRspHdr_MDM_READ_GENERIC)},
    {QRXIF_LDB_ARITHMETIC_RSP, sizeof(LDBRspHdr_LDB_ARITHMETIC)},
    {QRXIF_LDB_GMEM_READ_RSP, sizeof(LDBRspHdr_G_MEM_READ)},
    {QRXIF_LDB_LOAD_TCS_REG_RSP, sizeof(LDBRspHdr_TCS_LOAD_REGISTERS)},
    {QRXIF_LDB_MDM_READ_FD_RSP, sizeof(LDBRspHdr_READ_MDM_FD)},
    {QRXIF_LDB_RSP_CRT_TEXT, sizeof(LDBRspHdr_CRT_TEXT)},
    {QRXIF_LDB_MDM_READ_BSR_RSP, sizeof(LDBRspHdr_MDM_READ_BSR)},
    {QRXIF_LDB_MDM_RETURN_CMD_WORD_RSP, sizeof(LDBRspHdr_MDM_RECVD_CMD_WORD)},
    {QRXIF_LDB_MDM_BITE_TEST_2_RSP, sizeof(LDBRspHdr_MDM_BT2)},
    {QRXIF_LDB_RSP_MDM_FD_BT4, sizeof(LDBRspHdr_MDM_FD_BT4)},
    {QRXIF_LDB_EIU_RETURN_CMD_WORD_RSP, sizeof(LDBRspHdr_EIU_RECVD_CMD_WORD_READ_BSR)},
    {QRXIF_LDB_EIU_READ_BSR_RSP, sizeof(LDBRspHdr_EIU_RECVD_CMD_WORD_READ_BSR)},
    {QRXIF_LDB_EIU_READ_STATUS_BUF_RSP, sizeof(LDBRspHdr_READ_EIU_FD)},
    {QRXIF_LDB_EIU_READ_SERIAL_IO_RSP, sizeof(LDBRspHdr_EIU_READ_SIO)},
    {QRXIF_LDB_MEC_READ_FD_RSP, sizeof(LDBRspHdr_MEC_READ_FD)},
    {QRXIF_LDB_MEC_COMMAND_WORD_SEND_RSP, sizeof(LDBRspHdr_MEC_CMD)},
    {QRXIF_LDB_MEC_MASTER_RESET_RSP, sizeof(LDBRspHdr_MEC_CMD)},
    {QRXIF_LDB_MEC_SIM_PIC_CAP_VOLT_RSP, sizeof(LDBRspHdr_MEC_CMD)},
    {QRXIF_LDB_MEC_SET_FD_RSP, sizeof(LDBRspHdr_MEC_CMD)},
    {QRXIF_LDB_MEC_ISSUE_FD_RSP, sizeof(LDBRspHdr_MEC_CMD)},
    {QRXIF_LDB_MEC_READ_CAP_VOLT_RSP, sizeof(LDBRspHdr_MEC_READ_CAP_VOLTS)},
    {QRXIF_LDB_MEC_FLIGHT_BITE_RSP, sizeof(LDBRspHdr_MEC_FLIGHT_BITE)},
    {QRXIF_LDB_MEC_PREFLIGHT_BITE_RSP, sizeof(LDBRspHdr_MEC_PREFLIGHT_BITE)},
    {QRXIF_LDB_MEC_READ_PIC_RSP, sizeof(LDBRspHdr_MEC_READ_PIC)},
    {QRXIF_LDB_MEC_COMMAND_WORD_READ_RSP, sizeof(LDBRspHdr_MEC_READ_COMMAND_WORD)},
    {QRXIF_LDB_CANCEL_ECP_RSP, sizeof(LDBRspHdr_ECP_CANCEL)},
};

// One rule per type, indexed by the type number. As the lambda is evaluated by the compiler, a
// type beyond the array would stop the build instead of writing past the end.
constexpr std::array<TypeRule, QRXIF_MSG_TYPE_LAST_ENTRY> kRules = [] {
    std::array<TypeRule, QRXIF_MSG_TYPE_LAST_ENTRY> r{};
    // Replaces the default rule of one type. The size is narrowed to 16 bits, so a record or text
    // offset must stay within 65535. Counted bodies pass 0, because their size follows from the
    // count: three fdids make 8 + 4 x 3 = 20 bytes.
    auto set = [&r](int t, Body body, size_t size) {
        r[t] = {ClassOf(t), body, static_cast<uint16_t>(size)};
    };
    // Must run before the calls of set, which it would otherwise wipe out. A type that gets no
    // call keeps a fixed body of 0 bytes. Invalid types get the same entry, but Rule refuses them
    // by their class.
    for (int t = 0; t < QRXIF_MSG_TYPE_LAST_ENTRY; ++t) r[t] = {ClassOf(t), Body::Fixed, 0};

    // These six types share one record, the value with its fdid, and body converts them in one
    // case as well.
    for (int t :
         {QRXIF_APPLY, QRXIF_SET, QRXIF_ISSUE, QRXIF_FAIL_APPLY, QRXIF_FAIL_SET, QRXIF_FAIL_ISSUE})
        set(t, Body::Fixed, sizeof(QRXIF_Apply));
    set(QRXIF_ISSUE_TEXT, Body::Text, offsetof(QRXIF_Issue_Text, value));
    set(QRXIF_RESET, Body::Fixed, sizeof(QRXIF_Reset));
    set(QRXIF_REGISTER, Body::Block, 0);
    set(QRXIF_DEREGISTER, Body::Block, 0);
    set(QRXIF_CHECK_NAME, Body::Text, offsetof(QRXIF_String, value));
    set(QRXIF_RSP, Body::Fixed, sizeof(QRXIF_Rsp));
    set(QRXIF_REGISTER_RSP, Body::Block, 0);
    set(QRXIF_CHECK_NAME_RSP, Body::Fixed, sizeof(QRXIF_Check_Name_Rsp));
    // Only LDB types with a record are listed, so the remaining ones stay at the empty body set
    // above.
    for (const RecordSize& l : kLdbRecordSizes) set(l.type, Body::Fixed, l.size);
    set(QRXIF_CHANGE_BLOCK, Body::Changes, 0);
    set(QRXIF_CHANGE_TEXT, Body::Text, offsetof(QRXIF_Change_Text, value));
    set(QRXIF_PCM_FORMAT_CHANGE, Body::Fixed, sizeof(QRXIF_PCM_Format_Change));
    set(QRXIF_PCM_FORMAT_CHANGE_RSP, Body::Text, offsetof(QRXIF_PCM_Format_Change_Rsp, message));
    set(QRXIF_HIM_COMMAND, Body::Fixed, sizeof(HIM_CMD));
    set(QRXIF_HIM_COMMAND_RSP, Body::Text, offsetof(HIM_RSP, rsptext));
    set(QRXIF_LDB_150, Body::Words150, 0);
    set(QRXIF_LDB_150_RSP, Body::Words150, 0);
    set(QRXIF_DIO_CMD, Body::Dio, offsetof(DIO_CMD, message));
    set(QRXIF_DIO_RSP, Body::Dio, offsetof(DIO_CMD, message));
    return r;
}();

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const TypeRule* Rule(int32_t type) {
    // Turned unsigned, -1 becomes 4294967295, far above the table's size, so a single comparison
    // covers both ends.
    const uint32_t t = static_cast<uint32_t>(type);  // a negative type is refused like 174
    // The range test has to come first, as the class is read from the table with the same index.
    if (t >= kRules.size() || kRules[t].cls == QRXIF_CLASS_INVALID) return nullptr;
    return &kRules[t];
}

// ---------------------------------------------------------------------------
// Byte order

namespace {

// Going through void* lets fields of other 4-byte types, such as the enumerated or unsigned ones,
// reach bswap_int, which takes an int pointer. Double does the same for 8-byte fields.
int* Word(void* p) { return static_cast<int*>(p); }
double* Double(void* p) { return static_cast<double*>(p); }

// The entries of a counted body to convert: with the bit of value 8 the count
// arrives in the other order and is converted before it is read, with the bit
// of value 4 it is read before it leaves; either way it is bounded by the
// array.
int ConvertCount(int32_t* count, int flags) {
    // A count of 3 in the other order reads as 50331648 and is 3 again after this swap.
    if (flags & 8) bswap_int(Word(count));
    const int32_t n = *count;
    // The count was copied first, so n keeps the host's value while the message now holds the
    // swapped one.
    if (flags & 4) bswap_int(Word(count));
    // Only the returned number is bounded: -5 gives 0 and a count above QRXIF_MAX_ENTRIES gives
    // that maximum, while the field in the message keeps what it had.
    return n < 0 ? 0 : (n > QRXIF_MAX_ENTRIES ? QRXIF_MAX_ENTRIES : n);
}

}  // namespace

// Swaps the four header words whatever the flags say, so a second call restores them. An incoming
// message needs this before body, an outgoing one after it.
void header(QRXIF_Msg* msg, int) {
    bswap_int(Word(&msg->header.type));
    bswap_int(Word(&msg->header.body_size));
    bswap_int(Word(&msg->header.cmd_num));
    bswap_int(Word(&msg->header.spare));
}

// Converts the numbers of a body in place and leaves texts as they are, since single bytes have no
// order. The flags matter only to the counted bodies, where they tell ConvertCount whether to read
// the count before or after its swap.
void body(QRXIF_Msg* msg, int flags) {
    QRXIF_Msg_Body& b = msg->body;
    // The type picks the layout, so with a swapped header no case would fit the message.
    switch (msg->header.type) {
        case QRXIF_APPLY:
        case QRXIF_SET:
        case QRXIF_ISSUE:
        case QRXIF_FAIL_APPLY:
        case QRXIF_FAIL_SET:
        case QRXIF_FAIL_ISSUE:
            bswap_double(Double(&b.apply.value));
            bswap_int(Word(&b.apply.fdid));
            break;
        case QRXIF_ISSUE_TEXT: bswap_int(Word(&b.issue_text.fdid)); break;
        case QRXIF_RESET: bswap_int(Word(&b.reset.fdid)); break;
        case QRXIF_REGISTER:
        case QRXIF_DEREGISTER:
            // ConvertCount runs once, in the loop's start, so the count is swapped a single time.
            // The entries are then taken from the last down: a count of 3 visits 2, 1 and 0, and a
            // count of 0 visits none.
            for (int i = ConvertCount(&b.register_block.count, flags); i-- > 0;)
                bswap_int(Word(&b.register_block.fdid[i]));
            break;
        case QRXIF_RSP: bswap_int(Word(&b.rsp.error)); break;
        case QRXIF_CHANGE_BLOCK:
            bswap_double(&b.change_block.model_clock);
            // Here too the count is converted once, before the first change is touched.
            for (int i = ConvertCount(&b.change_block.count, flags); i-- > 0;) {
                // Each change is two 4-byte words and three 8-byte values, 32 bytes together, the
                // step that ChangesSize uses per entry.
                QRXIF_Change& c = b.change_block.change[i];
                bswap_int(Word(&c.fdid));
                bswap_int(Word(&c.flags));
                bswap_double(Double(&c.value));
                bswap_double(Double(&c.raw_counts));
                bswap_double(Double(&c.processed_counts));
            }
            break;
        case QRXIF_CHANGE_TEXT:
            bswap_int(Word(&b.change_text.fdid));
            bswap_double(&b.change_text.model_clock);
            break;
        default: break;
    }
}

}  // namespace tamsel::qrxif

// Messages travel in the host's byte order, so nothing is converted.
void QRXIFSwap(QRXIF_Msg*, int) {}
