// The library's QRX message interface: one typed, numbered message (a 16-byte
// header and a body of at most 16016 bytes) exchanged with a model's QRX port
// over a library socket, the printed names of message types and error codes,
// and a text rendering of every message for logs.
//
// A message travels as its header and the first body_size bytes of its body,
// in the sender's byte order (little-endian here) with natural alignment; the
// layouts are pinned below. Commands go from client to interface and carry
// the sender's running command number; responses carry the number of the
// last command their sender received; change reports are unasked.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

#include "RecordLayout.h"
#include "him_cmd.h"
#include "ldb_cmd_header.h"
#include "ldb_rsp_header.h"

// ---------------------------------------------------------------------------
// Message types, in value order: each value is its position in this list. A
// type prints under its own name, except the two listed with another.

// clang-format off
#define QRXIF_MSG_TYPE_LIST(X, X_PRINTED_AS) \
    /* 0: value commands */ \
    X(QRXIF_APPLY) \
    X(QRXIF_SET) \
    X(QRXIF_ISSUE) \
    X(QRXIF_ISSUE_TEXT) \
    X(QRXIF_FAIL_APPLY) \
    X(QRXIF_FAIL_SET) \
    X(QRXIF_FAIL_ISSUE) \
    X(QRXIF_RESET) \
    X(QRXIF_REGISTER) \
    X(QRXIF_DEREGISTER) \
    X(QRXIF_CHECK_NAME) \
    /* 11: responses to value commands */ \
    X(QRXIF_RSP) \
    X(QRXIF_REGISTER_RSP) \
    X(QRXIF_CHECK_NAME_RSP) \
    /* 14: LDB commands */ \
    X(QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ) \
    X(QRXIF_LDB_CMD_INHIBIT_DATA_ACQ) \
    X(QRXIF_LDB_CMD_AI_GLOBAL_CMD_ISSUANCE) \
    X(QRXIF_LDB_CMD_STATUS_FD) \
    X(QRXIF_LDB_CMD_AI_FD_CMD) \
    X(QRXIF_LDB_CMD_TERMINATE) \
    X(QRXIF_LDB_CMD_ISSUE_MDM) \
    X(QRXIF_LDB_CMD_MDM_ISSUE_SERIAL) \
    X(QRXIF_LDB_CMD_ISSUE_VIA_PROM_SEQ) \
    X(QRXIF_LDB_CMD_SET_MDM) \
    X(QRXIF_LDB_CMD_MDM_SET_MULTIPLE) \
    X(QRXIF_LDB_CMD_APPLY_MDM) \
    X(QRXIF_LDB_CMD_MDM_APPLY_MULTIPLE) \
    X(QRXIF_LDB_CMD_G_MEM_WRITE) \
    X(QRXIF_LDB_CMD_EQ_DEU) \
    X(QRXIF_LDB_CMD_LDB_CONTROL) \
    X(QRXIF_LDB_CMD_G_MEM_READ) \
    X(QRXIF_LDB_CMD_PAYLOAD_DATA_XFER) \
    X(QRXIF_LDB_CMD_READ_MDM_FD) \
    X(QRXIF_LDB_CMD_PCMMU_READ) \
    X(QRXIF_LDB_CMD_PDI_READ) \
    X(QRXIF_LDB_CMD_MDM_READ_RAW) \
    X(QRXIF_LDB_CMD_READ_VIA_PROM_SEQ) \
    X(QRXIF_LDB_CMD_READ_PROM_SEQ_CONTENTS) \
    X(QRXIF_LDB_CMD_CRT_TEXT) \
    X(QRXIF_LDB_CMD_MDM_MASTER_RESET) \
    X(QRXIF_LDB_CMD_MDM_LOAD_BSR) \
    X(QRXIF_LDB_CMD_MDM_BT1) \
    X(QRXIF_LDB_CMD_MDM_BT3) \
    X(QRXIF_LDB_CMD_MDM_READ_BSR) \
    X(QRXIF_LDB_CMD_MDM_RECVD_CMD_WORD) \
    X(QRXIF_LDB_CMD_MDM_BT2) \
    X(QRXIF_LDB_CMD_MDM_FD_BT4) \
    X(QRXIF_LDB_CMD_MDM_RAW_BT4) \
    X(QRXIF_LDB_CMD_MMU_CAP_1_WRITE) \
    X(QRXIF_LDB_CMD_MMU_CAP_1_READ) \
    X(QRXIF_LDB_CMD_LOAD_REG) \
    X(QRXIF_LDB_CMD_ARITHMETIC) \
    X(QRXIF_LDB_CMD_EIU_RECVD_CMD_WORD) \
    X(QRXIF_LDB_CMD_EIU_BSR_READ) \
    X(QRXIF_LDB_CMD_EIU_CIA_READ) \
    X(QRXIF_LDB_CMD_EIU_READ_FD) \
    X(QRXIF_LDB_CMD_EIU_COMMAND) \
    X(QRXIF_LDB_CMD_EIU_STATUS_OVERRIDE) \
    X(QRXIF_LDB_CMD_EIU_MASTER_RESET) \
    X(QRXIF_LDB_CMD_MEC_READ_FD) \
    X(QRXIF_LDB_CMD_MEC_RETURN_WORD_SEND) \
    X(QRXIF_LDB_CMD_MEC_MASTER_RESET) \
    X(QRXIF_LDB_CMD_MEC_SIM_PIC_CAP_VOLT) \
    X(QRXIF_LDB_CMD_MEC_SET_FD) \
    X(QRXIF_LDB_CMD_MEC_ISSUE_FD) \
    X(QRXIF_LDB_CMD_MEC_READ_CAP_VOLTS) \
    X(QRXIF_LDB_CMD_MEC_FLIGHT_BITE) \
    X(QRXIF_LDB_CMD_MEC_PREFLIGHT_BITE) \
    X(QRXIF_LDB_CMD_MEC_READ_PIC) \
    X(QRXIF_LDB_CMD_MEC_RETURN_WORD_READ) \
    X(QRXIF_LDB_CMD_SRB_LOCK) \
    X(QRXIF_LDB_CMD_SRB_UNLOCK) \
    X(QRXIF_LDB_CMD_SACS_EP) \
    X(QRXIF_CS_SWITCH_OVER_CMD) \
    X(QRXIF_LDB_SWITCH_MODE_CMD) \
    X(QRXIF_LDB_SWITCH_BUS_CMD) \
    X(QRXIF_LDB_SWITCH_ROLE_CMD) \
    X(QRXIF_LDB_FDAT_UPDATE) \
    X(QRXIF_LDB_CMD_CALL_ECP) \
    X(QRXIF_LDB_CMD_CANCEL_ECP) \
    /* 80: LDB responses */ \
    X(QRXIF_LDB_ACTIVATE_DATA_ACQ_RSP) \
    X(QRXIF_CG_INHIBIT_DATA_ACQ_RSP) \
    X(QRXIF_LDB_AI_CMD_GLOBAL_RSP) \
    X(QRXIF_LDB_TCS_ERROR_RSP) \
    X(QRXIF_LDB_DIO_ERROR_RSP) \
    X(QRXIF_LDB_SRB_MULTI_ERROR_RSP) \
    X(QRXIF_LDB_MMU_ERROR_RSP) \
    X(QRXIF_LDB_STATUS_LDB_FD_RSP) \
    X(QRXIF_LDB_MDM_ISSUE_FD_RSP) \
    X(QRXIF_LDB_GMEM_WRITE_RSP) \
    X(QRXIF_LDB_EQUIVALENT_DEU_RSP) \
    X(QRXIF_LDB_MDM_SET_FD_RSP) \
    X(QRXIF_LDB_MDM_APPLY_FD_RSP) \
    X(QRXIF_LDB_MDM_RAW_BITE_TEST_4_RSP) \
    X(QRXIF_LDB_MDM_READ_RAW_RSP) \
    X(QRXIF_LDB_PCMMU_READ_RSP) \
    X(QRXIF_LDB_PDI_READ_RSP) \
    X(QRXIF_LDB_MDM_READ_PROM_RSP) \
    X(QRXIF_LDB_MDM_READ_VIA_PROM_SEQ_RSP) \
    X(QRXIF_LDB_MDM_ISSUE_SERIAL_RSP) \
    X(QRXIF_LDB_MDM_SET_MULTIPLE_RSP) \
    X(QRXIF_LDB_MDM_APPLY_MULTIPLE_RSP) \
    X(QRXIF_LDB_CONTROL_RSP) \
    X(QRXIF_LDB_ARITHMETIC_RSP) \
    X(QRXIF_LDB_GMEM_READ_RSP) \
    X(QRXIF_LDB_SRB_MULTILOCK_ERROR_RSP) \
    X(QRXIF_LDB_LOAD_TCS_REG_RSP) \
    X(QRXIF_LDB_PAYLOAD_DATA_RSP) \
    X(QRXIF_LDB_MDM_READ_FD_RSP) \
    X(QRXIF_LDB_RSP_CRT_TEXT) \
    X(QRXIF_LDB_MDM_MASTER_RESET_RSP) \
    X(QRXIF_LDB_MDM_LOAD_BSR_RSP) \
    X(QRXIF_LDB_MDM_BITE_TEST_1_RSP) \
    X(QRXIF_LDB_MDM_BITE_TEST_3_RSP) \
    X(QRXIF_LDB_MDM_ISSUE_VIA_PROM_RSP) \
    X(QRXIF_LDB_MDM_READ_BSR_RSP) \
    X(QRXIF_LDB_MDM_RETURN_CMD_WORD_RSP) \
    X(QRXIF_LDB_MDM_BITE_TEST_2_RSP) \
    X(QRXIF_LDB_RSP_MDM_FD_BT4) \
    X(QRXIF_LDB_SRB_LOCK_RSP) \
    X(QRXIF_LDB_SRB_UNLOCK_RSP) \
    X(QRXIF_LDB_EIU_RETURN_CMD_WORD_RSP) \
    X(QRXIF_LDB_EIU_READ_BSR_RSP) \
    X(QRXIF_LDB_EIU_READ_STATUS_BUF_RSP) \
    X(QRXIF_LDB_EIU_COMMAND_RSP) \
    X(QRXIF_LDB_EIU_STATUS_OVERRIDE_RSP) \
    X(QRXIF_LDB_EIU_MASTER_RESET_RSP) \
    X(QRXIF_LDB_EIU_READ_SERIAL_IO_RSP) \
    X(QRXIF_LDB_MEC_READ_FD_RSP) \
    X(QRXIF_LDB_MEC_COMMAND_WORD_SEND_RSP) \
    X(QRXIF_LDB_MEC_MASTER_RESET_RSP) \
    X(QRXIF_LDB_MEC_SIM_PIC_CAP_VOLT_RSP) \
    X(QRXIF_LDB_MEC_SET_FD_RSP) \
    X(QRXIF_LDB_MEC_ISSUE_FD_RSP) \
    X(QRXIF_LDB_MEC_READ_CAP_VOLT_RSP) \
    X(QRXIF_LDB_MEC_FLIGHT_BITE_RSP) \
    X(QRXIF_LDB_MEC_PREFLIGHT_BITE_RSP) \
    X(QRXIF_LDB_MEC_READ_PIC_RSP) \
    X(QRXIF_LDB_MEC_COMMAND_WORD_READ_RSP) \
    X(QRXIF_LDB_CALL_ECP_RSP) \
    X(QRXIF_LDB_CANCEL_ECP_RSP) \
    /* 141: change reports and the local connection-loss notice */ \
    X(QRXIF_CHANGE_BLOCK) \
    X(QRXIF_CHANGE_TEXT) \
    X(QRXIF_SOCKET_CLOSED) \
    /* 144: PCM format change and its response */ \
    X(QRXIF_PCM_FORMAT_CHANGE) \
    X(QRXIF_PCM_FORMAT_CHANGE_RSP) \
    /* 146: uplink commands: no body rule, never sent */ \
    X(QRXIF_UPLK_EQUIVALENT_DEU_CMD) \
    X(QRXIF_UPLK_MDM_SINGLE) \
    X(QRXIF_UPLK_MDM_MULTIPLE) \
    X(QRXIF_UPLK_TWO_STAGE_BUFFER_EXECUTE) \
    X(QRXIF_UPLK_TWO_STAGE_BUFFER_CLEAR) \
    X(QRXIF_UPLK_PSP_CONFIGURATION_MESSAGE_LOAD) \
    X(QRXIF_UPLK_PL_DATA_LOAD) \
    X(QRXIF_UPLK_PL_THROUGHPUT) \
    X(QRXIF_UPLK_PL_THROUGHPUT_BUFFER_CLEAR) \
    X(QRXIF_UPLK_WORD_BY_WORD_CORRECT) \
    X(QRXIF_UPLK_GMEM_CONT_WRITE) \
    X(QRXIF_UPLK_GMEM_SCATTER_WRITE) \
    X(QRXIF_UPLK_MDM_BITE) \
    X(QRXIF_UPLK_FRAME) \
    X(QRXIF_UPLK_UPDATE_PAYLOAD_COEFFICIENT_SET) \
    X(QRXIF_UPLK_SET_UPLINK_ACTIVITY_INDICATOR) \
    X(QRXIF_UPLK_TEC_LOAD) \
    X(QRXIF_UPLK_TEC_BUFFER_CLEAR) \
    X(QRXIF_UPLK_ORB_SPC_BUFFER_CLEAR) \
    X(QRXIF_UPLK_PLD_SPC_BUFFER_CLEAR) \
    X(QRXIF_UPLK_ORB_MDM_MULTIPLE_SPC) \
    X(QRXIF_UPLK_PLD_MDM_MULTIPLE_SPC) \
    /* 168: HIM, LDB 150 and DIO commands and responses */ \
    X(QRXIF_HIM_COMMAND) \
    X(QRXIF_HIM_COMMAND_RSP) \
    X(QRXIF_LDB_150) \
    X(QRXIF_LDB_150_RSP) \
    X_PRINTED_AS(QRXIF_DIO_CMD, "QRXIF_DIO_COMMAND") \
    X_PRINTED_AS(QRXIF_DIO_RSP, "QRXIF_DIO_RESPONSE")
