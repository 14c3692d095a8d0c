// Records of the LDB commands, message types 14 to 79. A type's body is one
// member of LDB_CMD_TYPE_U and travels at that record's own size, never as
// the whole union.
//
// Fields travel in the sender's byte order (little-endian here) with natural
// alignment, so plain structures give the wire offsets; they are pinned
// below. Field names keep the peer's own spelling, uneven as it is
// (readBITE/readBite, overRide/override, _MULIPLE). A count field says how
// many leading entries of its array are in use; nothing on the wire keeps it
// within the array, so every reader bounds it by the array itself.
#pragma once

#include <cstdint>

#include "RecordLayout.h"
#include "ldb_data_t.h"

// ---------------------------------------------------------------------------
// Data acquisition, bus and mode control.

struct LDBCmdHdr_ACTIVATE_DATA_ACQ {
    // With only 16-bit members this record has 2-byte alignment, and the members pack without
    // gaps. The spare comes first, so busSelect sits at byte 2.
    uint16_t spare;
    uint16_t busSelect;
    uint16_t ldbMode;
    uint16_t autoModeSwitchEnable;
};
// The size pin and the offset pins catch different mistakes. An added member changes the size,
// from 8 to 10 here. Two swapped members of equal width leave the size at 8, and only their
// offsets give the swap away.
static_assert(sizeof(LDBCmdHdr_ACTIVATE_DATA_ACQ) == 8);
TAMSEL_AT(LDBCmdHdr_ACTIVATE_DATA_ACQ, spare, 0);
TAMSEL_AT(LDBCmdHdr_ACTIVATE_DATA_ACQ, busSelect, 2);
TAMSEL_AT(LDBCmdHdr_ACTIVATE_DATA_ACQ, ldbMode, 4);
TAMSEL_AT(LDBCmdHdr_ACTIVATE_DATA_ACQ, autoModeSwitchEnable, 6);

// The leading spare puts the one meaningful word at byte 2 of 4. SWITCH_OVER, SWITCH_MODE,
// SWITCH_BUS and SWITCH_ROLE below have the same shape, while SACS_EP has its value first and its
// spare last.
struct LDBCmdHdr_AI_GLOBAL_CMD_ISSUANCE {
    uint16_t spare;
    uint16_t issueBusCmds;
};
static_assert(sizeof(LDBCmdHdr_AI_GLOBAL_CMD_ISSUANCE) == 4);
TAMSEL_AT(LDBCmdHdr_AI_GLOBAL_CMD_ISSUANCE, spare, 0);
TAMSEL_AT(LDBCmdHdr_AI_GLOBAL_CMD_ISSUANCE, issueBusCmds, 2);

// FDID is 32 bits wide and gives the record 4-byte alignment, so its total size has to be a
// multiple of four. The two 16-bit members after it fill bytes 4 to 7 exactly.
struct LDBCmdHdr_STATUS_FD {
    uint32_t FDID;
    uint16_t spare;
    uint16_t noBusRead;
};
static_assert(sizeof(LDBCmdHdr_STATUS_FD) == 8);
TAMSEL_AT(LDBCmdHdr_STATUS_FD, FDID, 0);
TAMSEL_AT(LDBCmdHdr_STATUS_FD, spare, 4);
TAMSEL_AT(LDBCmdHdr_STATUS_FD, noBusRead, 6);

// Also 8 bytes, like STATUS_FD, but FDID comes last, at offset 4 instead of 0. The length of a
// body therefore cannot tell the two apart; the message type has to select the member before any
// field is read.
struct LDBCmdHdr_AI_FD_CMD {
    uint16_t spare;
    uint16_t fdAllowCmds;
    uint32_t FDID;
};
static_assert(sizeof(LDBCmdHdr_AI_FD_CMD) == 8);
TAMSEL_AT(LDBCmdHdr_AI_FD_CMD, spare, 0);
TAMSEL_AT(LDBCmdHdr_AI_FD_CMD, fdAllowCmds, 2);
TAMSEL_AT(LDBCmdHdr_AI_FD_CMD, FDID, 4);

// No member is spare here: byte 0 holds inhibitResponse, where the other short bus and mode
// records have a spare or an identifier.
struct LDBCmdHdr_LDB_CONTROL {
    uint16_t inhibitResponse;
    uint16_t busSelect;
    uint16_t gpcSelect;
    uint16_t srbIOSelect;
};
static_assert(sizeof(LDBCmdHdr_LDB_CONTROL) == 8);
TAMSEL_AT(LDBCmdHdr_LDB_CONTROL, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_LDB_CONTROL, busSelect, 2);
TAMSEL_AT(LDBCmdHdr_LDB_CONTROL, gpcSelect, 4);
TAMSEL_AT(LDBCmdHdr_LDB_CONTROL, srbIOSelect, 6);

// The value is at byte 0 and the spare at byte 2, the reverse of the SWITCH records that follow.
// Reading this body through one of those would return the spare.
struct LDBCmdHdr_SACS_EP {
    uint16_t epID;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_SACS_EP) == 4);
TAMSEL_AT(LDBCmdHdr_SACS_EP, epID, 0);
TAMSEL_AT(LDBCmdHdr_SACS_EP, spare, 2);

// The four SWITCH records share one layout but are separate types, so each can name its value word
// and be changed without touching the others.
struct LDBCmdHdr_SWITCH_OVER {
    uint16_t spare;
    uint16_t opCode;
};
static_assert(sizeof(LDBCmdHdr_SWITCH_OVER) == 4);
TAMSEL_AT(LDBCmdHdr_SWITCH_OVER, spare, 0);
TAMSEL_AT(LDBCmdHdr_SWITCH_OVER, opCode, 2);

struct LDBCmdHdr_SWITCH_MODE {
    uint16_t spare;
    uint16_t ldbMode;
};
static_assert(sizeof(LDBCmdHdr_SWITCH_MODE) == 4);
TAMSEL_AT(LDBCmdHdr_SWITCH_MODE, spare, 0);
TAMSEL_AT(LDBCmdHdr_SWITCH_MODE, ldbMode, 2);

struct LDBCmdHdr_SWITCH_BUS {
    uint16_t spare;
    uint16_t busSelect;
};
static_assert(sizeof(LDBCmdHdr_SWITCH_BUS) == 4);
TAMSEL_AT(LDBCmdHdr_SWITCH_BUS, spare, 0);
TAMSEL_AT(LDBCmdHdr_SWITCH_BUS, busSelect, 2);

struct LDBCmdHdr_SWITCH_ROLE {
    uint16_t spare;
    uint16_t ldbRole;
};
static_assert(sizeof(LDBCmdHdr_SWITCH_ROLE) == 4);
TAMSEL_AT(LDBCmdHdr_SWITCH_ROLE, spare, 0);
TAMSEL_AT(LDBCmdHdr_SWITCH_ROLE, ldbRole, 2);

// The spare is named rather than left to the compiler. Without it the record would still take 8
// bytes, because 4-byte alignment rounds 6 up to 8, but the last two would be padding, whose
// content the language leaves unspecified.
struct LDBCmdHdr_FDAT_UPDATE {
    uint32_t FDID;
    uint16_t value;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_FDAT_UPDATE) == 8);
TAMSEL_AT(LDBCmdHdr_FDAT_UPDATE, FDID, 0);
TAMSEL_AT(LDBCmdHdr_FDAT_UPDATE, value, 4);
TAMSEL_AT(LDBCmdHdr_FDAT_UPDATE, spare, 6);

// ---------------------------------------------------------------------------
// MDM issue, set and apply.

struct LDBCmdHdr_ISSUE_MDM {
    uint32_t FDID;
    uint16_t inhibitResponse;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t readBITE;
    uint16_t dataWord;
    // Spelled overRide here and in EIU_CMD, but override in MEC_ISSUE_COMMAND. The offset pins
    // refer to members by name, so a rename has to be made in the pin as well.
    uint16_t overRide;
    uint16_t set1;
    uint16_t set2;
    uint16_t data1;
    uint16_t data2;
};
static_assert(sizeof(LDBCmdHdr_ISSUE_MDM) == 24);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, FDID, 0);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, inhibitResponse, 4);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, gpcPortNum, 6);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, portMode, 8);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, readBITE, 10);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, dataWord, 12);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, overRide, 14);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, set1, 16);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, set2, 18);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, data1, 20);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM, data2, 22);

