// Records of the LDB responses, message types 80 to 140. A type's body is one
// member of LDB_RSP_TYPE_U and travels at that record's own size; several
// types share one record, and only the header's type tells them apart.
//
// The wire rules of ldb_cmd_header.h hold here too: host byte order, natural
// alignment, offsets pinned below, the peer's own field names, and count
// fields that nothing on the wire keeps within their arrays.
#pragma once

#include <cstdint>

#include "RecordLayout.h"
#include "ldb_data_t.h"

// ---------------------------------------------------------------------------
// Error reports.

struct LDBRspHdr_TCS_CALL_ERROR {
    // The error code leads this record, and the DIO alias is the same C++ type, so overloads
    // cannot tell the two reports apart; the caller has to carry the message type along.
    uint16_t errorCode;
    uint16_t biteWord;
};
using LDBRspHdr_DIO_CALL_ERROR = LDBRspHdr_TCS_CALL_ERROR;
// The size check catches a field added, removed or widened, but two 16-bit fields swapped would
// still add up to 4 bytes. The offset checks that follow catch that case, so a layout change has
// to update both.
static_assert(sizeof(LDBRspHdr_TCS_CALL_ERROR) == 4);
TAMSEL_AT(LDBRspHdr_TCS_CALL_ERROR, errorCode, 0);
TAMSEL_AT(LDBRspHdr_TCS_CALL_ERROR, biteWord, 2);

// Matches LDBRspHdr_TCS_CALL_ERROR in size and in the place of errorCode, but the second word is
// spare here. Keeping a separate type stops a reader from taking that word for a biteWord.
struct LDBRspHdr_SRB_MULTI_ERROR {
    uint16_t errorCode;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_SRB_MULTI_ERROR) == 4);
TAMSEL_AT(LDBRspHdr_SRB_MULTI_ERROR, errorCode, 0);
TAMSEL_AT(LDBRspHdr_SRB_MULTI_ERROR, spare, 2);

// Unlike the two error records above, errorCode comes last, at offset 6. Code that reads the first
// word of an error body as its code would get accessType here.
struct LDBRspHdr_MMU_CALL_ERROR {
    uint16_t accessType;
    uint16_t mmu1error;
    uint16_t mmu2error;
    uint16_t errorCode;
};
static_assert(sizeof(LDBRspHdr_MMU_CALL_ERROR) == 8);
TAMSEL_AT(LDBRspHdr_MMU_CALL_ERROR, accessType, 0);
TAMSEL_AT(LDBRspHdr_MMU_CALL_ERROR, mmu1error, 2);
TAMSEL_AT(LDBRspHdr_MMU_CALL_ERROR, mmu2error, 4);
TAMSEL_AT(LDBRspHdr_MMU_CALL_ERROR, errorCode, 6);

// ---------------------------------------------------------------------------
// FD status.