// clang-format on

#define QRXIF_MSG_TYPE_ENUMERATOR(name) name,
#define QRXIF_MSG_TYPE_ENUMERATOR_PRINTED_AS(name, printed) name,
enum QRXIF_MSG_TYPE : int32_t {
    QRXIF_MSG_TYPE_LIST(QRXIF_MSG_TYPE_ENUMERATOR,
                        QRXIF_MSG_TYPE_ENUMERATOR_PRINTED_AS)  // 0 to 173
    QRXIF_MSG_TYPE_LAST_ENTRY  // 174, counts the types; no message
};
#undef QRXIF_MSG_TYPE_ENUMERATOR
#undef QRXIF_MSG_TYPE_ENUMERATOR_PRINTED_AS

static_assert(QRXIF_RSP == 11 && QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ == 14);
static_assert(QRXIF_LDB_CMD_CANCEL_ECP == 79 && QRXIF_LDB_ACTIVATE_DATA_ACQ_RSP == 80);
static_assert(QRXIF_LDB_CANCEL_ECP_RSP == 140 && QRXIF_CHANGE_BLOCK == 141);
static_assert(QRXIF_SOCKET_CLOSED == 143 && QRXIF_PCM_FORMAT_CHANGE == 144);
static_assert(QRXIF_UPLK_EQUIVALENT_DEU_CMD == 146 && QRXIF_UPLK_PLD_MDM_MULTIPLE_SPC == 167);
static_assert(QRXIF_HIM_COMMAND == 168 && QRXIF_DIO_RSP == 173);
static_assert(QRXIF_MSG_TYPE_LAST_ENTRY == 174);