// The first 12 bytes match ISSUE_MDM; from byte 12 the records differ, with a spare, a count and
// an array of words in place of single data words.
struct LDBCmdHdr_ISSUE_MDM_SIO {
    uint32_t FDID;
    uint16_t inhibitResponse;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t readBITE;
    // Keeps the count at 14 and the array at 16. Without it both would move down by two, yet the
    // size would stay 80, since 14 + 64 = 78 is rounded up to a multiple of four. Only the offset
    // pins would notice.
    uint16_t spare;
    // Counts the leading entries of dataWord in use, so its valid range is 0 to 32. The array has
    // a fixed place in the record, and a smaller count does not shorten the 80 bytes.
    uint16_t numOfWordsToIssue;
    uint16_t dataWord[32];
};
static_assert(sizeof(LDBCmdHdr_ISSUE_MDM_SIO) == 80);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM_SIO, FDID, 0);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM_SIO, inhibitResponse, 4);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM_SIO, gpcPortNum, 6);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM_SIO, portMode, 8);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM_SIO, readBITE, 10);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM_SIO, spare, 12);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM_SIO, numOfWordsToIssue, 14);
TAMSEL_AT(LDBCmdHdr_ISSUE_MDM_SIO, dataWord, 16);

// FDID is not first here. Four 16-bit members precede it, which brings it to offset 8, a multiple
// of four, without padding. A single 16-bit member added or removed in front of it would open a
// 2-byte gap.
struct LDBCmdHdr_ISSUE_VIA_PROM_SEQ {
    uint16_t inhibitResponse;
    uint16_t btuAddress;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
    uint16_t spare;
    uint16_t promAddress;
    uint16_t numInstructions;
    uint16_t numWordsGpcToOutput;
    // Of the three counts in this record, this is the one named for the words that follow, and
    // dataWords holds 32 of them. The other two counts are no bound for that array.
    uint16_t numDataWordsFollowing;
    uint16_t readBITE;
    uint16_t dataWords[32];
};
static_assert(sizeof(LDBCmdHdr_ISSUE_VIA_PROM_SEQ) == 88);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, btuAddress, 2);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, gpcPortNum, 4);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, portMode, 6);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, FDID, 8);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, spare, 12);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, promAddress, 14);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, numInstructions, 16);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, numWordsGpcToOutput, 18);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, numDataWordsFollowing, 20);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, readBITE, 22);
TAMSEL_AT(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, dataWords, 24);

// Eight 16-bit members after FDID give 4 + 16 = 20 bytes. SET_MDM_MULTIPLE repeats these eight in
// the same order, so a change to one record usually has to be considered for the other.
struct LDBCmdHdr_SET_MDM {
    uint32_t FDID;
    uint16_t inhibitResponse;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t pulseOption;
    uint16_t inhibitPulseComplement;
    uint16_t pulseDelayTime;
    uint16_t readBITE;
    uint16_t dataWord;
};
static_assert(sizeof(LDBCmdHdr_SET_MDM) == 20);
TAMSEL_AT(LDBCmdHdr_SET_MDM, FDID, 0);
TAMSEL_AT(LDBCmdHdr_SET_MDM, inhibitResponse, 4);
TAMSEL_AT(LDBCmdHdr_SET_MDM, gpcPortNum, 6);
TAMSEL_AT(LDBCmdHdr_SET_MDM, portMode, 8);
TAMSEL_AT(LDBCmdHdr_SET_MDM, pulseOption, 10);
TAMSEL_AT(LDBCmdHdr_SET_MDM, inhibitPulseComplement, 12);
TAMSEL_AT(LDBCmdHdr_SET_MDM, pulseDelayTime, 14);
TAMSEL_AT(LDBCmdHdr_SET_MDM, readBITE, 16);
TAMSEL_AT(LDBCmdHdr_SET_MDM, dataWord, 18);

// SET_MDM with its one FDID replaced by a spare, a count and sixteen FDIDs. The shared members all
// sit 64 bytes further on: inhibitResponse moves from 4 to 68 and dataWord from 18 to 82.
struct LDBCmdHdr_SET_MDM_MULTIPLE {
    // Stands where the compiler would otherwise insert two bytes to align the 32-bit array. Naming
    // it gives the bytes a member that the sender can set, and leaves FDID at offset 4.
    uint16_t spare;
    // Number of leading FDID entries in use, 0 to 16. A larger value would run the reader past
    // byte 68, into the option words that follow the array.
    uint16_t numOfFdids;
    uint32_t FDID[16];
    uint16_t inhibitResponse;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t pulseOption;
    uint16_t inhibitPulseComplement;
    uint16_t pulseDelayTime;
    uint16_t readBITE;
    uint16_t dataWord;
};
static_assert(sizeof(LDBCmdHdr_SET_MDM_MULTIPLE) == 84);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, spare, 0);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, numOfFdids, 2);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, FDID, 4);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, inhibitResponse, 68);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, gpcPortNum, 70);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, portMode, 72);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, pulseOption, 74);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, inhibitPulseComplement, 76);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, pulseDelayTime, 78);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, readBITE, 80);
TAMSEL_AT(LDBCmdHdr_SET_MDM_MULTIPLE, dataWord, 82);

// The option words are in a different order from SET_MDM: inhibitResponse comes after readBITE, at
// offset 10 instead of 4. Code that fills both records should assign by member name, not by
// position.
struct LDBCmdHdr_APPLY_MDM {
    uint32_t FDID;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t readBITE;
    uint16_t inhibitResponse;
    // A 32-bit float here, while the dataWord of ISSUE_MDM and SET_MDM is an unsigned 16-bit word.
    // Code shared between them must convert the value; copying the bytes gives a wrong number. The
    // four 16-bit words before it bring it to offset 12 without padding.
    float dataWord;
};
static_assert(sizeof(LDBCmdHdr_APPLY_MDM) == 16);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM, FDID, 0);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM, gpcPortNum, 4);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM, portMode, 6);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM, readBITE, 8);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM, inhibitResponse, 10);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM, dataWord, 12);

// Holds two arrays of sixteen, FDID at bytes 4 to 67 and dataWord at 68 to 131, then four option
// words: 4 + 64 + 64 + 8 = 140.
struct LDBCmdHdr_APPLY_MDM_MULIPLE {
    uint16_t spare;
    // One count for two arrays. Both have 16 entries, so a single check against 16 covers them; if
    // one array is ever resized, the check has to follow the shorter.
    uint16_t numFdids;
    uint32_t FDID[16];
    float dataWord[16];
    uint16_t inhibitResponse;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t readBITE;
};
static_assert(sizeof(LDBCmdHdr_APPLY_MDM_MULIPLE) == 140);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM_MULIPLE, spare, 0);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM_MULIPLE, numFdids, 2);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM_MULIPLE, FDID, 4);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM_MULIPLE, dataWord, 68);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM_MULIPLE, inhibitResponse, 132);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM_MULIPLE, gpcPortNum, 134);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM_MULIPLE, portMode, 136);
TAMSEL_AT(LDBCmdHdr_APPLY_MDM_MULIPLE, readBITE, 138);

// ---------------------------------------------------------------------------
// GPC memory, DEU, payload and CRT text.

struct LDBCmdHdr_G_MEM_WRITE {
    uint16_t spare;
    uint16_t inhibitResponse;
    uint16_t writeCode;
    uint16_t contiguousFlag;
    uint16_t accessFlag;
    uint16_t loadID;
    // By their names, these two words carry the upper 3 and lower 16 bits of a 19-bit address:
    // 0x12345 would travel as 0x1 and 0x2345. Two 16-bit halves also keep the record at 2-byte
    // alignment.
    uint16_t addressMS3Bits;
    uint16_t addressLS16Bits;
    uint16_t dataMask;
    // The array after it has 127 entries, not 128, so a limit rounded to a power of two would let
    // a reader go one entry past the end of the record.
    uint16_t numWords;
    uint16_t addrData[127];
};
static_assert(sizeof(LDBCmdHdr_G_MEM_WRITE) == 274);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, spare, 0);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, inhibitResponse, 2);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, writeCode, 4);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, contiguousFlag, 6);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, accessFlag, 8);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, loadID, 10);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, addressMS3Bits, 12);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, addressLS16Bits, 14);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, dataMask, 16);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, numWords, 18);
TAMSEL_AT(LDBCmdHdr_G_MEM_WRITE, addrData, 20);