struct LDBRspHdr_STATUS_FD {
    // The 32-bit members give the record 4-byte alignment, so its size must stay a multiple of 4.
    // One more 16-bit field at the end would add two bytes of padding as well and grow it from 164
    // to 168.
    uint32_t FDID;
    uint16_t type;
    uint16_t subType;
    uint16_t length;
    uint16_t startBit;
    uint16_t shiftCount;
    uint16_t busSelect;
    uint16_t BTU_Class;
    uint16_t GPC_Port1Primary;
    uint16_t GPC_Port2;
    uint16_t GPC_Port3;
    uint16_t GPC_Port4;
    uint16_t GPC_Port1Secondary;
    uint16_t EIU_Number;
    uint16_t mode;
    uint16_t PCM_PDI_BTU_address1;
    uint16_t PCM_PDI_BTU_address2;
    uint16_t opcode;
    uint16_t moduleAddress1;
    uint16_t moduleAddress2;
    uint16_t channelAddress1;
    uint16_t channelAddress2;
    uint16_t wordCount;
    uint16_t serialIOWordNum;
    uint16_t mask;
    uint16_t set1;
    uint16_t set2;
    uint16_t word1;
    uint16_t word2;
    // This field and the next are signed, while the 16-bit fields before them are unsigned. Copied
    // into a uint16_t, a value of -1 would turn into 65535 and a test for a negative would fail.
    int16_t GPC_CriticalCommandInd;
    int16_t muliPortInd;
    // The text fills offsets 64 to 74 and the layout promises no zero byte within it. Bound a copy
    // or print by 11 characters, or it can run on into spareChar1 and nomenclature.
    char FD[11];
    char spareChar1;
    // Starts at 76 and takes 35 bytes, so it ends at 111, an odd offset. spareChar2 takes that
    // byte and brings activateInhibitFD to 112; without it the compiler would insert a hidden
    // padding byte there.
    char nomenclature[35];
    char spareChar2;
    uint16_t activateInhibitFD;
    // Holds offsets 114 and 115. Together with the two counts it brings the floats to 120, a
    // multiple of 4: 112 + 4 * 2 = 120. Removing it would make the compiler pad before lowLimit
    // instead, moving lowCounts and highCounts.
    uint16_t spare;
    uint16_t lowCounts;
    uint16_t highCounts;
    float lowLimit;
    float highLimit;
    // Six separate floats rather than an array, at 128, 132 and so on to 148. Address them by
    // name; stepping a pointer from the first to the next is not defined in C++, even though the
    // offsets are contiguous.
    float A0ScalingFactor;
    float A1ScalingFactor;
    float A2ScalingFactor;
    float A3ScalingFactor;
    float A4ScalingFactor;
    float A5ScalingFactor;
    // Counts response words, yet the record has room for one raw word and one converted value. A
    // larger count must not be used to index onward from rawRespWord, as convRespWord follows
    // directly at 156.
    uint16_t numRespWords;
    uint16_t rawRespWord;
    // Needs 4-byte alignment because its union holds a float and a 32-bit integer. The two 16-bit
    // words before it end at 156, which is 4 * 39, so no padding comes between; 156 + 8 gives the
    // 164 checked below.
    DWEK_DATA_T convRespWord;
};
static_assert(sizeof(LDBRspHdr_STATUS_FD) == 164);
TAMSEL_AT(LDBRspHdr_STATUS_FD, FDID, 0);
TAMSEL_AT(LDBRspHdr_STATUS_FD, type, 4);
TAMSEL_AT(LDBRspHdr_STATUS_FD, subType, 6);
TAMSEL_AT(LDBRspHdr_STATUS_FD, length, 8);
TAMSEL_AT(LDBRspHdr_STATUS_FD, startBit, 10);
TAMSEL_AT(LDBRspHdr_STATUS_FD, shiftCount, 12);
TAMSEL_AT(LDBRspHdr_STATUS_FD, busSelect, 14);
TAMSEL_AT(LDBRspHdr_STATUS_FD, BTU_Class, 16);
TAMSEL_AT(LDBRspHdr_STATUS_FD, GPC_Port1Primary, 18);
TAMSEL_AT(LDBRspHdr_STATUS_FD, GPC_Port2, 20);
TAMSEL_AT(LDBRspHdr_STATUS_FD, GPC_Port3, 22);
TAMSEL_AT(LDBRspHdr_STATUS_FD, GPC_Port4, 24);
TAMSEL_AT(LDBRspHdr_STATUS_FD, GPC_Port1Secondary, 26);
TAMSEL_AT(LDBRspHdr_STATUS_FD, EIU_Number, 28);
TAMSEL_AT(LDBRspHdr_STATUS_FD, mode, 30);
TAMSEL_AT(LDBRspHdr_STATUS_FD, PCM_PDI_BTU_address1, 32);
TAMSEL_AT(LDBRspHdr_STATUS_FD, PCM_PDI_BTU_address2, 34);
TAMSEL_AT(LDBRspHdr_STATUS_FD, opcode, 36);
TAMSEL_AT(LDBRspHdr_STATUS_FD, moduleAddress1, 38);
TAMSEL_AT(LDBRspHdr_STATUS_FD, moduleAddress2, 40);
TAMSEL_AT(LDBRspHdr_STATUS_FD, channelAddress1, 42);
TAMSEL_AT(LDBRspHdr_STATUS_FD, channelAddress2, 44);
TAMSEL_AT(LDBRspHdr_STATUS_FD, wordCount, 46);
TAMSEL_AT(LDBRspHdr_STATUS_FD, serialIOWordNum, 48);
TAMSEL_AT(LDBRspHdr_STATUS_FD, mask, 50);
TAMSEL_AT(LDBRspHdr_STATUS_FD, set1, 52);
TAMSEL_AT(LDBRspHdr_STATUS_FD, set2, 54);
TAMSEL_AT(LDBRspHdr_STATUS_FD, word1, 56);
TAMSEL_AT(LDBRspHdr_STATUS_FD, word2, 58);
TAMSEL_AT(LDBRspHdr_STATUS_FD, GPC_CriticalCommandInd, 60);
TAMSEL_AT(LDBRspHdr_STATUS_FD, muliPortInd, 62);
TAMSEL_AT(LDBRspHdr_STATUS_FD, FD, 64);
TAMSEL_AT(LDBRspHdr_STATUS_FD, spareChar1, 75);
TAMSEL_AT(LDBRspHdr_STATUS_FD, nomenclature, 76);
TAMSEL_AT(LDBRspHdr_STATUS_FD, spareChar2, 111);
TAMSEL_AT(LDBRspHdr_STATUS_FD, activateInhibitFD, 112);
TAMSEL_AT(LDBRspHdr_STATUS_FD, spare, 114);
TAMSEL_AT(LDBRspHdr_STATUS_FD, lowCounts, 116);
TAMSEL_AT(LDBRspHdr_STATUS_FD, highCounts, 118);
TAMSEL_AT(LDBRspHdr_STATUS_FD, lowLimit, 120);
TAMSEL_AT(LDBRspHdr_STATUS_FD, highLimit, 124);
TAMSEL_AT(LDBRspHdr_STATUS_FD, A0ScalingFactor, 128);
TAMSEL_AT(LDBRspHdr_STATUS_FD, A1ScalingFactor, 132);
TAMSEL_AT(LDBRspHdr_STATUS_FD, A2ScalingFactor, 136);
TAMSEL_AT(LDBRspHdr_STATUS_FD, A3ScalingFactor, 140);
TAMSEL_AT(LDBRspHdr_STATUS_FD, A4ScalingFactor, 144);
TAMSEL_AT(LDBRspHdr_STATUS_FD, A5ScalingFactor, 148);
TAMSEL_AT(LDBRspHdr_STATUS_FD, numRespWords, 152);
TAMSEL_AT(LDBRspHdr_STATUS_FD, rawRespWord, 154);
TAMSEL_AT(LDBRspHdr_STATUS_FD, convRespWord, 156);