// Who sends a type; Invalid for the types neither side may send or receive
// (the local connection-loss notice, the uplink types, values outside 0-173).
enum QRXIF_MSG_CLASS {
    QRXIF_CLASS_INVALID,
    QRXIF_CLASS_COMMAND,  // numbered from the sender's Cmd_Num
    QRXIF_CLASS_RESPONSE,  // numbered with the sender's Wrap_Cmd_Num
    QRXIF_CLASS_REPORT,  // change reports: the number travels as the caller set it
};
QRXIF_MSG_CLASS QRXIF_Msg_Class(int32_t type);

// The result that a QRXIF_RSP carries.
enum QRX_ERROR_CODE : int32_t {
    QRX_COMMAND_PERFORMED,
    QRX_COMMAND_NOT_SUPPORTED,
    QRX_COMMAND_UNKNOWN,
    QRX_INVALID_FDID,
    QRX_TYPE_MISMATCH,
    QRX_150_FORMAT_FAILURE,
    QRX_LDB_SIMULATOR_NOT_LOADED,
    QRX_PCM_SIMULATOR_NOT_LOADED,
    QRX_GDB_SIMULATOR_NOT_LOADED,
    QRX_ERROR_CODE_LAST_ENTRY  // no code
};

// Results of the interface's operations. QRXIF_ERROR means the connection
// failed or ended and its descriptor has already been closed; QRXIF_RETRY is
// never returned. Any other int32 value is a status that a peer's handshake
// check gave.
enum QRXIF_RETURN_CODE : int32_t {
    QRXIF_SUCCESS = 0,
    QRXIF_FAILURE = 1,  // a message refused; the connection is still usable
    QRXIF_ERROR = 2,
    QRXIF_RETRY = 3,
};