// Six control words and then thirty keystroke words: 12 + 60 = 72 bytes. Each keystroke takes a
// full 16-bit entry, so numKeystrokes counts entries, not bytes.
struct LDBCmdHdr_EQ_DEU {
    uint16_t inhibitResponse;
    uint16_t selectDEU;
    uint16_t majorFunction;
    uint16_t ackDEU;
    uint16_t msgResetDEU;
    uint16_t numKeystrokes;
    uint16_t keystrokes[30];
};
static_assert(sizeof(LDBCmdHdr_EQ_DEU) == 72);
TAMSEL_AT(LDBCmdHdr_EQ_DEU, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_EQ_DEU, selectDEU, 2);
TAMSEL_AT(LDBCmdHdr_EQ_DEU, majorFunction, 4);
TAMSEL_AT(LDBCmdHdr_EQ_DEU, ackDEU, 6);
TAMSEL_AT(LDBCmdHdr_EQ_DEU, msgResetDEU, 8);
TAMSEL_AT(LDBCmdHdr_EQ_DEU, numKeystrokes, 10);
TAMSEL_AT(LDBCmdHdr_EQ_DEU, keystrokes, 12);

// The address pair sits at 10 and 12 here, against 12 and 14 in G_MEM_WRITE, so the two memory
// records cannot share code that works by offset.
struct LDBCmdHdr_G_MEM_READ {
    uint16_t spare1;
    uint16_t blockRead;
    uint16_t accessType;
    uint16_t sourceType;
    // This count has no array in the record. The array further down is bounded by
    // numRandomAddresses, and the two must not be confused when the limit of 63 is checked.
    uint16_t wordCount;
    uint16_t addressMS3Bits;
    uint16_t addressLS16Bits;
    uint16_t numRandomAddresses;
    uint16_t randomAddressLS16Bits[63];
    // Brings the record from 142 to 144 bytes. With 2-byte alignment the compiler would add
    // nothing here by itself, so removing this member would shorten what is sent.
    uint16_t spare2;
};
static_assert(sizeof(LDBCmdHdr_G_MEM_READ) == 144);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, spare1, 0);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, blockRead, 2);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, accessType, 4);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, sourceType, 6);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, wordCount, 8);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, addressMS3Bits, 10);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, addressLS16Bits, 12);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, numRandomAddresses, 14);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, randomAddressLS16Bits, 16);
TAMSEL_AT(LDBCmdHdr_G_MEM_READ, spare2, 142);

// The array of 64 words starts at byte 8 and ends the record: 8 + 128 = 136. The valid range of
// numberOfWords is thus 0 to 64.
struct LDBCmdHdr_PAYLOAD_DATA_XFER {
    uint16_t inhibitResponse;
    uint16_t destination;
    uint16_t dependentData;
    uint16_t numberOfWords;
    uint16_t dataWords[64];
};
static_assert(sizeof(LDBCmdHdr_PAYLOAD_DATA_XFER) == 136);
TAMSEL_AT(LDBCmdHdr_PAYLOAD_DATA_XFER, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_PAYLOAD_DATA_XFER, destination, 2);
TAMSEL_AT(LDBCmdHdr_PAYLOAD_DATA_XFER, dependentData, 4);
TAMSEL_AT(LDBCmdHdr_PAYLOAD_DATA_XFER, numberOfWords, 6);
TAMSEL_AT(LDBCmdHdr_PAYLOAD_DATA_XFER, dataWords, 8);

// The first member is called responseInhibit, where the other records with such a word say
// inhibitResponse.
struct LDBCmdHdr_CRT_TEXT {
    uint16_t responseInhibit;
    uint16_t displaySelect;
    // One byte wide, so the text starts at the odd offset 5, which char permits. Dropping it would
    // move the text to 4 while the size stayed 40, because 39 bytes are rounded up to an even
    // number; only the pin on message would fail.
    char spare;
    // Exactly 35 bytes, with no length beside it. The record has no place set aside for a
    // terminator, so a reader has to stop at 35 even when it finds no zero.
    char message[35];
};
static_assert(sizeof(LDBCmdHdr_CRT_TEXT) == 40);
TAMSEL_AT(LDBCmdHdr_CRT_TEXT, responseInhibit, 0);
TAMSEL_AT(LDBCmdHdr_CRT_TEXT, displaySelect, 2);
TAMSEL_AT(LDBCmdHdr_CRT_TEXT, spare, 4);
TAMSEL_AT(LDBCmdHdr_CRT_TEXT, message, 5);

// ---------------------------------------------------------------------------
// MDM reads, resets and BITE tests.

struct LDBCmdHdr_READ_MDM_FD {
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
};
using LDBCmdHdr_MDM_FD_BT4 = LDBCmdHdr_READ_MDM_FD;
static_assert(sizeof(LDBCmdHdr_READ_MDM_FD) == 8);
TAMSEL_AT(LDBCmdHdr_READ_MDM_FD, gpcPortNum, 0);
TAMSEL_AT(LDBCmdHdr_READ_MDM_FD, portMode, 2);
TAMSEL_AT(LDBCmdHdr_READ_MDM_FD, FDID, 4);

// FDID, start and count are also the first 8 bytes of READ_PDI. Since the types agree member by
// member, C++ allows this common beginning to be read through either union member.
struct LDBCmdHdr_READ_PCMMU {
    uint32_t FDID;
    uint16_t startAddress;
    uint16_t numberOfWords;
};
static_assert(sizeof(LDBCmdHdr_READ_PCMMU) == 8);
TAMSEL_AT(LDBCmdHdr_READ_PCMMU, FDID, 0);
TAMSEL_AT(LDBCmdHdr_READ_PCMMU, startAddress, 4);
TAMSEL_AT(LDBCmdHdr_READ_PCMMU, numberOfWords, 6);

// READ_PCMMU followed by two more words, which take the size from 8 to 12. A body cut to the
// shorter record would leave pdiWrap and wrapWord unset.
struct LDBCmdHdr_READ_PDI {
    uint32_t FDID;
    uint16_t startAddress;
    uint16_t numberOfWords;
    uint16_t pdiWrap;
    uint16_t wrapWord;
};
static_assert(sizeof(LDBCmdHdr_READ_PDI) == 12);
TAMSEL_AT(LDBCmdHdr_READ_PDI, FDID, 0);
TAMSEL_AT(LDBCmdHdr_READ_PDI, startAddress, 4);
TAMSEL_AT(LDBCmdHdr_READ_PDI, numberOfWords, 6);
TAMSEL_AT(LDBCmdHdr_READ_PDI, pdiWrap, 8);
TAMSEL_AT(LDBCmdHdr_READ_PDI, wrapWord, 10);

// Begins with the 8 bytes of READ_MDM_FD and adds four words. MDM_RAW_BT4 repeats all 16 bytes and
// extends them, so offsets up to 14 must stay equal if code treats the two alike.
struct LDBCmdHdr_READ_MDM_RAW {
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t moduleNumber;
    uint16_t startChannel;
    uint16_t numChannels;
};
static_assert(sizeof(LDBCmdHdr_READ_MDM_RAW) == 16);
TAMSEL_AT(LDBCmdHdr_READ_MDM_RAW, gpcPortNum, 0);
TAMSEL_AT(LDBCmdHdr_READ_MDM_RAW, portMode, 2);
TAMSEL_AT(LDBCmdHdr_READ_MDM_RAW, FDID, 4);
TAMSEL_AT(LDBCmdHdr_READ_MDM_RAW, btuAddress, 8);
TAMSEL_AT(LDBCmdHdr_READ_MDM_RAW, moduleNumber, 10);
TAMSEL_AT(LDBCmdHdr_READ_MDM_RAW, startChannel, 12);
TAMSEL_AT(LDBCmdHdr_READ_MDM_RAW, numChannels, 14);