// ---------------------------------------------------------------------------
// Word lists.

struct LDBRspHdr_MDM_RAW_BT4 {
    // Limit this to 32 before using it as a loop bound. The field can say up to 65535, while
    // element 32 would already lie at 4 + 32 * 2 = 68, the first byte past the record.
    uint16_t numRespWords;
    uint16_t spare;
    uint16_t biteResponse[32];
};
static_assert(sizeof(LDBRspHdr_MDM_RAW_BT4) == 68);
TAMSEL_AT(LDBRspHdr_MDM_RAW_BT4, numRespWords, 0);
TAMSEL_AT(LDBRspHdr_MDM_RAW_BT4, spare, 2);
TAMSEL_AT(LDBRspHdr_MDM_RAW_BT4, biteResponse, 4);

// Has the same layout as LDBRspHdr_MDM_RAW_BT4 but is a distinct type with another array name, so
// a function taking one does not accept the other. The EIU_READ_SIO alias, in contrast, is
// interchangeable with this type.
struct LDBRspHdr_MDM_READ_GENERIC {
    uint16_t numRespWords;
    uint16_t spare;
    uint16_t rawRespWords[32];
};
using LDBRspHdr_EIU_READ_SIO = LDBRspHdr_MDM_READ_GENERIC;
static_assert(sizeof(LDBRspHdr_MDM_READ_GENERIC) == 68);
TAMSEL_AT(LDBRspHdr_MDM_READ_GENERIC, numRespWords, 0);
TAMSEL_AT(LDBRspHdr_MDM_READ_GENERIC, spare, 2);
TAMSEL_AT(LDBRspHdr_MDM_READ_GENERIC, rawRespWords, 4);

struct LDBRspHdr_MEC_CMD {
    uint16_t numRespWords;
    uint16_t spare;
    // Holds 18 words, not the 32 of the MDM lists, so a limit shared between the two would read
    // past this record's end at offset 40.
    uint16_t rawRespWords[18];
};
static_assert(sizeof(LDBRspHdr_MEC_CMD) == 40);
TAMSEL_AT(LDBRspHdr_MEC_CMD, numRespWords, 0);
TAMSEL_AT(LDBRspHdr_MEC_CMD, spare, 2);
TAMSEL_AT(LDBRspHdr_MEC_CMD, rawRespWords, 4);

struct LDBRspHdr_MEC_READ_CAP_VOLTS {
    // The field names differ from the MDM lists (numRawRspWords, rawRspWords), so generic code
    // that reaches the count by name does not compile for both. The limit here is 6 words.
    uint16_t numRawRspWords;
    uint16_t spare;
    uint16_t rawRspWords[6];
};
static_assert(sizeof(LDBRspHdr_MEC_READ_CAP_VOLTS) == 16);
TAMSEL_AT(LDBRspHdr_MEC_READ_CAP_VOLTS, numRawRspWords, 0);
TAMSEL_AT(LDBRspHdr_MEC_READ_CAP_VOLTS, spare, 2);
TAMSEL_AT(LDBRspHdr_MEC_READ_CAP_VOLTS, rawRspWords, 4);

struct LDBRspHdr_MEC_PREFLIGHT_BITE {
    uint16_t numRawRspWords;
    // A second count beside the one for the raw words. Only one converted field exists,
    // convDiscreteRsp, so this is not a bound for walking memory.
    uint16_t numConvRspValue;
    // Ends at 4 + 18 * 2 = 40, exactly where convDiscreteRsp begins. An index of 18 would
    // therefore pick up the converted word and 19 the spare one, giving plausible but wrong raw
    // data.
    uint16_t rawRspWords[18];
    uint16_t convDiscreteRsp;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_MEC_PREFLIGHT_BITE) == 44);