// ---------------------------------------------------------------------------
// Sizes.

constexpr int QRXIF_TEXT_SIZE = 4096;  // text fields: at most 4095 characters
constexpr int QRXIF_MAX_ENTRIES = 500;  // fdids, flag words and changes of a block
constexpr int QRXIF_MAX_COUNT = 499;  // the counts that sending and receiving accept
constexpr int QRXIF_LDB_150_WORDS = 520;
constexpr int QRXIF_LDB_150_MAX_COUNT = 519;
constexpr int QRXIF_DIO_WORDS = 33;
constexpr int QRXIF_DIO_MAX_COUNT = 32;
constexpr int QRXIF_PCM_FORMAT_WORDS = 8;
constexpr uint32_t QRXIF_HEADER_SIZE = 16;
constexpr uint32_t QRXIF_MAX_BODY_SIZE = 16016;
// Buffers of the name lookups, and of the text rendering.
constexpr int QRXIF_NAME_SIZE = 64;
constexpr int QRXIF_MSG_TEXT_SIZE = 102400;

// ---------------------------------------------------------------------------
// Values. The views below are bit fields of one little-endian 64-bit word,
// numbered from its least significant bit; the discrete bit val is the sign
// bit of the double a.

struct QRXIF_Discrete {
    uint64_t unused : 32;
    uint64_t fill : 31;
    uint64_t val : 1;
};
struct QRXIF_DP_2Words_24Bits {
    uint64_t w1 : 16;
    uint64_t w2 : 8;
    uint64_t unused : 40;
};
struct QRXIF_DP_2Words_32Bits {
    uint64_t w1 : 16;
    uint64_t w2 : 16;
    uint64_t unused : 32;
};
struct QRXIF_DP_3Words_48Bits {
    uint64_t w1 : 16;
    uint64_t w2 : 16;
    uint64_t w3 : 16;
    uint64_t unused : 16;
};
struct QRXIF_DP_4Words_64Bits {
    uint64_t w1 : 16;
    uint64_t w2 : 16;
    uint64_t w3 : 16;
    uint64_t w4 : 16;
};