// A type of its own rather than an alias of READ_MDM_RAW, because it is longer. The extra count
// needs 2 bytes, and the spare completes the multiple of four: 16 + 2 + 2 = 20.
struct LDBCmdHdr_MDM_RAW_BT4 {
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t moduleNumber;
    uint16_t startChannel;
    uint16_t numChannels;
    uint16_t numOfWords;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_MDM_RAW_BT4) == 20);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, gpcPortNum, 0);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, portMode, 2);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, FDID, 4);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, btuAddress, 8);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, moduleNumber, 10);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, startChannel, 12);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, numChannels, 14);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, numOfWords, 16);
TAMSEL_AT(LDBCmdHdr_MDM_RAW_BT4, spare, 18);

// Has the same member types and offsets as READ_MDM_RAW, but bytes 10 to 15 mean something else: a
// PROM address and two counts instead of a module, a channel and a channel count. Using the wrong
// union member would compile and give plausible numbers.
struct LDBCmdHdr_READ_VIA_PROM_SEQ {
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t promAddress;
    uint16_t numOfInstructions;
    uint16_t numOfReturnWords;
};
static_assert(sizeof(LDBCmdHdr_READ_VIA_PROM_SEQ) == 16);
TAMSEL_AT(LDBCmdHdr_READ_VIA_PROM_SEQ, gpcPortNum, 0);
TAMSEL_AT(LDBCmdHdr_READ_VIA_PROM_SEQ, portMode, 2);
TAMSEL_AT(LDBCmdHdr_READ_VIA_PROM_SEQ, FDID, 4);
TAMSEL_AT(LDBCmdHdr_READ_VIA_PROM_SEQ, btuAddress, 8);
TAMSEL_AT(LDBCmdHdr_READ_VIA_PROM_SEQ, promAddress, 10);
TAMSEL_AT(LDBCmdHdr_READ_VIA_PROM_SEQ, numOfInstructions, 12);
TAMSEL_AT(LDBCmdHdr_READ_VIA_PROM_SEQ, numOfReturnWords, 14);

// Matches READ_VIA_PROM_SEQ up to byte 13. The last word, the number of return words there, is
// spare here. The instruction count is numberOfInstructions here and numOfInstructions there.
struct LDBCmdHdr_READ_PROM_SEQ_CONTENTS {
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t promAddress;
    uint16_t numberOfInstructions;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_READ_PROM_SEQ_CONTENTS) == 16);
TAMSEL_AT(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, gpcPortNum, 0);
TAMSEL_AT(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, portMode, 2);
TAMSEL_AT(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, FDID, 4);
TAMSEL_AT(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, btuAddress, 8);
TAMSEL_AT(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, promAddress, 10);
TAMSEL_AT(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, numberOfInstructions, 12);
TAMSEL_AT(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, spare, 14);

// Four 16-bit words come first, so FDID falls on offset 8, unlike the MDM reads above, where it is
// at 4. Here too the size of 16 matches several other records and identifies none of them.
struct LDBCmdHdr_MDM_MASTER_RESET {
    uint16_t inhibitResponse;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t readBITE;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t moduleNumber;
};
static_assert(sizeof(LDBCmdHdr_MDM_MASTER_RESET) == 16);
TAMSEL_AT(LDBCmdHdr_MDM_MASTER_RESET, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_MDM_MASTER_RESET, gpcPortNum, 2);
TAMSEL_AT(LDBCmdHdr_MDM_MASTER_RESET, portMode, 4);
TAMSEL_AT(LDBCmdHdr_MDM_MASTER_RESET, readBITE, 6);
TAMSEL_AT(LDBCmdHdr_MDM_MASTER_RESET, FDID, 8);
TAMSEL_AT(LDBCmdHdr_MDM_MASTER_RESET, btuAddress, 12);
TAMSEL_AT(LDBCmdHdr_MDM_MASTER_RESET, moduleNumber, 14);

// Same layout as MDM_MASTER_RESET, with dataWord in place of moduleNumber at byte 14.
struct LDBCmdHdr_MDM_LOAD_BSR {
    uint16_t inhibitResponse;
    uint16_t gpcPortNum;
    uint16_t portMode;
    // The same position as readBITE in MDM_MASTER_RESET but a different spelling, so a template or
    // macro that uses the member name cannot serve both records.
    uint16_t readBite;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t dataWord;
};
static_assert(sizeof(LDBCmdHdr_MDM_LOAD_BSR) == 16);
TAMSEL_AT(LDBCmdHdr_MDM_LOAD_BSR, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_MDM_LOAD_BSR, gpcPortNum, 2);
TAMSEL_AT(LDBCmdHdr_MDM_LOAD_BSR, portMode, 4);
TAMSEL_AT(LDBCmdHdr_MDM_LOAD_BSR, readBite, 6);
TAMSEL_AT(LDBCmdHdr_MDM_LOAD_BSR, FDID, 8);
TAMSEL_AT(LDBCmdHdr_MDM_LOAD_BSR, btuAddress, 12);
TAMSEL_AT(LDBCmdHdr_MDM_LOAD_BSR, dataWord, 14);

// Also known as LDBCmdHdr_MDM_BT3. The btuAddress comes before FDID here, which fills the fourth
// 16-bit slot and lets FDID start at 8 with no gap.
struct LDBCmdHdr_MDM_BT1 {
    uint16_t inhibitResponse;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t btuAddress;
    uint32_t FDID;
};
using LDBCmdHdr_MDM_BT3 = LDBCmdHdr_MDM_BT1;
static_assert(sizeof(LDBCmdHdr_MDM_BT1) == 12);
TAMSEL_AT(LDBCmdHdr_MDM_BT1, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_MDM_BT1, gpcPortNum, 2);
TAMSEL_AT(LDBCmdHdr_MDM_BT1, portMode, 4);
TAMSEL_AT(LDBCmdHdr_MDM_BT1, btuAddress, 6);
TAMSEL_AT(LDBCmdHdr_MDM_BT1, FDID, 8);

// Also known as LDBCmdHdr_MDM_BT2. It differs from MDM_BT1 in one word: byte 0 is spare instead of
// inhibitResponse. That difference is why the second test shares this type and not the one of
// tests 1 and 3.
struct LDBCmdHdr_MDM_READ_BSR {
    uint16_t spare;
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint16_t btuAddress;
    uint32_t FDID;
};
using LDBCmdHdr_MDM_BT2 = LDBCmdHdr_MDM_READ_BSR;
static_assert(sizeof(LDBCmdHdr_MDM_READ_BSR) == 12);
TAMSEL_AT(LDBCmdHdr_MDM_READ_BSR, spare, 0);
TAMSEL_AT(LDBCmdHdr_MDM_READ_BSR, gpcPortNum, 2);
TAMSEL_AT(LDBCmdHdr_MDM_READ_BSR, portMode, 4);
TAMSEL_AT(LDBCmdHdr_MDM_READ_BSR, btuAddress, 6);
TAMSEL_AT(LDBCmdHdr_MDM_READ_BSR, FDID, 8);

// 12 bytes like the two records above, but FDID is at 4 instead of 8 and gpcPortNum at 0 instead
// of 2.
struct LDBCmdHdr_MDM_RECVD_CMD_WORD {
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t dataWord;
};
static_assert(sizeof(LDBCmdHdr_MDM_RECVD_CMD_WORD) == 12);
TAMSEL_AT(LDBCmdHdr_MDM_RECVD_CMD_WORD, gpcPortNum, 0);
TAMSEL_AT(LDBCmdHdr_MDM_RECVD_CMD_WORD, portMode, 2);
TAMSEL_AT(LDBCmdHdr_MDM_RECVD_CMD_WORD, FDID, 4);
TAMSEL_AT(LDBCmdHdr_MDM_RECVD_CMD_WORD, btuAddress, 8);
TAMSEL_AT(LDBCmdHdr_MDM_RECVD_CMD_WORD, dataWord, 10);

// ---------------------------------------------------------------------------
// MMU.