TAMSEL_AT(LDBRspHdr_MEC_PREFLIGHT_BITE, numRawRspWords, 0);
TAMSEL_AT(LDBRspHdr_MEC_PREFLIGHT_BITE, numConvRspValue, 2);
TAMSEL_AT(LDBRspHdr_MEC_PREFLIGHT_BITE, rawRspWords, 4);
TAMSEL_AT(LDBRspHdr_MEC_PREFLIGHT_BITE, convDiscreteRsp, 40);
TAMSEL_AT(LDBRspHdr_MEC_PREFLIGHT_BITE, spare, 42);

struct LDBRspHdr_G_MEM_READ {
    // The first word is a type, and the count comes second. Code that takes the first word as the
    // count, as the lists above allow, would use responseType as a length here.
    uint16_t responseType;
    uint16_t wordCount;
    uint16_t dataWords[512];
};
static_assert(sizeof(LDBRspHdr_G_MEM_READ) == 1028);
TAMSEL_AT(LDBRspHdr_G_MEM_READ, responseType, 0);
TAMSEL_AT(LDBRspHdr_G_MEM_READ, wordCount, 2);
TAMSEL_AT(LDBRspHdr_G_MEM_READ, dataWords, 4);

struct LDBRspHdr_TCS_LOAD_REGISTERS {
    uint16_t numRspWords;
    uint16_t spare;
    // Signed, unlike the raw words of the other lists: a register holding 0xFFFF reads as -1. Cast
    // to uint16_t before widening if the bit pattern matters, or the sign is extended into the
    // upper bits.
    int16_t registerContents[48];
};
static_assert(sizeof(LDBRspHdr_TCS_LOAD_REGISTERS) == 100);
TAMSEL_AT(LDBRspHdr_TCS_LOAD_REGISTERS, numRspWords, 0);
TAMSEL_AT(LDBRspHdr_TCS_LOAD_REGISTERS, spare, 2);
TAMSEL_AT(LDBRspHdr_TCS_LOAD_REGISTERS, registerContents, 4);

struct LDBRspHdr_MDM_BT2 {
    uint16_t numRespWords;
    // Follows the count directly, at offset 2, because this record has no spare word between them.
    // Code that assumes the data of a word list starts at 4 would skip the first response word.
    uint16_t biteRespWords[5];
};
static_assert(sizeof(LDBRspHdr_MDM_BT2) == 12);
TAMSEL_AT(LDBRspHdr_MDM_BT2, numRespWords, 0);
TAMSEL_AT(LDBRspHdr_MDM_BT2, biteRespWords, 2);

// ---------------------------------------------------------------------------
// Single words.

struct LDBRspHdr_LDB_ARITHMETIC {
    // Signed, so a negative result survives: -5 travels as 0xFFFB and must be read as int16_t, not
    // as 65531.
    int16_t result;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_LDB_ARITHMETIC) == 4);
TAMSEL_AT(LDBRspHdr_LDB_ARITHMETIC, result, 0);
TAMSEL_AT(LDBRspHdr_LDB_ARITHMETIC, spare, 2);

struct LDBRspHdr_MDM_READ_BSR {
    // The unused word comes first and the response is at offset 2. LDBRspHdr_MEC_FLIGHT_BITE below
    // is also 4 bytes but has them the other way round, so reading through the wrong union member
    // yields the spare word without any size mismatch.
    uint16_t spare;
    uint16_t respWord;
};
using LDBRspHdr_MDM_RECVD_CMD_WORD = LDBRspHdr_MDM_READ_BSR;
using LDBRspHdr_EIU_RECVD_CMD_WORD_READ_BSR = LDBRspHdr_MDM_READ_BSR;
static_assert(sizeof(LDBRspHdr_MDM_READ_BSR) == 4);
TAMSEL_AT(LDBRspHdr_MDM_READ_BSR, spare, 0);
TAMSEL_AT(LDBRspHdr_MDM_READ_BSR, respWord, 2);

struct LDBRspHdr_MEC_FLIGHT_BITE {
    uint16_t rspWord;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_MEC_FLIGHT_BITE) == 4);
TAMSEL_AT(LDBRspHdr_MEC_FLIGHT_BITE, rspWord, 0);
TAMSEL_AT(LDBRspHdr_MEC_FLIGHT_BITE, spare, 2);

// Same layout as LDBRspHdr_MEC_FLIGHT_BITE with another field name; the distinct types let
// overloads separate the two responses.
struct LDBRspHdr_MEC_READ_COMMAND_WORD {
    uint16_t rawRspWord;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_MEC_READ_COMMAND_WORD) == 4);
TAMSEL_AT(LDBRspHdr_MEC_READ_COMMAND_WORD, rawRspWord, 0);
TAMSEL_AT(LDBRspHdr_MEC_READ_COMMAND_WORD, spare, 2);