union QRXIF_Value {
    double a;
    QRXIF_Discrete d;
    uint64_t dp;
    QRXIF_DP_2Words_24Bits dp2w24b;
    QRXIF_DP_2Words_32Bits dp2w32b;
    QRXIF_DP_3Words_48Bits dp3w48b;
    QRXIF_DP_4Words_64Bits dp4w64b;
};

struct QRXIF_Value_Flags {
    uint32_t failed : 1;
    uint32_t modeled : 1;
    uint32_t treat_as_modeled : 1;
    uint32_t type_mismatch : 1;
    uint32_t mode_mismatch : 1;
    uint32_t hw_mismatch : 1;
    uint32_t in_tcid : 1;
    uint32_t unused : 23;
    uint32_t off_scale_low : 1;
    uint32_t off_scale_high : 1;
};

// ---------------------------------------------------------------------------
// Body records. A text field holds a zero-terminated text; sending and
// receiving set its last byte to zero. Padding travels as the sender left it.

// QRXIF_APPLY, QRXIF_SET, QRXIF_ISSUE and their FAIL types share one layout.
struct QRXIF_Apply {
    int32_t fdid;
    int32_t pad_;
    QRXIF_Value value;
};
using QRXIF_Set = QRXIF_Apply;
using QRXIF_Issue = QRXIF_Apply;

struct QRXIF_Issue_Text {
    int32_t fdid;
    char value[QRXIF_TEXT_SIZE];
};

struct QRXIF_Reset {
    int32_t fdid;
};

// QRXIF_REGISTER and QRXIF_DEREGISTER.
struct QRXIF_Register_Block {
    int32_t count;
    int32_t fdid[QRXIF_MAX_ENTRIES];
};

// QRXIF_CHECK_NAME: the name to check.
struct QRXIF_String {
    char value[QRXIF_TEXT_SIZE];
};

struct QRXIF_Rsp {
    QRX_ERROR_CODE error;
};

struct QRXIF_Register_Rsp {
    int32_t count;
    QRXIF_Value_Flags flags[QRXIF_MAX_ENTRIES];
};