struct LDBCmdHdr_MMU_CAP_1_WRITE {
    uint16_t mmuDestination;
    uint16_t loadAll;
    char skrMission[10];
    // The two char arrays lie directly next to each other. A text that fills its array has no zero
    // after it, and a string function would run on into the following member, so copies should be
    // limited to 10 and 30 bytes.
    char loadFileName[30];
    uint16_t md5Check;
    uint16_t startFile;
    uint16_t startTrack;
    uint16_t startSubFile;
    uint16_t startblock;
    uint16_t blockCount;
    uint16_t mmuVersion;
    uint16_t mmuRevision;
    uint16_t mmuWriteVerification;
};
static_assert(sizeof(LDBCmdHdr_MMU_CAP_1_WRITE) == 62);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, mmuDestination, 0);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, loadAll, 2);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, skrMission, 4);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, loadFileName, 14);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, md5Check, 44);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, startFile, 46);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, startTrack, 48);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, startSubFile, 50);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, startblock, 52);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, blockCount, 54);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, mmuVersion, 56);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, mmuRevision, 58);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_WRITE, mmuWriteVerification, 60);

// The five position words, startFile to blockCount, keep the order they have in MMU_CAP_1_WRITE
// but lie 42 bytes earlier: startFile is at 4 here and at 46 there.
struct LDBCmdHdr_MMU_CAP_1_READ {
    uint16_t mmuSource;
    uint16_t all;
    uint16_t startFile;
    uint16_t startTrack;
    uint16_t startSubFile;
    uint16_t startblock;
    uint16_t blockCount;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_MMU_CAP_1_READ) == 16);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_READ, mmuSource, 0);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_READ, all, 2);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_READ, startFile, 4);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_READ, startTrack, 6);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_READ, startSubFile, 8);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_READ, startblock, 10);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_READ, blockCount, 12);
TAMSEL_AT(LDBCmdHdr_MMU_CAP_1_READ, spare, 14);

// ---------------------------------------------------------------------------
// Registers and arithmetic.

struct LDBCmdHdr_LOAD_REG {
    uint16_t inhibitResponse;
    uint16_t registerNumber;
    uint16_t numberOfRegisters;
    uint16_t type;
    // Signed, unlike the other word arrays: the bits 0xFFFF read as -1 here and as 65535 in an
    // unsigned array. Copying through a uint16_t keeps the bits, but widening to int before the
    // conversion back changes the value.
    int16_t dataRegister[48];
};
static_assert(sizeof(LDBCmdHdr_LOAD_REG) == 104);
TAMSEL_AT(LDBCmdHdr_LOAD_REG, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_LOAD_REG, registerNumber, 2);
TAMSEL_AT(LDBCmdHdr_LOAD_REG, numberOfRegisters, 4);
TAMSEL_AT(LDBCmdHdr_LOAD_REG, type, 6);
TAMSEL_AT(LDBCmdHdr_LOAD_REG, dataRegister, 8);

struct LDBCmdHdr_ARITHMETIC {
    uint16_t inhibitResponse;
    uint16_t spare;
    uint16_t registerA;
    uint16_t registerB;
    uint16_t constantFlag;
    uint16_t process;
    uint16_t resultRegister;
    // Signed like the entries of LOAD_REG, while the register numbers before it are unsigned. It
    // has its place in the record whatever constantFlag holds, so the length does not depend on
    // the flag.
    int16_t constant;
};
static_assert(sizeof(LDBCmdHdr_ARITHMETIC) == 16);
TAMSEL_AT(LDBCmdHdr_ARITHMETIC, inhibitResponse, 0);
TAMSEL_AT(LDBCmdHdr_ARITHMETIC, spare, 2);
TAMSEL_AT(LDBCmdHdr_ARITHMETIC, registerA, 4);
TAMSEL_AT(LDBCmdHdr_ARITHMETIC, registerB, 6);
TAMSEL_AT(LDBCmdHdr_ARITHMETIC, constantFlag, 8);
TAMSEL_AT(LDBCmdHdr_ARITHMETIC, process, 10);
TAMSEL_AT(LDBCmdHdr_ARITHMETIC, resultRegister, 12);
TAMSEL_AT(LDBCmdHdr_ARITHMETIC, constant, 14);

// ---------------------------------------------------------------------------
// EIU.

struct LDBCmdHdr_EIU_RECVD_CMD_WORD {
    uint32_t FDID;
    uint16_t eiuPortNum;
    uint16_t eiuMiaAddress;
};
static_assert(sizeof(LDBCmdHdr_EIU_RECVD_CMD_WORD) == 8);
TAMSEL_AT(LDBCmdHdr_EIU_RECVD_CMD_WORD, FDID, 0);
TAMSEL_AT(LDBCmdHdr_EIU_RECVD_CMD_WORD, eiuPortNum, 4);
TAMSEL_AT(LDBCmdHdr_EIU_RECVD_CMD_WORD, eiuMiaAddress, 6);

struct LDBCmdHdr_EIU_BSR_READ {
    uint32_t FDID;
    uint16_t eiuPortNum;
    uint16_t eiuBtuAddress;
};
static_assert(sizeof(LDBCmdHdr_EIU_BSR_READ) == 8);
TAMSEL_AT(LDBCmdHdr_EIU_BSR_READ, FDID, 0);
TAMSEL_AT(LDBCmdHdr_EIU_BSR_READ, eiuPortNum, 4);
TAMSEL_AT(LDBCmdHdr_EIU_BSR_READ, eiuBtuAddress, 6);

// EIU_BSR_READ with a count and a spare added. The count has no array in this record, so there is
// no array length here to check it against.
struct LDBCmdHdr_EIU_CIA_READ {
    uint32_t FDID;
    uint16_t eiuPortNum;
    uint16_t eiuBtuAddress;
    uint16_t numberOfWords;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_EIU_CIA_READ) == 12);
TAMSEL_AT(LDBCmdHdr_EIU_CIA_READ, FDID, 0);
TAMSEL_AT(LDBCmdHdr_EIU_CIA_READ, eiuPortNum, 4);
TAMSEL_AT(LDBCmdHdr_EIU_CIA_READ, eiuBtuAddress, 6);
TAMSEL_AT(LDBCmdHdr_EIU_CIA_READ, numberOfWords, 8);
TAMSEL_AT(LDBCmdHdr_EIU_CIA_READ, spare, 10);

struct LDBCmdHdr_EIU_READ_FD {
    uint32_t FDID;
    uint16_t eiuPortNum;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_EIU_READ_FD) == 8);
TAMSEL_AT(LDBCmdHdr_EIU_READ_FD, FDID, 0);
TAMSEL_AT(LDBCmdHdr_EIU_READ_FD, eiuPortNum, 4);
TAMSEL_AT(LDBCmdHdr_EIU_READ_FD, spare, 6);

// Eight 16-bit words follow FDID, 4 + 16 = 20. The BTU address comes before the port number, the
// reverse of the order in the EIU read records.
struct LDBCmdHdr_EIU_CMD {
    uint32_t FDID;
    uint16_t inhibitResponse;
    uint16_t overRide;
    uint16_t eiuBtuAddress;
    uint16_t eiuPortNum;
    uint16_t eiuPortMode;
    uint16_t multiPortMask;
    uint16_t readBITE;
    uint16_t commandWord;
};
static_assert(sizeof(LDBCmdHdr_EIU_CMD) == 20);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, FDID, 0);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, inhibitResponse, 4);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, overRide, 6);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, eiuBtuAddress, 8);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, eiuPortNum, 10);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, eiuPortMode, 12);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, multiPortMask, 14);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, readBITE, 16);
TAMSEL_AT(LDBCmdHdr_EIU_CMD, commandWord, 18);

// EIU_CMD without overRide and commandWord. With overRide gone, the words from eiuBtuAddress to
// readBITE each sit two bytes lower, for example eiuPortNum at 8 instead of 10.
// LDBCmdHdr_EIU_MASTER_RESET is the same type.
struct LDBCmdHdr_EIU_STATUS_OVERRIDE {
    uint32_t FDID;
    uint16_t inhibitResponse;
    uint16_t eiuBtuAddress;
    uint16_t eiuPortNum;
    uint16_t eiuPortMode;
    uint16_t multiPortMask;
    uint16_t readBITE;
};
using LDBCmdHdr_EIU_MASTER_RESET = LDBCmdHdr_EIU_STATUS_OVERRIDE;
static_assert(sizeof(LDBCmdHdr_EIU_STATUS_OVERRIDE) == 16);
TAMSEL_AT(LDBCmdHdr_EIU_STATUS_OVERRIDE, FDID, 0);
TAMSEL_AT(LDBCmdHdr_EIU_STATUS_OVERRIDE, inhibitResponse, 4);
TAMSEL_AT(LDBCmdHdr_EIU_STATUS_OVERRIDE, eiuBtuAddress, 6);
TAMSEL_AT(LDBCmdHdr_EIU_STATUS_OVERRIDE, eiuPortNum, 8);
TAMSEL_AT(LDBCmdHdr_EIU_STATUS_OVERRIDE, eiuPortMode, 10);
TAMSEL_AT(LDBCmdHdr_EIU_STATUS_OVERRIDE, multiPortMask, 12);
TAMSEL_AT(LDBCmdHdr_EIU_STATUS_OVERRIDE, readBITE, 14);