struct LDBRspHdr_MEC_READ_PIC {
    // Both halves carry data, with no count and no spare word, so this is the one 4-byte record in
    // this group where neither word may be ignored.
    uint16_t rawRspWord1;
    uint16_t rawRspWord2;
};
static_assert(sizeof(LDBRspHdr_MEC_READ_PIC) == 4);
TAMSEL_AT(LDBRspHdr_MEC_READ_PIC, rawRspWord1, 0);
TAMSEL_AT(LDBRspHdr_MEC_READ_PIC, rawRspWord2, 2);

// ---------------------------------------------------------------------------
// FD reads with a converted value.

struct LDBRspHdr_READ_MDM_FD {
    // Keeps rawRespWord at 2. If it were dropped, rawRespWord would move to 0 and the compiler
    // would pad before convRespWord, so the size would stay 12 and only the offset check would
    // notice.
    uint16_t spare;
    uint16_t rawRespWord;
    DWEK_DATA_T convRespWord;
};
using LDBRspHdr_READ_EIU_FD = LDBRspHdr_READ_MDM_FD;
using LDBRspHdr_MEC_READ_FD = LDBRspHdr_READ_MDM_FD;
static_assert(sizeof(LDBRspHdr_READ_MDM_FD) == 12);
TAMSEL_AT(LDBRspHdr_READ_MDM_FD, spare, 0);
TAMSEL_AT(LDBRspHdr_READ_MDM_FD, rawRespWord, 2);
TAMSEL_AT(LDBRspHdr_READ_MDM_FD, convRespWord, 4);

struct LDBRspHdr_MDM_FD_BT4 {
    // The raw words are two named fields, not an array, so this count can select between them but
    // must not index past rawRespWord2; numConvRspValue comes next, at offset 6.
    uint16_t numRspWords;
    uint16_t rawRespWord1;
    uint16_t rawRespWord2;
    // Besides counting, this fourth 16-bit word brings convBiteResp to 8, a multiple of 4. There
    // is storage for a single converted value, whatever the count says.
    uint16_t numConvRspValue;
    DWEK_DATA_T convBiteResp;
};
static_assert(sizeof(LDBRspHdr_MDM_FD_BT4) == 16);
TAMSEL_AT(LDBRspHdr_MDM_FD_BT4, numRspWords, 0);
TAMSEL_AT(LDBRspHdr_MDM_FD_BT4, rawRespWord1, 2);
TAMSEL_AT(LDBRspHdr_MDM_FD_BT4, rawRespWord2, 4);
TAMSEL_AT(LDBRspHdr_MDM_FD_BT4, numConvRspValue, 6);
TAMSEL_AT(LDBRspHdr_MDM_FD_BT4, convBiteResp, 8);

// ---------------------------------------------------------------------------
// CRT text.

struct LDBRspHdr_CRT_TEXT {
    // One byte in front of the text puts message at the odd offset 1. That is allowed because char
    // needs no alignment, and 1 + 35 = 36 leaves spare1 on an even offset without padding.
    char spare;
    char message[35];
    uint16_t spare1;
    // Ten bytes with no zero byte promised by the layout, and they end the record at 48. Print or
    // copy them with a limit of 10.
    char tcsName[10];
};
static_assert(sizeof(LDBRspHdr_CRT_TEXT) == 48);
TAMSEL_AT(LDBRspHdr_CRT_TEXT, spare, 0);
TAMSEL_AT(LDBRspHdr_CRT_TEXT, message, 1);
TAMSEL_AT(LDBRspHdr_CRT_TEXT, spare1, 36);
TAMSEL_AT(LDBRspHdr_CRT_TEXT, tcsName, 38);

// ---------------------------------------------------------------------------
// ECP.

struct LDBRspHdr_ECP_CANCEL {
    uint16_t ecpNumber;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_ECP_CANCEL) == 4);
TAMSEL_AT(LDBRspHdr_ECP_CANCEL, ecpNumber, 0);
TAMSEL_AT(LDBRspHdr_ECP_CANCEL, spare, 2);

// ---------------------------------------------------------------------------
// Members that no message type carries.

struct LDBRspHdr_RESUME_TCS_RSP {
    uint16_t resumeStep;
    // The name is at offset 2 here, at 4 in the stop record and at 0 in the cancel record, so it
    // has to be reached through the right member and not at a common offset.
    char tcsName[10];
};
static_assert(sizeof(LDBRspHdr_RESUME_TCS_RSP) == 12);
TAMSEL_AT(LDBRspHdr_RESUME_TCS_RSP, resumeStep, 0);
TAMSEL_AT(LDBRspHdr_RESUME_TCS_RSP, tcsName, 2);