struct QRXIF_Check_Name_Rsp {
    int32_t fdid;
    QRXIF_Value_Flags flags;
};

struct QRXIF_Change {
    int32_t fdid;
    QRXIF_Value_Flags flags;
    QRXIF_Value value;
    QRXIF_Value raw_counts;
    QRXIF_Value processed_counts;
};

struct QRXIF_Change_Block {
    double model_clock;
    int32_t count;
    int32_t pad_;
    QRXIF_Change change[QRXIF_MAX_ENTRIES];
};

struct QRXIF_Change_Text {
    double model_clock;
    int32_t fdid;
    char value[QRXIF_TEXT_SIZE];  // 4 padding bytes follow, never sent
};

struct QRXIF_PCM_Format_Change {
    int32_t simulator;
    uint16_t format[QRXIF_PCM_FORMAT_WORDS];
};

struct QRXIF_PCM_Format_Change_Rsp {
    char message[QRXIF_TEXT_SIZE];
};

// QRXIF_LDB_150 and QRXIF_LDB_150_RSP.
struct LDB_150 {
    int32_t word_count;
    uint16_t word[QRXIF_LDB_150_WORDS];
};

// QRXIF_DIO_CMD and QRXIF_DIO_RSP.
struct DIO_CMD {
    int32_t word_count;
    uint32_t word[QRXIF_DIO_WORDS];
    char message[QRXIF_TEXT_SIZE];
};

union QRXIF_Msg_Body {
    QRXIF_Apply apply;
    QRXIF_Set set;
    QRXIF_Issue issue;
    QRXIF_Issue_Text issue_text;
    QRXIF_Reset reset;
    QRXIF_Register_Block register_block;
    QRXIF_String string;
    LDB_CMD_TYPE_U ldb;
    QRXIF_Rsp rsp;
    QRXIF_Register_Rsp register_rsp;
    QRXIF_Check_Name_Rsp check_name_rsp;
    LDB_RSP_TYPE_U ldb_rsp;
    QRXIF_Change_Block change_block;
    QRXIF_Change_Text change_text;
    QRXIF_PCM_Format_Change format_change;
    QRXIF_PCM_Format_Change_Rsp format_change_rsp;
    HIM_CMD him_cmd;
    HIM_RSP him_rsp;
    LDB_150 ldb_150;
    DIO_CMD dio_cmd;
};

struct QRXIF_Msg_Header {
    QRXIF_MSG_TYPE type;
    uint32_t body_size;  // body bytes that follow the header
    int32_t cmd_num;
    int32_t spare;  // travels as the sender left it
};

struct QRXIF_Msg {
    QRXIF_Msg_Header header;
    QRXIF_Msg_Body body;
};

// A sender's live changes: each entry points at the current flags and value
// of one fdid. Lives only in the sending process; it owns nothing.
struct QRXIF_Change_List_Entry {
    int32_t fdid;
    QRXIF_Value_Flags* faddr;
    QRXIF_Value* addr;
};
struct QRXIF_Change_List {
    int32_t count;
    QRXIF_Change_List_Entry change[QRXIF_MAX_ENTRIES];
};

// ---------------------------------------------------------------------------
// Names.

// Printed names by type value (172 and 173 print as "QRXIF_DIO_COMMAND" and
// "QRXIF_DIO_RESPONSE"), and by error code; the last entry of each is an end
// marker that the lookups never return.
extern const char* const QRXIF_MSG_TYPE_STR[QRXIF_MSG_TYPE_LAST_ENTRY + 1];
extern const char* const QRX_ERROR_CODE_STR[QRX_ERROR_CODE_LAST_ENTRY + 1];

// The printed name of type into typestr (QRXIF_NAME_SIZE bytes, all written),
// or "%d (Undefined type)" for a value outside 0-173. typestr, or null when
// typestr is null.
char* QRXIF_Msg_Type(QRXIF_MSG_TYPE type, char* typestr);
// The same for error codes ("%d (Undefined error)" outside 0-8).
char* QRX_Error_Code(QRX_ERROR_CODE error, char* errorstr);

// ---------------------------------------------------------------------------
// Byte order. The hook is called around every send: with QRXIF_SWAP_SEND just
// before the write and QRXIF_SWAP_SENT just after it. Messages travel in the
// host's order, so it changes nothing; msg may be null.