// ---------------------------------------------------------------------------
// MEC.

struct LDBCmdHdr_MEC_READ_FD {
    uint32_t FDID;
    uint16_t mecPortNum;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_MEC_READ_FD) == 8);
TAMSEL_AT(LDBCmdHdr_MEC_READ_FD, FDID, 0);
TAMSEL_AT(LDBCmdHdr_MEC_READ_FD, mecPortNum, 4);
TAMSEL_AT(LDBCmdHdr_MEC_READ_FD, spare, 6);

// Serves four messages: three aliases follow for the flight BITE, PIC and command word reads. A
// member added for one of them changes the layout of all four.
struct LDBCmdHdr_MEC_READ_CAP_VOLTS {
    uint32_t FDID;
    uint16_t spare;
    uint16_t mecPortNum;
};
using LDBCmdHdr_MEC_READ_FLIGHT_BITE = LDBCmdHdr_MEC_READ_CAP_VOLTS;
using LDBCmdHdr_MEC_READ_PIC = LDBCmdHdr_MEC_READ_CAP_VOLTS;
using LDBCmdHdr_MEC_READ_CMD_WORD = LDBCmdHdr_MEC_READ_CAP_VOLTS;
static_assert(sizeof(LDBCmdHdr_MEC_READ_CAP_VOLTS) == 8);
TAMSEL_AT(LDBCmdHdr_MEC_READ_CAP_VOLTS, FDID, 0);
TAMSEL_AT(LDBCmdHdr_MEC_READ_CAP_VOLTS, spare, 4);
TAMSEL_AT(LDBCmdHdr_MEC_READ_CAP_VOLTS, mecPortNum, 6);

// Not an alias of the record above, because a second FDID pushes the spare and the port number
// four bytes on, to 8 and 10.
struct LDBCmdHdr_MEC_READ_PREFLIGHT_BITE {
    uint32_t FDID;
    uint32_t FDID2;
    uint16_t spare;
    uint16_t mecPortNum;
};
static_assert(sizeof(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE) == 12);
TAMSEL_AT(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE, FDID, 0);
TAMSEL_AT(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE, FDID2, 4);
TAMSEL_AT(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE, spare, 8);
TAMSEL_AT(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE, mecPortNum, 10);

// Also used as LDBCmdHdr_MEC_SET_COMMAND. It agrees with MEC_MASTER_RESET up to byte 13, and the
// last word separates them: data here, spare there.
struct LDBCmdHdr_MEC_CMD_RETURN_WORD {
    uint32_t FDID;
    uint16_t inhibitResponse;
    uint16_t mecPortNum;
    uint16_t mecPortMode;
    uint16_t multiPortMask;
    uint16_t readBITE;
    uint16_t dataWord;
};
using LDBCmdHdr_MEC_SET_COMMAND = LDBCmdHdr_MEC_CMD_RETURN_WORD;
static_assert(sizeof(LDBCmdHdr_MEC_CMD_RETURN_WORD) == 16);
TAMSEL_AT(LDBCmdHdr_MEC_CMD_RETURN_WORD, FDID, 0);
TAMSEL_AT(LDBCmdHdr_MEC_CMD_RETURN_WORD, inhibitResponse, 4);
TAMSEL_AT(LDBCmdHdr_MEC_CMD_RETURN_WORD, mecPortNum, 6);
TAMSEL_AT(LDBCmdHdr_MEC_CMD_RETURN_WORD, mecPortMode, 8);
TAMSEL_AT(LDBCmdHdr_MEC_CMD_RETURN_WORD, multiPortMask, 10);
TAMSEL_AT(LDBCmdHdr_MEC_CMD_RETURN_WORD, readBITE, 12);
TAMSEL_AT(LDBCmdHdr_MEC_CMD_RETURN_WORD, dataWord, 14);

// Shares its type with LDBCmdHdr_SIM_PIC_CAP_VOLTS. Neither carries a data word, but the spare in
// that position keeps the size at 16.
struct LDBCmdHdr_MEC_MASTER_RESET {
    uint32_t FDID;
    uint16_t inhibitResponse;
    uint16_t mecPortNum;
    uint16_t mecPortMode;
    uint16_t multiPortMask;
    uint16_t readBITE;
    uint16_t spare;
};
using LDBCmdHdr_SIM_PIC_CAP_VOLTS = LDBCmdHdr_MEC_MASTER_RESET;
static_assert(sizeof(LDBCmdHdr_MEC_MASTER_RESET) == 16);
TAMSEL_AT(LDBCmdHdr_MEC_MASTER_RESET, FDID, 0);
TAMSEL_AT(LDBCmdHdr_MEC_MASTER_RESET, inhibitResponse, 4);
TAMSEL_AT(LDBCmdHdr_MEC_MASTER_RESET, mecPortNum, 6);
TAMSEL_AT(LDBCmdHdr_MEC_MASTER_RESET, mecPortMode, 8);
TAMSEL_AT(LDBCmdHdr_MEC_MASTER_RESET, multiPortMask, 10);
TAMSEL_AT(LDBCmdHdr_MEC_MASTER_RESET, readBITE, 12);
TAMSEL_AT(LDBCmdHdr_MEC_MASTER_RESET, spare, 14);

// Carries two FDIDs and two data words, matched by the suffixes fire2 and fire3. The pairs are not
// adjacent: fire2 is at 0 and 22, fire3 at 4 and 24.
struct LDBCmdHdr_MEC_ISSUE_COMMAND {
    uint32_t FDID_fire2;
    uint32_t FDID_fire3;
    uint16_t inhibitResponse;
    uint16_t mecCriticalIssue;
    uint16_t mecPortNum;
    uint16_t mecPortMode;
    uint16_t multiPortMask;
    uint16_t readBITE;
    // Legal as a member name, because override is a keyword only in certain positions of a member
    // function declaration.
    uint16_t override;
    uint16_t dataWord_fire2;
    uint16_t dataWord_fire3;
    // Fills bytes 26 and 27. Without it the size would still be 28 through tail padding, so the
    // size pin alone would not show its removal.
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_MEC_ISSUE_COMMAND) == 28);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, FDID_fire2, 0);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, FDID_fire3, 4);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, inhibitResponse, 8);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, mecCriticalIssue, 10);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, mecPortNum, 12);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, mecPortMode, 14);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, multiPortMask, 16);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, readBITE, 18);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, override, 20);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, dataWord_fire2, 22);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, dataWord_fire3, 24);
TAMSEL_AT(LDBCmdHdr_MEC_ISSUE_COMMAND, spare, 26);

// ---------------------------------------------------------------------------
// SRB.

struct LDBCmdHdr_SRB_LOCK {
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t moduleNumber;
    uint16_t spare;
    uint16_t dataWord;
};
static_assert(sizeof(LDBCmdHdr_SRB_LOCK) == 16);
TAMSEL_AT(LDBCmdHdr_SRB_LOCK, gpcPortNum, 0);
TAMSEL_AT(LDBCmdHdr_SRB_LOCK, portMode, 2);
TAMSEL_AT(LDBCmdHdr_SRB_LOCK, FDID, 4);
TAMSEL_AT(LDBCmdHdr_SRB_LOCK, btuAddress, 8);
TAMSEL_AT(LDBCmdHdr_SRB_LOCK, moduleNumber, 10);
TAMSEL_AT(LDBCmdHdr_SRB_LOCK, spare, 12);
TAMSEL_AT(LDBCmdHdr_SRB_LOCK, dataWord, 14);