struct LDBRspHdr_STOP_TCS_RSP {
    uint16_t scheduleStep;
    uint16_t currentStep;
    char tcsName[10];
    // Makes the total 16. With no member wider than 16 bits, the record would be 14 bytes without
    // it, not padded back to 16.
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_STOP_TCS_RSP) == 16);
TAMSEL_AT(LDBRspHdr_STOP_TCS_RSP, scheduleStep, 0);
TAMSEL_AT(LDBRspHdr_STOP_TCS_RSP, currentStep, 2);
TAMSEL_AT(LDBRspHdr_STOP_TCS_RSP, tcsName, 4);
TAMSEL_AT(LDBRspHdr_STOP_TCS_RSP, spare, 14);

// The end record is an alias of this type, so whether a TCS was cancelled or ended cannot be read
// from the body.
struct LDBRspHdr_CANCEL_TCS_RSP {
    char tcsName[10];
    uint16_t spare;
};
using LDBRspHdr_END_TCS_RSP = LDBRspHdr_CANCEL_TCS_RSP;
static_assert(sizeof(LDBRspHdr_CANCEL_TCS_RSP) == 12);
TAMSEL_AT(LDBRspHdr_CANCEL_TCS_RSP, tcsName, 0);
TAMSEL_AT(LDBRspHdr_CANCEL_TCS_RSP, spare, 10);

struct LDBRspHdr_CANCEL_OCF_OPERATION_RSP {
    uint16_t status;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_CANCEL_OCF_OPERATION_RSP) == 4);
TAMSEL_AT(LDBRspHdr_CANCEL_OCF_OPERATION_RSP, status, 0);
TAMSEL_AT(LDBRspHdr_CANCEL_OCF_OPERATION_RSP, spare, 2);

struct LDBRspHdr_MMU_CAP1_WRITE_RSP {
    uint16_t rhw1;
    uint16_t chw1;
    uint16_t chw2;
    uint16_t chw3;
    uint16_t retryInProgress;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_MMU_CAP1_WRITE_RSP) == 12);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_WRITE_RSP, rhw1, 0);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_WRITE_RSP, chw1, 2);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_WRITE_RSP, chw2, 4);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_WRITE_RSP, chw3, 6);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_WRITE_RSP, retryInProgress, 8);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_WRITE_RSP, spare, 10);

struct LDBRspHdr_MMU_CAP1_READ_RSP {
    uint16_t rhw1;
    uint16_t chw1;
    uint16_t chw2;
    uint16_t chw3;
    // The record has no count field: the 512 words are a fixed block from 8 to 1032, and the
    // checksum sits right behind it.
    uint16_t data[512];
    uint16_t checksum;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_MMU_CAP1_READ_RSP) == 1036);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_READ_RSP, rhw1, 0);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_READ_RSP, chw1, 2);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_READ_RSP, chw2, 4);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_READ_RSP, chw3, 6);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_READ_RSP, data, 8);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_READ_RSP, checksum, 1032);
TAMSEL_AT(LDBRspHdr_MMU_CAP1_READ_RSP, spare, 1034);

// The third word is chw4, not chw2 as in the CAP1 records, so status words cannot be matched
// between the two families by position.
struct LDBRspHdr_MMU_CAP2_MERGE_RSP {
    uint16_t rhw;
    uint16_t chw1;
    uint16_t chw4;
    uint16_t errorStatusCode;
    uint16_t checkSum;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_MMU_CAP2_MERGE_RSP) == 12);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_MERGE_RSP, rhw, 0);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_MERGE_RSP, chw1, 2);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_MERGE_RSP, chw4, 4);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_MERGE_RSP, errorStatusCode, 6);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_MERGE_RSP, checkSum, 8);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_MERGE_RSP, spare, 10);

struct LDBRspHdr_MMU_CAP2_WRITE_RSP {
    uint16_t rhw;
    uint16_t chw1;
    uint16_t chw4;
    uint16_t errorStatusCode;
    // Takes offset 8, where the merge record has its checkSum, and moves checkSum to 10. Both
    // records are 12 bytes, so neither the size nor the first four words reveal a mix-up.
    uint16_t compareWordCount;
    uint16_t checkSum;
};
static_assert(sizeof(LDBRspHdr_MMU_CAP2_WRITE_RSP) == 12);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_WRITE_RSP, rhw, 0);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_WRITE_RSP, chw1, 2);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_WRITE_RSP, chw4, 4);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_WRITE_RSP, errorStatusCode, 6);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_WRITE_RSP, compareWordCount, 8);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_WRITE_RSP, checkSum, 10);