constexpr int QRXIF_SWAP_SEND = 7;  // the message is about to leave
constexpr int QRXIF_SWAP_SENT = 11;  // the message is back in the caller's hands
void QRXIFSwap(QRXIF_Msg* msg, int flags);

// ---------------------------------------------------------------------------
// Framing on a library socket (SockTools.h). Diagnostics go to standard
// error, one line each, whatever the debug level.

// Process-wide command numbers: the last command sent, and the number of the
// last command received, which every response sent carries.
extern std::atomic<uint32_t> Cmd_Num;
extern std::atomic<uint32_t> Wrap_Cmd_Num;

// Completes msg's header (body_size by its type, cmd_num for commands and
// responses), checks its counts and writes header and body in one write. cl,
// when given for a QRXIF_CHANGE_BLOCK, supplies the block's entries.
// QRXIF_SUCCESS; QRXIF_FAILURE when refused (nothing written, no number
// used); QRXIF_ERROR when the write fell short (sd closed).
QRXIF_RETURN_CODE SendThruQRXIF(int sd, QRXIF_Msg* msg, QRXIF_Change_List* cl);

// Reads one frame into msg and checks its body against its type. Blocks
// until the frame is whole. QRXIF_SUCCESS; QRXIF_FAILURE when the frame was
// consumed but refused (the next call reads the next frame); QRXIF_ERROR when
// the peer closed, a read failed or the body would not fit (sd closed).
QRXIF_RETURN_CODE RecvFromQRXIF(int sd, QRXIF_Msg* msg);

// QRXIF_SUCCESS when msg's body_size is ebs, else QRXIF_FAILURE after its line.
QRXIF_RETURN_CODE msg_size_check(int sd, QRXIF_Msg* msg, unsigned int ebs);

// ---------------------------------------------------------------------------
// The client: one connection per process to a model's QRX port. A receiver
// thread reads every message; it hands responses to the one waiting
// SendCommandToQRX and everything else to the caller's callback, on its own
// thread (the body is valid until the callback returns; the callback sends
// no command). One command is outstanding at a time.

struct ModelTableEntry;
using QRXIF_Processing_Function = void (*)(QRXIF_MSG_TYPE type, QRXIF_Msg_Body* body);

// Handshake time limit on each side, covering the whole of the peer's part.
constexpr int QRXIF_HANDSHAKE_MS = 5000;
// The client word of the handshake text "QRXClient host user".
constexpr const char* QRXIF_CLIENT_WORD = "QRXClient";

// Descriptor of the connection, -1 while none is open. Read and written only
// by the threads that call the client (never by the receiver thread).
extern int QRX_sd;

// Connects to mte's TargetIP and QRXPort and starts the receiver thread.
// QRXIF_SUCCESS; QRXIF_ERROR for a null argument, a connection already open
// or any failure; else the non-zero status with which the peer refused.
QRXIF_RETURN_CODE ConnectToQRX(const ModelTableEntry* mte,
                               QRXIF_Processing_Function processing_function);

// Sends the command cmd (body_size and cmd_num are stamped into it) and waits
// for its response, copied into rsp when rsp is not null. The exchange is
// logged to log when it is not null. QRXIF_SUCCESS; QRXIF_FAILURE when cmd is
// no command or the send refused it; QRXIF_ERROR when not connected, the send
// failed, the connection was lost or the response was out of sequence. A
// response numbered below the command is a stray one: logged and skipped.
QRXIF_RETURN_CODE SendCommandToQRX(QRXIF_Msg* cmd, QRXIF_Msg* rsp, FILE* log);

// ---------------------------------------------------------------------------
// The server side of the handshake.

// The caller's check of a client: the new connection, the handshake's client
// word, host and user, and the peer's dotted address. 0 admits the client;
// any other status is sent back and refuses it.
using QRXIF_Client_Setup = QRXIF_RETURN_CODE (*)(int con_sd, const char* id, const char* host,
                                                 const char* ip, const char* user);

// Accepts one connection on the listening server_sd, reads its handshake
// within QRXIF_HANDSHAKE_MS, lets client_setup judge it and answers its
// status: the admitted connection's descriptor, or -1 (connection closed).
int AcceptQRXClient(int server_sd, QRXIF_Client_Setup client_setup);

// ---------------------------------------------------------------------------
// Text rendering: a header line naming the type, then the body's fields, one
// per line, into msgstr (QRXIF_MSG_TEXT_SIZE bytes, never written past).
// Counts beyond their arrays stop at the array and texts at their field's
// width, whatever the message claims. Returns msgstr.
char* DecodeQRXIFMessage(const QRXIF_Msg* msg, char* msgstr);