struct LDBCmdHdr_SRB_UNLOCK {
    uint16_t gpcPortNum;
    uint16_t portMode;
    uint32_t FDID;
    uint16_t btuAddress;
    uint16_t moduleNumber;
    uint16_t pulseDelayTime;
    uint16_t dataWord;
};
static_assert(sizeof(LDBCmdHdr_SRB_UNLOCK) == 16);
TAMSEL_AT(LDBCmdHdr_SRB_UNLOCK, gpcPortNum, 0);
TAMSEL_AT(LDBCmdHdr_SRB_UNLOCK, portMode, 2);
TAMSEL_AT(LDBCmdHdr_SRB_UNLOCK, FDID, 4);
TAMSEL_AT(LDBCmdHdr_SRB_UNLOCK, btuAddress, 8);
TAMSEL_AT(LDBCmdHdr_SRB_UNLOCK, moduleNumber, 10);
TAMSEL_AT(LDBCmdHdr_SRB_UNLOCK, pulseDelayTime, 12);
TAMSEL_AT(LDBCmdHdr_SRB_UNLOCK, dataWord, 14);

// ---------------------------------------------------------------------------
// ECP.

struct LDBCmdHdr_CALL_ECP {
    uint16_t ecpNumber;
    uint16_t numberOfParms;
    uint16_t parms[82];
};
static_assert(sizeof(LDBCmdHdr_CALL_ECP) == 168);
TAMSEL_AT(LDBCmdHdr_CALL_ECP, ecpNumber, 0);
TAMSEL_AT(LDBCmdHdr_CALL_ECP, numberOfParms, 2);
TAMSEL_AT(LDBCmdHdr_CALL_ECP, parms, 4);

struct LDBCmdHdr_CANCEL_ECP {
    uint16_t ecpNumber;
    uint16_t dontSendToGPC;
};
static_assert(sizeof(LDBCmdHdr_CANCEL_ECP) == 4);
TAMSEL_AT(LDBCmdHdr_CANCEL_ECP, ecpNumber, 0);
TAMSEL_AT(LDBCmdHdr_CANCEL_ECP, dontSendToGPC, 2);

// ---------------------------------------------------------------------------
// Members that no message type carries.

struct LDBCmdHdr_LOAD_TCS {
    char tcsName[10];
    uint16_t md5Check;
};
static_assert(sizeof(LDBCmdHdr_LOAD_TCS) == 12);
TAMSEL_AT(LDBCmdHdr_LOAD_TCS, tcsName, 0);
TAMSEL_AT(LDBCmdHdr_LOAD_TCS, md5Check, 10);

// One type under three names, for cancel, resume and stop. The union still has a member for each,
// and because the types are identical, all three read the same bytes the same way.
struct LDBCmdHdr_CANCEL_TCS {
    char tcsName[10];
    uint16_t stepNumber;
};
using LDBCmdHdr_RESUME_TCS = LDBCmdHdr_CANCEL_TCS;
using LDBCmdHdr_STOP_TCS = LDBCmdHdr_CANCEL_TCS;
static_assert(sizeof(LDBCmdHdr_CANCEL_TCS) == 12);
TAMSEL_AT(LDBCmdHdr_CANCEL_TCS, tcsName, 0);
TAMSEL_AT(LDBCmdHdr_CANCEL_TCS, stepNumber, 10);

// Here opCode is at byte 0; in SWITCH_OVER the member of that name is at byte 2.
struct LDBCmdHdr_CANCEL_OCF_OP {
    uint16_t opCode;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_CANCEL_OCF_OP) == 4);
TAMSEL_AT(LDBCmdHdr_CANCEL_OCF_OP, opCode, 0);
TAMSEL_AT(LDBCmdHdr_CANCEL_OCF_OP, spare, 2);

struct LDBCmdHdr_MMU_CAP2_WRITE {
    uint16_t patchId;
    uint16_t mmuNumber;
    uint16_t systemId;
    uint16_t mmuVersion;
    uint16_t mmuRevision;
    uint16_t phase;
    uint16_t loadBlock;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_MMU_CAP2_WRITE) == 16);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_WRITE, patchId, 0);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_WRITE, mmuNumber, 2);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_WRITE, systemId, 4);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_WRITE, mmuVersion, 6);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_WRITE, mmuRevision, 8);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_WRITE, phase, 10);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_WRITE, loadBlock, 12);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_WRITE, spare, 14);

// The largest record in the union: 16 + 512 * 2 = 1040 bytes. It has no mmuNumber, so mmuVersion
// is at 4, against 6 in MMU_CAP2_WRITE.
struct LDBCmdHdr_MMU_MERGE_PATCH_DATA {
    uint16_t patchId;
    uint16_t systemId;
    uint16_t mmuVersion;
    uint16_t mmuRevision;
    uint16_t phase;
    uint16_t loadBlock;
    uint16_t offset;
    // Counts entries of data, not bytes: the limit is 512, which is 1024 bytes. Passing it to a
    // byte copy without doubling it would move half the words.
    uint16_t numberOfWords;
    uint16_t data[512];
};
static_assert(sizeof(LDBCmdHdr_MMU_MERGE_PATCH_DATA) == 1040);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, patchId, 0);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, systemId, 2);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, mmuVersion, 4);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, mmuRevision, 6);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, phase, 8);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, loadBlock, 10);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, offset, 12);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, numberOfWords, 14);
TAMSEL_AT(LDBCmdHdr_MMU_MERGE_PATCH_DATA, data, 16);

// The names differ from the write record (patchID, systemID, version and revision for patchId,
// systemId, mmuVersion and mmuRevision), and the leading patchRead moves the members after it two
// bytes further on.
struct LDBCmdHdr_MMU_CAP2_READ {
    uint16_t patchRead;
    uint16_t mmuNumber;
    uint16_t patchID;
    uint16_t systemID;
    uint16_t version;
    uint16_t revision;
    uint16_t phase;
    uint16_t loadBlock;
    uint16_t compare;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_MMU_CAP2_READ) == 20);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, patchRead, 0);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, mmuNumber, 2);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, patchID, 4);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, systemID, 6);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, version, 8);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, revision, 10);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, phase, 12);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, loadBlock, 14);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, compare, 16);
TAMSEL_AT(LDBCmdHdr_MMU_CAP2_READ, spare, 18);

struct LDBCmdHdr_CONVERT_COUNTS_TO_EU {
    uint32_t FDID;
    uint16_t rawDataWord;
    uint16_t spare;
};
static_assert(sizeof(LDBCmdHdr_CONVERT_COUNTS_TO_EU) == 8);
TAMSEL_AT(LDBCmdHdr_CONVERT_COUNTS_TO_EU, FDID, 0);
TAMSEL_AT(LDBCmdHdr_CONVERT_COUNTS_TO_EU, rawDataWord, 4);
TAMSEL_AT(LDBCmdHdr_CONVERT_COUNTS_TO_EU, spare, 6);

struct LDBCmdHdr_CONVERT_EU_TO_COUNTS {
    uint32_t FDID;
    // The pins below restrict this type, which is defined elsewhere. To start at offset 4 its
    // alignment can be at most four, and to end within 12 bytes it can be at most 8 long. A member
    // aligned to eight would move it to offset 8 and fail both pins.
    DWEK_DATA_T data;
};
static_assert(sizeof(LDBCmdHdr_CONVERT_EU_TO_COUNTS) == 12);
TAMSEL_AT(LDBCmdHdr_CONVERT_EU_TO_COUNTS, FDID, 0);
TAMSEL_AT(LDBCmdHdr_CONVERT_EU_TO_COUNTS, data, 4);

// A code, a count and 24 words: 4 + 48 = 52 bytes, so numberOfDataWords is valid from 0 to 24.
struct LDBCmdHdr_LAUNCH_SEQ_CMD {
    uint16_t commandCode;
    uint16_t numberOfDataWords;
    uint16_t dataWords[24];
};
static_assert(sizeof(LDBCmdHdr_LAUNCH_SEQ_CMD) == 52);
TAMSEL_AT(LDBCmdHdr_LAUNCH_SEQ_CMD, commandCode, 0);
TAMSEL_AT(LDBCmdHdr_LAUNCH_SEQ_CMD, numberOfDataWords, 2);
TAMSEL_AT(LDBCmdHdr_LAUNCH_SEQ_CMD, dataWords, 4);