struct LDBRspHdr_MMU_CAP2_READ_RSP {
    uint16_t rhw1;
    uint16_t chw1;
    uint16_t chw4;
    uint16_t errorStatusCode;
    // A different field from the checkSum at the end of the record: this one is at 8, ahead of the
    // data, the other at 1038, behind it.
    uint16_t residualWordCount_checkSum;
    uint16_t startAddress;
    uint16_t blockCount;
    // Seven 16-bit words precede it, so it starts at 14, which is not a multiple of 4. Read it as
    // 16-bit words or copy it out with memcpy; access through a uint32_t pointer would be
    // misaligned.
    uint16_t data[512];
    uint16_t checkSum;
};
static_assert(sizeof(LDBRspHdr_MMU_CAP2_READ_RSP) == 1040);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, rhw1, 0);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, chw1, 2);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, chw4, 4);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, errorStatusCode, 6);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, residualWordCount_checkSum, 8);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, startAddress, 10);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, blockCount, 12);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, data, 14);
TAMSEL_AT(LDBRspHdr_MMU_CAP2_READ_RSP, checkSum, 1038);

struct LDBRspHdr_FILE_STATUS_RSP {
    char fileName[30];
    // An MD5 digest written as hex takes 32 characters, which leaves two bytes in a field of this
    // size. The layout itself promises no zero byte, so compare the two digests with a length
    // limit.
    char MD5File[34];
    char MD5Computed[34];
    char header[50];
    // The four texts add up to 30 + 34 + 34 + 50 = 148, a multiple of 4, so this 32-bit field
    // follows without padding. Resizing one text can shift it or open a gap.
    uint32_t fileSize;
    uint32_t lastModification;
    uint16_t fileMode;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_FILE_STATUS_RSP) == 160);
TAMSEL_AT(LDBRspHdr_FILE_STATUS_RSP, fileName, 0);
TAMSEL_AT(LDBRspHdr_FILE_STATUS_RSP, MD5File, 30);
TAMSEL_AT(LDBRspHdr_FILE_STATUS_RSP, MD5Computed, 64);
TAMSEL_AT(LDBRspHdr_FILE_STATUS_RSP, header, 98);
TAMSEL_AT(LDBRspHdr_FILE_STATUS_RSP, fileSize, 148);
TAMSEL_AT(LDBRspHdr_FILE_STATUS_RSP, lastModification, 152);
TAMSEL_AT(LDBRspHdr_FILE_STATUS_RSP, fileMode, 156);
TAMSEL_AT(LDBRspHdr_FILE_STATUS_RSP, spare, 158);

struct LDBRspHdr_FILE_LIST_RSP {
    uint16_t spare;
    // Limit to 20 before walking fileName. Entry i starts at 4 + i * 100, so entry 19 starts at
    // 1904 and ends at 2004, the end of the record and of the whole union.
    uint16_t numberOfFiles;
    // Entries are 100 bytes wide, while fileName in LDBRspHdr_FILE_STATUS_RSP has 30, so a name
    // from this list may not fit there.
    char fileName[20][100];
};
static_assert(sizeof(LDBRspHdr_FILE_LIST_RSP) == 2004);
TAMSEL_AT(LDBRspHdr_FILE_LIST_RSP, spare, 0);
TAMSEL_AT(LDBRspHdr_FILE_LIST_RSP, numberOfFiles, 2);
TAMSEL_AT(LDBRspHdr_FILE_LIST_RSP, fileName, 4);

// The name comes first, which puts errorCode at 12 and biteWord at 14. LDBRspHdr_TCS_CALL_ERROR
// holds the same two fields at 0 and 2, so one cannot be read as the other.
struct LDBRspHdr_TCSS_ERROR {
    char tcsName[10];
    uint16_t stepNumOfError;
    uint16_t errorCode;
    uint16_t biteWord;
};
static_assert(sizeof(LDBRspHdr_TCSS_ERROR) == 16);
TAMSEL_AT(LDBRspHdr_TCSS_ERROR, tcsName, 0);
TAMSEL_AT(LDBRspHdr_TCSS_ERROR, stepNumOfError, 10);
TAMSEL_AT(LDBRspHdr_TCSS_ERROR, errorCode, 12);
TAMSEL_AT(LDBRspHdr_TCSS_ERROR, biteWord, 14);

struct LDBRspHdr_LAUNCH_SEQ_RSP {
    uint16_t messageAcceptance;
    uint16_t spare;
};
static_assert(sizeof(LDBRspHdr_LAUNCH_SEQ_RSP) == 4);
TAMSEL_AT(LDBRspHdr_LAUNCH_SEQ_RSP, messageAcceptance, 0);
TAMSEL_AT(LDBRspHdr_LAUNCH_SEQ_RSP, spare, 2);

struct LDBRspHdr_CONVERT_COUNTS_TO_EU_RSP {
    // The counts word travels inside DWEK_DATA_T beside the converted value, so this record needs
    // no raw word of its own.
    DWEK_DATA_T data;
};
static_assert(sizeof(LDBRspHdr_CONVERT_COUNTS_TO_EU_RSP) == 8);
TAMSEL_AT(LDBRspHdr_CONVERT_COUNTS_TO_EU_RSP, data, 0);