// ---------------------------------------------------------------------------
// The layout, pinned.

static_assert(sizeof(QRXIF_Value) == 8);
static_assert(sizeof(QRXIF_Value_Flags) == 4);

static_assert(sizeof(QRXIF_Apply) == 16);
TAMSEL_AT(QRXIF_Apply, fdid, 0);
TAMSEL_AT(QRXIF_Apply, value, 8);

static_assert(sizeof(QRXIF_Issue_Text) == 4100);
TAMSEL_AT(QRXIF_Issue_Text, fdid, 0);
TAMSEL_AT(QRXIF_Issue_Text, value, 4);

static_assert(sizeof(QRXIF_Reset) == 4);
TAMSEL_AT(QRXIF_Reset, fdid, 0);

static_assert(sizeof(QRXIF_Register_Block) == 2004);
TAMSEL_AT(QRXIF_Register_Block, count, 0);
TAMSEL_AT(QRXIF_Register_Block, fdid, 4);

static_assert(sizeof(QRXIF_String) == 4096);
TAMSEL_AT(QRXIF_String, value, 0);

static_assert(sizeof(QRXIF_Rsp) == 4);
TAMSEL_AT(QRXIF_Rsp, error, 0);

static_assert(sizeof(QRXIF_Register_Rsp) == 2004);
TAMSEL_AT(QRXIF_Register_Rsp, count, 0);
TAMSEL_AT(QRXIF_Register_Rsp, flags, 4);

static_assert(sizeof(QRXIF_Check_Name_Rsp) == 8);
TAMSEL_AT(QRXIF_Check_Name_Rsp, fdid, 0);
TAMSEL_AT(QRXIF_Check_Name_Rsp, flags, 4);

static_assert(sizeof(QRXIF_Change) == 32);
TAMSEL_AT(QRXIF_Change, fdid, 0);
TAMSEL_AT(QRXIF_Change, flags, 4);
TAMSEL_AT(QRXIF_Change, value, 8);
TAMSEL_AT(QRXIF_Change, raw_counts, 16);
TAMSEL_AT(QRXIF_Change, processed_counts, 24);

static_assert(sizeof(QRXIF_Change_Block) == 16016);
TAMSEL_AT(QRXIF_Change_Block, model_clock, 0);
TAMSEL_AT(QRXIF_Change_Block, count, 8);
TAMSEL_AT(QRXIF_Change_Block, change, 16);

static_assert(sizeof(QRXIF_Change_Text) == 4112);
TAMSEL_AT(QRXIF_Change_Text, model_clock, 0);
TAMSEL_AT(QRXIF_Change_Text, fdid, 8);
TAMSEL_AT(QRXIF_Change_Text, value, 12);

static_assert(sizeof(QRXIF_PCM_Format_Change) == 20);
TAMSEL_AT(QRXIF_PCM_Format_Change, simulator, 0);
TAMSEL_AT(QRXIF_PCM_Format_Change, format, 4);

static_assert(sizeof(QRXIF_PCM_Format_Change_Rsp) == 4096);
TAMSEL_AT(QRXIF_PCM_Format_Change_Rsp, message, 0);

static_assert(sizeof(LDB_150) == 1044);
TAMSEL_AT(LDB_150, word_count, 0);
TAMSEL_AT(LDB_150, word, 4);

static_assert(sizeof(DIO_CMD) == 4232);
TAMSEL_AT(DIO_CMD, word_count, 0);
TAMSEL_AT(DIO_CMD, word, 4);
TAMSEL_AT(DIO_CMD, message, 136);

static_assert(sizeof(QRXIF_Msg_Body) == QRXIF_MAX_BODY_SIZE);
static_assert(sizeof(QRXIF_Msg_Header) == QRXIF_HEADER_SIZE);
TAMSEL_AT(QRXIF_Msg_Header, type, 0);
TAMSEL_AT(QRXIF_Msg_Header, body_size, 4);
TAMSEL_AT(QRXIF_Msg_Header, cmd_num, 8);
TAMSEL_AT(QRXIF_Msg_Header, spare, 12);

static_assert(sizeof(QRXIF_Msg) == 16032);
TAMSEL_AT(QRXIF_Msg, header, 0);
TAMSEL_AT(QRXIF_Msg, body, 16);