struct LDBCmdHdr_FILE_LIST {
    uint16_t fileType;
    char skrMission[10];
};
static_assert(sizeof(LDBCmdHdr_FILE_LIST) == 12);
TAMSEL_AT(LDBCmdHdr_FILE_LIST, fileType, 0);
TAMSEL_AT(LDBCmdHdr_FILE_LIST, skrMission, 2);

// The file name comes before the mission, the reverse of MMU_CAP_1_WRITE, though the array lengths
// of 30 and 10 are the same. The fileType word is last here and first in FILE_LIST.
struct LDBCmdHdr_FILE_STATUS {
    char fileName[30];
    char skrMission[10];
    uint16_t computeMD5;
    uint16_t fileType;
};
static_assert(sizeof(LDBCmdHdr_FILE_STATUS) == 44);
TAMSEL_AT(LDBCmdHdr_FILE_STATUS, fileName, 0);
TAMSEL_AT(LDBCmdHdr_FILE_STATUS, skrMission, 30);
TAMSEL_AT(LDBCmdHdr_FILE_STATUS, computeMD5, 40);
TAMSEL_AT(LDBCmdHdr_FILE_STATUS, fileType, 42);

// ---------------------------------------------------------------------------
// Declared for the coefficient read; no union member and no message carries it.

struct LDBCmdHdr_READ_EU_COEFFICIENTS {
    uint32_t FDID;
};
static_assert(sizeof(LDBCmdHdr_READ_EU_COEFFICIENTS) == 4);
TAMSEL_AT(LDBCmdHdr_READ_EU_COEFFICIENTS, FDID, 0);

// All members start at offset 0 and share storage, so writing one overwrites the others. The union
// does not record which member was stored; the message type has to be kept beside it. Taking
// sizeof the union for a transfer would send 1040 bytes even for a 4-byte SWITCH_MODE.
union LDB_CMD_TYPE_U {
    // As the first member, this is the one that an empty brace initializer sets, and it covers
    // only 12 bytes. To have the spares of a longer record start at zero, that record or the whole
    // storage has to be cleared explicitly.
    LDBCmdHdr_LOAD_TCS loadTcs;
    LDBCmdHdr_CANCEL_TCS cancelTcs;
    LDBCmdHdr_RESUME_TCS resumeTcs;
    LDBCmdHdr_STOP_TCS stopTcs;
    LDBCmdHdr_CANCEL_OCF_OP cancelOcfOp;
    LDBCmdHdr_MMU_CAP2_WRITE mmuCap2Write;
    // This member alone sets the union's size. It belongs to the group that no message carries;
    // outside that group the largest record is gMemWrite with 274 bytes.
    LDBCmdHdr_MMU_MERGE_PATCH_DATA mmuCap2Merge;
    LDBCmdHdr_MMU_CAP2_READ mmuCap2Read;
    LDBCmdHdr_CALL_ECP callECP;
    LDBCmdHdr_CANCEL_ECP cancelECP;
    LDBCmdHdr_CONVERT_COUNTS_TO_EU ldbCountsToEu;
    LDBCmdHdr_CONVERT_EU_TO_COUNTS ldbEuToCounts;
    LDBCmdHdr_ACTIVATE_DATA_ACQ activateDataAcq;
    LDBCmdHdr_AI_GLOBAL_CMD_ISSUANCE aiGlobalCmdIssuance;
    LDBCmdHdr_STATUS_FD statusFd;
    LDBCmdHdr_AI_FD_CMD aiFdCmd;
    LDBCmdHdr_ISSUE_MDM issueMdm;
    LDBCmdHdr_ISSUE_VIA_PROM_SEQ issueViaPromSeq;
    LDBCmdHdr_ISSUE_MDM_SIO issueMdmSio;
    LDBCmdHdr_SET_MDM setMdm;
    LDBCmdHdr_SET_MDM_MULTIPLE setMdmMultiple;
    LDBCmdHdr_APPLY_MDM applyMdm;
    LDBCmdHdr_APPLY_MDM_MULIPLE applyMdmMultiple;
    LDBCmdHdr_G_MEM_WRITE gMemWrite;
    LDBCmdHdr_EQ_DEU deue;
    LDBCmdHdr_LDB_CONTROL ldbControl;
    LDBCmdHdr_G_MEM_READ gMemRead;
    LDBCmdHdr_READ_MDM_FD readMdmFd;
    LDBCmdHdr_READ_MDM_RAW readMdmRaw;
    LDBCmdHdr_READ_VIA_PROM_SEQ readViaProm;
    LDBCmdHdr_READ_PROM_SEQ_CONTENTS readPromContents;
    LDBCmdHdr_CRT_TEXT crtText;
    LDBCmdHdr_MDM_MASTER_RESET mdmMasterReset;
    LDBCmdHdr_MDM_LOAD_BSR mdmLoadBsr;
    LDBCmdHdr_MDM_BT1 mdmBiteTest1;
    LDBCmdHdr_MDM_BT3 mdmBiteTest3;
    LDBCmdHdr_MDM_READ_BSR mdmReadBsr;
    LDBCmdHdr_MDM_RECVD_CMD_WORD mdmRecvdCmdWord;
    LDBCmdHdr_MDM_BT2 mdmBiteTest2;
    LDBCmdHdr_MDM_FD_BT4 mdmFdBiteTest4;
    LDBCmdHdr_MDM_RAW_BT4 mdmRawBiteTest4;
    LDBCmdHdr_MMU_CAP_1_WRITE mmuCap1Write;
    LDBCmdHdr_MMU_CAP_1_READ mmuCap1Read;
    LDBCmdHdr_LOAD_REG tcsLoadReg;
    LDBCmdHdr_ARITHMETIC arithmetic;
    LDBCmdHdr_EIU_RECVD_CMD_WORD eiuRecvdCmdWord;
    LDBCmdHdr_EIU_BSR_READ eiuBsrRead;
    LDBCmdHdr_EIU_CIA_READ eiuCiaRead;
    LDBCmdHdr_EIU_READ_FD eiuFdRead;
    LDBCmdHdr_EIU_CMD eiuCommand;
    LDBCmdHdr_EIU_STATUS_OVERRIDE eiuStatOverride;
    LDBCmdHdr_EIU_MASTER_RESET eiuMasterReset;
    LDBCmdHdr_MEC_READ_FD mecReadFd;
    LDBCmdHdr_MEC_CMD_RETURN_WORD mecCmdReturnWord;
    LDBCmdHdr_SIM_PIC_CAP_VOLTS mecSimPicCapVolts;
    LDBCmdHdr_MEC_MASTER_RESET mecMasterReset;
    LDBCmdHdr_MEC_SET_COMMAND mecSetCmd;
    LDBCmdHdr_MEC_ISSUE_COMMAND mecIssueCmd;
    LDBCmdHdr_MEC_READ_CAP_VOLTS mecReadCapVolts;
    LDBCmdHdr_MEC_READ_FLIGHT_BITE mecReadFlightBite;
    LDBCmdHdr_MEC_READ_PREFLIGHT_BITE mecReadPreflightBite;
    LDBCmdHdr_MEC_READ_PIC mecReadPic;
    LDBCmdHdr_MEC_READ_CMD_WORD mecReadCmdWord;
    LDBCmdHdr_SRB_LOCK srbLock;
    LDBCmdHdr_SRB_UNLOCK srbUnlock;
    LDBCmdHdr_SACS_EP sacsEP;
    LDBCmdHdr_SWITCH_OVER switchOver;
    LDBCmdHdr_SWITCH_MODE switchMode;
    LDBCmdHdr_SWITCH_BUS switchBus;
    LDBCmdHdr_SWITCH_ROLE switchRole;
    LDBCmdHdr_FDAT_UPDATE fdatUpdate;
    LDBCmdHdr_PAYLOAD_DATA_XFER payloadData;
    LDBCmdHdr_READ_PCMMU readPcmmu;
    LDBCmdHdr_READ_PDI readPdi;
    LDBCmdHdr_LAUNCH_SEQ_CMD launchSeqCmd;
    LDBCmdHdr_FILE_LIST fileList;
    LDBCmdHdr_FILE_STATUS fileStatus;
};
// Fails when a member grows beyond 1040 bytes or when one with 8-byte alignment changes the
// rounding. A member that grows below that limit goes unnoticed here, which is why each record
// also has its own size pin.
static_assert(sizeof(LDB_CMD_TYPE_U) == 1040);