struct LDBRspHdr_CONVERT_EU_TO_COUNTS_RSP {
    uint16_t rawRespWord;
    uint16_t counts;
};
static_assert(sizeof(LDBRspHdr_CONVERT_EU_TO_COUNTS_RSP) == 4);
TAMSEL_AT(LDBRspHdr_CONVERT_EU_TO_COUNTS_RSP, rawRespWord, 0);
TAMSEL_AT(LDBRspHdr_CONVERT_EU_TO_COUNTS_RSP, counts, 2);

// Storage large enough for whichever body arrives. The union does not record which member is in
// use, so pick it from the header's type, and take a length from that member: an ECP cancel fills
// 4 bytes of the 2004, and the other 2000 are not part of the message.
union LDB_RSP_TYPE_U {
    // Being first has an effect: empty braces initialize only this 4-byte member, and C++ does not
    // promise that the bytes behind it are cleared. Use memset over the whole union where stale
    // bytes would matter.
    LDBRspHdr_ECP_CANCEL ecpCancel;
    LDBRspHdr_RESUME_TCS_RSP resumeTcs;
    LDBRspHdr_STOP_TCS_RSP stopTcs;
    LDBRspHdr_CANCEL_TCS_RSP cancelTcs;
    LDBRspHdr_END_TCS_RSP endTcs;
    LDBRspHdr_CANCEL_OCF_OPERATION_RSP cancelOcfOpsResp;
    LDBRspHdr_MMU_CAP1_WRITE_RSP mmuCap1WriteResp;
    LDBRspHdr_MMU_CAP1_READ_RSP mmuCap1ReadResp;
    LDBRspHdr_MMU_CAP2_MERGE_RSP mmuCap2MergeResp;
    LDBRspHdr_MMU_CAP2_WRITE_RSP mmuCap2WriteResp;
    LDBRspHdr_MMU_CAP2_READ_RSP mmuCap2ReadResp;
    LDBRspHdr_FILE_STATUS_RSP ldbFileStatusResp;
    LDBRspHdr_FILE_LIST_RSP ldbFileListResp;
    LDBRspHdr_TCS_CALL_ERROR tcsCallError;
    LDBRspHdr_TCSS_ERROR tcssError;
    LDBRspHdr_DIO_CALL_ERROR dioCallError;
    LDBRspHdr_MMU_CALL_ERROR mmuCallError;
    LDBRspHdr_SRB_MULTI_ERROR srbMultiError;
    LDBRspHdr_STATUS_FD statusFd;
    LDBRspHdr_G_MEM_READ gMemRead;
    LDBRspHdr_READ_MDM_FD readMdmFd;
    LDBRspHdr_CRT_TEXT crtText;
    LDBRspHdr_MDM_RAW_BT4 mdmRawBiteTest4;
    LDBRspHdr_MDM_READ_GENERIC mdmReadGeneric;
    LDBRspHdr_LDB_ARITHMETIC arithmetic;
    LDBRspHdr_TCS_LOAD_REGISTERS loadTcsRegs;
    LDBRspHdr_MDM_READ_BSR mdmReadBsr;
    LDBRspHdr_MDM_RECVD_CMD_WORD mdmRecvdCmdWord;
    LDBRspHdr_MDM_BT2 mdmBiteTest2;
    LDBRspHdr_MDM_FD_BT4 mdmFdBiteTest4;
    LDBRspHdr_EIU_RECVD_CMD_WORD_READ_BSR eiuRecvdCmdWordReadBsr;
    LDBRspHdr_READ_EIU_FD eiuReadFd;
    LDBRspHdr_EIU_READ_SIO eiuReadSio;
    LDBRspHdr_MEC_READ_FD mecReadFd;
    LDBRspHdr_MEC_CMD mecCmd;
    LDBRspHdr_MEC_READ_CAP_VOLTS mecReadCapVolts;
    LDBRspHdr_MEC_FLIGHT_BITE mecFlightBite;
    LDBRspHdr_MEC_PREFLIGHT_BITE mecReadPreflightBite;
    LDBRspHdr_MEC_READ_PIC mecReadPic;
    LDBRspHdr_MEC_READ_COMMAND_WORD mecReadCmdWord;
    LDBRspHdr_LAUNCH_SEQ_RSP launchSeqCmdResp;
    LDBRspHdr_CONVERT_COUNTS_TO_EU_RSP convertCountsToEu;
    LDBRspHdr_CONVERT_EU_TO_COUNTS_RSP convertEuToCounts;
};
// LDBRspHdr_FILE_LIST_RSP sets this size; the next largest member has 1040 bytes. A new member
// above 2004 bytes fails here, a reminder that buffers sized from the union grow with it.
static_assert(sizeof(LDB_RSP_TYPE_U) == 2004);
