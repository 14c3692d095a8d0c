// Text rendering of the LDB messages (types 14 to 140): for each type, the
// fields of its record that it shows, in order, each under its label. The
// rows below are the whole definition; one walker prints every row.
//
// Offsets, widths and signedness come from the record declarations, so a row
// cannot disagree with its record. Counts are used as received but element
// lines stop at the array's capacity, and a full char field prints at most
// its width, so a message that was never checked renders within its record.
#include <cstring>

#include <algorithm>
#include <array>
#include <span>
#include <type_traits>

#include "QRXIFRules.h"

// Turns one LDB message into labelled text lines, driven by constant tables instead of code per
// type. The Field rows are built and checked during compilation from the record declarations,
// kRows finds the row for a message type, and RenderLdb walks that row, reading each value from
// the message body at its offset. Line prints a scalar, a text field or one array element. A
// DWEK_DATA_T goes through DecodeDWEK_DATA_T instead, which writes three lines into the caller's
// buffer and returns that same buffer. No state is kept between calls; the text gathers in the
// caller's TextWriter.
char* DecodeDWEK_DATA_T(const DWEK_DATA_T* value, char* text) {
    // The limit is the constant, not the real size of the buffer, so a caller must pass at least
    // DWEK_DATA_TEXT_SIZE bytes, as RenderLdb does with cdtstr.
    tamsel::qrxif::TextWriter out(text, DWEK_DATA_TEXT_SIZE);
    out.Print("\tdataType: %d\n", value->dataType);
    // The float and the 32-bit form are both printed whatever dataType holds; the reader of the
    // text picks the one that applies.
    out.Print("\tdata.floatValue: %f\n", static_cast<double>(value->data.floatValue));
    out.Print("\tdata.uint32Value: %#X\n", value->data.uint32Value);
    return text;
}

namespace tamsel::qrxif {
namespace {

// What a field holds.
enum class Cell : uint8_t { U16, S16, U32, F32, Chars, Dwek };

// One entry of a row: a field line, element lines over a counted array
// (count_at >= 0), or the three value lines of a DWEK_DATA_T.
struct Field {
    // The text before the colon. Entries made with VALUE_LINES carry a label too, but it is not
    // printed, since DecodeDWEK_DATA_T writes its own.
    const char* label;
    // Bytes from the start of the record. It is narrowed to 16 bits by a plain cast, so a record's
    // shown fields must start below 65536.
    uint16_t offset;
    // Tells Line how many bytes to read and whether to extend the sign; it is derived from the
    // member's type, not written by hand in a row.
    Cell cell;
    char conv;  // d u X x f s, as in printf; 0 for value lines
    // It stays 0 for single numbers and value lines, where nothing reads it.
    uint16_t width;  // Chars: the field's width; element lines: the array's capacity
    // The sign is the switch: -1 marks a field line, and 0 or more is a real offset, so a count at
    // the very start of a record still works. Being signed, it can reach offsets up to 32767.
    int16_t count_at = -1;  // element lines: offset of the u16 count
    // When set, RenderLdb takes the next entry of the row as the partner and steps over it, so
    // such an entry can never be the last in its row.
    bool alternates = false;  // element lines that alternate with the next entry's
};

// The match is on the exact type. A member of another type, such as int32_t, reaches the end
// without a return, which is no constant expression, so the build stops. To show a new type,
// extend Cell, this chain, Checked and the readers below together.
template <class T>
consteval Cell CellOf() {
    if constexpr (std::is_same_v<T, uint16_t>) return Cell::U16;
    if constexpr (std::is_same_v<T, int16_t>) return Cell::S16;
    if constexpr (std::is_same_v<T, uint32_t>) return Cell::U32;
    if constexpr (std::is_same_v<T, float>) return Cell::F32;
    if constexpr (std::is_same_v<T, char>) return Cell::Chars;
    if constexpr (std::is_same_v<T, DWEK_DATA_T>) return Cell::Dwek;
}

// A conversion that does not suit the cell stops the build.
consteval Field Checked(Field f) {
    // All integer cells accept all four integer conversions; signedness is not matched here. An
    // S16 cell with 'u' builds, and -1 would then print as 4294967295.
    const bool integer = f.conv == 'd' || f.conv == 'u' || f.conv == 'X' || f.conv == 'x';
    // Float cells accept only 'f', char fields only 's' and DWEK_DATA_T only 0. Line relies on
    // this pairing, because it picks how to read the bytes from the conversion alone for 'f' and
    // 's'.
    const bool ok = f.cell == Cell::F32     ? f.conv == 'f'
                    : f.cell == Cell::Chars ? f.conv == 's'
                    : f.cell == Cell::Dwek  ? f.conv == 0
                                            : integer;
    // Reaching a throw during constant evaluation is a compile error, so this never runs in the
    // program. For example, 'X' on a float member is refused at the row that asks for it.
    if (!ok) throw "conversion does not suit the field";
    return f;
}

// Builds a field line from a member's declared type. A char array becomes one text field as wide
// as the array, and a scalar gets the cell of its type with width 0. count_at keeps its default of
// -1, which is what makes RenderLdb treat the entry as a single field.
template <class T>
consteval Field One(const char* label, size_t offset, char conv) {
    using E = std::remove_extent_t<T>;
    // The branch is settled by the type, so the assertion below fires only for arrays. A counted
    // number array listed with FIELD by mistake fails there and must use ELEMENTS.
    if constexpr (std::is_array_v<T>) {
        static_assert(std::is_same_v<E, char>, "only char arrays print as one field");
        return Checked({label, static_cast<uint16_t>(offset), Cell::Chars, conv, std::extent_v<T>});
    } else {
        // A DWEK_DATA_T member also comes through here: it gets Cell::Dwek, and Checked then
        // insists on conversion 0.
        return Checked({label, static_cast<uint16_t>(offset), CellOf<T>(), conv, 0});
    }
}

// Builds the entry for a counted array. A is the array member's type, which gives the cell of one
// element and the capacity; C is the type of the count member, whose offset is stored so that the
// count can be read from each message.
template <class A, class C>
consteval Field Elements(const char* label, size_t offset, size_t count_at, char conv,
                         bool alternates = false) {
    // The count must be exactly uint16_t because RenderLdb copies two bytes from count_at into a
    // uint16_t. A 32-bit or signed count would be misread, so it is refused here.
    static_assert(std::is_array_v<A> && std::is_same_v<C, uint16_t>);
    // The capacity comes from the array's extent, so enlarging the array in the record raises the
    // limit on element lines without a change to the row.
    return Checked({label, static_cast<uint16_t>(offset), CellOf<std::remove_extent_t<A>>(), conv,
                    static_cast<uint16_t>(std::extent_v<A>), static_cast<int16_t>(count_at),
                    alternates});
}

// The label is the member's name turned into text, so renaming a member in its record also changes
// the printed output. Use FIELD_AS to keep the old label.
#define FIELD(R, f, conv) One<decltype(R::f)>(#f, offsetof(R, f), conv)
// For a label that differs from the member's name; type and offset still come from the member.
#define FIELD_AS(R, f, label, conv) One<decltype(R::f)>(label, offsetof(R, f), conv)
// The array and its count must belong to the same record R, since both offsets are applied to the
// same body. This prints only the elements; a row that should show the count as well lists it with
// its own FIELD.
#define ELEMENTS(R, a, n, conv) \
    Elements<decltype(R::a), decltype(R::n)>(#a, offsetof(R, a), offsetof(R, n), conv)
#define ELEMENTS_AS(R, a, label, n, conv) \
    Elements<decltype(R::a), decltype(R::n)>(label, offsetof(R, a), offsetof(R, n), conv)
// Must be followed directly by the ELEMENTS entry it alternates with. The pair uses this entry's
// count, and the partner's own count is not read.
#define ALTERNATING(R, a, n, conv) \
    Elements<decltype(R::a), decltype(R::n)>(#a, offsetof(R, a), offsetof(R, n), conv, true)
// Conversion 0 is the only one Checked accepts for a DWEK_DATA_T, and a member of any other type
// fails to build with it.
#define VALUE_LINES(R, f) One<decltype(R::f)>(#f, offsetof(R, f), 0)

// ---------------------------------------------------------------------------
// LDB commands.

constexpr Field kCmdActivateDataAcq[] = {
    FIELD(LDBCmdHdr_ACTIVATE_DATA_ACQ, busSelect, 'd'),
    FIELD(LDBCmdHdr_ACTIVATE_DATA_ACQ, ldbMode, 'd'),
    FIELD(LDBCmdHdr_ACTIVATE_DATA_ACQ, autoModeSwitchEnable, 'd'),
};
// A row with one entry is still an array, which is what lets it convert to the span held in
// TypeRow.
constexpr Field kCmdAiGlobalCmdIssuance[] = {
    FIELD(LDBCmdHdr_AI_GLOBAL_CMD_ISSUANCE, issueBusCmds, 'd'),
};
constexpr Field kCmdStatusFd[] = {
    FIELD(LDBCmdHdr_STATUS_FD, FDID, 'u'),
    FIELD(LDBCmdHdr_STATUS_FD, noBusRead, 'd'),
};
constexpr Field kCmdAiFdCmd[] = {
    FIELD(LDBCmdHdr_AI_FD_CMD, fdAllowCmds, 'd'),
    FIELD(LDBCmdHdr_AI_FD_CMD, FDID, 'u'),
};
// Two entries share a source line only for layout. Output order is the array order, left to right
// and then down: FDID, inhibitResponse, gpcPortNum and so on.
constexpr Field kCmdIssueMdm[] = {
    FIELD(LDBCmdHdr_ISSUE_MDM, FDID, 'u'),       FIELD(LDBCmdHdr_ISSUE_MDM, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_ISSUE_MDM, gpcPortNum, 'd'), FIELD(LDBCmdHdr_ISSUE_MDM, portMode, 'd'),
    FIELD(LDBCmdHdr_ISSUE_MDM, readBITE, 'd'),   FIELD(LDBCmdHdr_ISSUE_MDM, dataWord, 'X'),
};
// The count appears twice in effect: its own line shows the received value, and the element lines
// follow it up to the array's capacity. With a count of 2 the output ends in numOfWordsToIssue: 2,
// dataWord[0] and dataWord[1].
constexpr Field kCmdIssueMdmSio[] = {
    FIELD(LDBCmdHdr_ISSUE_MDM_SIO, FDID, 'u'),
    FIELD(LDBCmdHdr_ISSUE_MDM_SIO, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_ISSUE_MDM_SIO, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_ISSUE_MDM_SIO, portMode, 'd'),
    FIELD(LDBCmdHdr_ISSUE_MDM_SIO, readBITE, 'd'),
    FIELD(LDBCmdHdr_ISSUE_MDM_SIO, numOfWordsToIssue, 'd'),
    ELEMENTS(LDBCmdHdr_ISSUE_MDM_SIO, dataWord, numOfWordsToIssue, 'X'),
};
// Three counts are shown, but only numDataWordsFollowing governs how many dataWords lines appear.
constexpr Field kCmdIssueViaPromSeq[] = {
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, btuAddress, 'd'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, portMode, 'd'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, FDID, 'u'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, promAddress, 'X'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, numInstructions, 'd'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, numWordsGpcToOutput, 'd'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, numDataWordsFollowing, 'd'),
    FIELD(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, readBITE, 'd'),
    ELEMENTS(LDBCmdHdr_ISSUE_VIA_PROM_SEQ, dataWords, numDataWordsFollowing, 'X'),
};
constexpr Field kCmdSetMdm[] = {
    FIELD(LDBCmdHdr_SET_MDM, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_SET_MDM, FDID, 'u'),
    FIELD(LDBCmdHdr_SET_MDM, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_SET_MDM, portMode, 'd'),
    FIELD(LDBCmdHdr_SET_MDM, pulseOption, 'd'),
    FIELD(LDBCmdHdr_SET_MDM, inhibitPulseComplement, 'd'),
    FIELD(LDBCmdHdr_SET_MDM, pulseDelayTime, 'd'),
    FIELD(LDBCmdHdr_SET_MDM, readBITE, 'd'),
    FIELD(LDBCmdHdr_SET_MDM, dataWord, 'X'),
};
// The element lines stand in the middle of the row, so inhibitResponse follows the last FDID line,
// or follows numOfFdids directly when the count is 0.
constexpr Field kCmdSetMdmMultiple[] = {
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, numOfFdids, 'd'),
    ELEMENTS(LDBCmdHdr_SET_MDM_MULTIPLE, FDID, numOfFdids, 'u'),
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, portMode, 'd'),
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, pulseOption, 'd'),
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, inhibitPulseComplement, 'd'),
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, pulseDelayTime, 'd'),
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, readBITE, 'd'),
    FIELD(LDBCmdHdr_SET_MDM_MULTIPLE, dataWord, 'X'),
};
// dataWord must be a float in this record, since 'f' builds for nothing else. In kCmdIssueMdm and
// kCmdSetMdm the member of the same name is an integer shown in hexadecimal.
constexpr Field kCmdApplyMdm[] = {
    FIELD(LDBCmdHdr_APPLY_MDM, inhibitResponse, 'd'), FIELD(LDBCmdHdr_APPLY_MDM, FDID, 'u'),
    FIELD(LDBCmdHdr_APPLY_MDM, gpcPortNum, 'd'),      FIELD(LDBCmdHdr_APPLY_MDM, portMode, 'd'),
    FIELD(LDBCmdHdr_APPLY_MDM, readBITE, 'd'),        FIELD(LDBCmdHdr_APPLY_MDM, dataWord, 'f'),
};
// FDID and dataWord are interleaved, so each identifier stands next to its value. With numFdids 2
// the lines run numFdids, FDID[0], dataWord[0], FDID[1], dataWord[1], then inhibitResponse.
// Nothing may be put between the ALTERNATING entry and the ELEMENTS entry after it.
constexpr Field kCmdApplyMdmMultiple[] = {
    FIELD(LDBCmdHdr_APPLY_MDM_MULIPLE, numFdids, 'd'),
    ALTERNATING(LDBCmdHdr_APPLY_MDM_MULIPLE, FDID, numFdids, 'u'),
    ELEMENTS(LDBCmdHdr_APPLY_MDM_MULIPLE, dataWord, numFdids, 'f'),
    FIELD(LDBCmdHdr_APPLY_MDM_MULIPLE, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_APPLY_MDM_MULIPLE, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_APPLY_MDM_MULIPLE, portMode, 'd'),
    FIELD(LDBCmdHdr_APPLY_MDM_MULIPLE, readBITE, 'd'),
};
// Each addrData element gets its own line, and numWords counts those elements.
constexpr Field kCmdGMemWrite[] = {
    FIELD(LDBCmdHdr_G_MEM_WRITE, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_G_MEM_WRITE, writeCode, 'd'),
    FIELD(LDBCmdHdr_G_MEM_WRITE, contiguousFlag, 'd'),
    FIELD(LDBCmdHdr_G_MEM_WRITE, accessFlag, 'd'),
    FIELD(LDBCmdHdr_G_MEM_WRITE, loadID, 'd'),
    FIELD(LDBCmdHdr_G_MEM_WRITE, addressMS3Bits, 'X'),
    FIELD(LDBCmdHdr_G_MEM_WRITE, addressLS16Bits, 'X'),
    FIELD(LDBCmdHdr_G_MEM_WRITE, dataMask, 'X'),
    FIELD(LDBCmdHdr_G_MEM_WRITE, numWords, 'd'),
    ELEMENTS(LDBCmdHdr_G_MEM_WRITE, addrData, numWords, 'X'),
};
// Several labels start with a capital where the members do not, so FIELD_AS spells them out; going
// back to FIELD would change the printed text.
constexpr Field kCmdDeue[] = {
    FIELD(LDBCmdHdr_EQ_DEU, inhibitResponse, 'd'),
    FIELD_AS(LDBCmdHdr_EQ_DEU, selectDEU, "SelectDEU", 'd'),
    FIELD_AS(LDBCmdHdr_EQ_DEU, majorFunction, "MajorFunction", 'd'),
    FIELD(LDBCmdHdr_EQ_DEU, ackDEU, 'd'),
    FIELD_AS(LDBCmdHdr_EQ_DEU, msgResetDEU, "MsgResetDEU", 'd'),
    FIELD(LDBCmdHdr_EQ_DEU, numKeystrokes, 'd'),
    ELEMENTS(LDBCmdHdr_EQ_DEU, keystrokes, numKeystrokes, 'X'),
};
constexpr Field kCmdLdbControl[] = {
    FIELD(LDBCmdHdr_LDB_CONTROL, inhibitResponse, 'd'),
    FIELD_AS(LDBCmdHdr_LDB_CONTROL, busSelect, "BusSelect", 'd'),
    FIELD(LDBCmdHdr_LDB_CONTROL, gpcSelect, 'd'),
    FIELD(LDBCmdHdr_LDB_CONTROL, srbIOSelect, 'd'),
};
// wordCount is only displayed. The address lines depend on numRandomAddresses, so a message with
// that count at 0 shows none, whatever its wordCount.
constexpr Field kCmdGMemRead[] = {
    FIELD_AS(LDBCmdHdr_G_MEM_READ, blockRead, "BlockRead", 'd'),
    FIELD(LDBCmdHdr_G_MEM_READ, accessType, 'd'),
    FIELD_AS(LDBCmdHdr_G_MEM_READ, sourceType, "SourceType", 'd'),
    FIELD_AS(LDBCmdHdr_G_MEM_READ, wordCount, "WordCount", 'd'),
    FIELD(LDBCmdHdr_G_MEM_READ, addressMS3Bits, 'X'),
    FIELD(LDBCmdHdr_G_MEM_READ, addressLS16Bits, 'X'),
    FIELD(LDBCmdHdr_G_MEM_READ, numRandomAddresses, 'd'),
    ELEMENTS_AS(LDBCmdHdr_G_MEM_READ, randomAddressLS16Bits, "RandomAddressLS16Bits",
                numRandomAddresses, 'X'),
};
constexpr Field kCmdPayloadData[] = {
    FIELD(LDBCmdHdr_PAYLOAD_DATA_XFER, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_PAYLOAD_DATA_XFER, destination, 'd'),
    FIELD(LDBCmdHdr_PAYLOAD_DATA_XFER, dependentData, 'd'),
    FIELD(LDBCmdHdr_PAYLOAD_DATA_XFER, numberOfWords, 'd'),
    ELEMENTS(LDBCmdHdr_PAYLOAD_DATA_XFER, dataWords, numberOfWords, 'X'),
};
constexpr Field kCmdReadMdmFd[] = {
    FIELD(LDBCmdHdr_READ_MDM_FD, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_READ_MDM_FD, portMode, 'd'),
    FIELD(LDBCmdHdr_READ_MDM_FD, FDID, 'u'),
};
// Shows the same names as kCmdReadPdi, but the two rows cannot be merged: each takes its offsets
// from its own record type.
constexpr Field kCmdReadPcmmu[] = {
    FIELD(LDBCmdHdr_READ_PCMMU, FDID, 'u'),
    FIELD(LDBCmdHdr_READ_PCMMU, startAddress, 'X'),
    FIELD(LDBCmdHdr_READ_PCMMU, numberOfWords, 'd'),
};
constexpr Field kCmdReadPdi[] = {
    FIELD(LDBCmdHdr_READ_PDI, FDID, 'u'),
    FIELD(LDBCmdHdr_READ_PDI, startAddress, 'X'),
    FIELD(LDBCmdHdr_READ_PDI, numberOfWords, 'd'),
};
constexpr Field kCmdReadMdmRaw[] = {
    FIELD(LDBCmdHdr_READ_MDM_RAW, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_READ_MDM_RAW, portMode, 'd'),
    FIELD(LDBCmdHdr_READ_MDM_RAW, FDID, 'u'),
    FIELD(LDBCmdHdr_READ_MDM_RAW, btuAddress, 'd'),
    FIELD(LDBCmdHdr_READ_MDM_RAW, moduleNumber, 'd'),
    FIELD(LDBCmdHdr_READ_MDM_RAW, startChannel, 'd'),
    FIELD(LDBCmdHdr_READ_MDM_RAW, numChannels, 'd'),
};
constexpr Field kCmdReadViaProm[] = {
    FIELD(LDBCmdHdr_READ_VIA_PROM_SEQ, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_READ_VIA_PROM_SEQ, portMode, 'd'),
    FIELD(LDBCmdHdr_READ_VIA_PROM_SEQ, FDID, 'u'),
    FIELD(LDBCmdHdr_READ_VIA_PROM_SEQ, promAddress, 'X'),
    FIELD(LDBCmdHdr_READ_VIA_PROM_SEQ, numOfInstructions, 'd'),
    FIELD(LDBCmdHdr_READ_VIA_PROM_SEQ, numOfReturnWords, 'd'),
};
constexpr Field kCmdReadPromContents[] = {
    FIELD(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, portMode, 'd'),
    FIELD(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, FDID, 'u'),
    FIELD(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, btuAddress, 'd'),
    FIELD(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, promAddress, 'X'),
    FIELD(LDBCmdHdr_READ_PROM_SEQ_CONTENTS, numberOfInstructions, 'd'),
};
// message is a char array, so it prints as one text line of at most the array's length, not as
// element lines.
constexpr Field kCmdCrtText[] = {
    FIELD(LDBCmdHdr_CRT_TEXT, responseInhibit, 'd'),
    FIELD(LDBCmdHdr_CRT_TEXT, displaySelect, 'd'),
    FIELD(LDBCmdHdr_CRT_TEXT, message, 's'),
};
constexpr Field kCmdMdmMasterReset[] = {
    FIELD(LDBCmdHdr_MDM_MASTER_RESET, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_MDM_MASTER_RESET, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_MASTER_RESET, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_MASTER_RESET, readBITE, 'd'),
    FIELD(LDBCmdHdr_MDM_MASTER_RESET, FDID, 'u'),
    FIELD(LDBCmdHdr_MDM_MASTER_RESET, btuAddress, 'd'),
    FIELD(LDBCmdHdr_MDM_MASTER_RESET, moduleNumber, 'd'),
};
// The member is spelled readBite in this record, unlike readBITE in its neighbours, and the label
// follows the member.
constexpr Field kCmdMdmLoadBsr[] = {
    FIELD(LDBCmdHdr_MDM_LOAD_BSR, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_MDM_LOAD_BSR, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_LOAD_BSR, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_LOAD_BSR, readBite, 'd'),
    FIELD(LDBCmdHdr_MDM_LOAD_BSR, FDID, 'u'),
    FIELD(LDBCmdHdr_MDM_LOAD_BSR, btuAddress, 'd'),
    FIELD(LDBCmdHdr_MDM_LOAD_BSR, dataWord, 'X'),
};
constexpr Field kCmdMdmBiteTest1[] = {
    FIELD(LDBCmdHdr_MDM_BT1, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_MDM_BT1, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_BT1, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_BT1, btuAddress, 'd'),
    FIELD(LDBCmdHdr_MDM_BT1, FDID, 'u'),
};
constexpr Field kCmdMdmBiteTest3[] = {
    FIELD(LDBCmdHdr_MDM_BT3, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_MDM_BT3, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_BT3, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_BT3, btuAddress, 'd'),
    FIELD(LDBCmdHdr_MDM_BT3, FDID, 'u'),
};
constexpr Field kCmdMdmReadBsr[] = {
    FIELD(LDBCmdHdr_MDM_READ_BSR, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_READ_BSR, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_READ_BSR, btuAddress, 'd'),
    FIELD(LDBCmdHdr_MDM_READ_BSR, FDID, 'u'),
};
constexpr Field kCmdMdmRecvdCmdWord[] = {
    FIELD(LDBCmdHdr_MDM_RECVD_CMD_WORD, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_RECVD_CMD_WORD, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_RECVD_CMD_WORD, FDID, 'u'),
    FIELD(LDBCmdHdr_MDM_RECVD_CMD_WORD, btuAddress, 'd'),
    FIELD(LDBCmdHdr_MDM_RECVD_CMD_WORD, dataWord, 'X'),
};
constexpr Field kCmdMdmBiteTest2[] = {
    FIELD(LDBCmdHdr_MDM_BT2, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_BT2, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_BT2, btuAddress, 'd'),
    FIELD(LDBCmdHdr_MDM_BT2, FDID, 'u'),
};
constexpr Field kCmdMdmFdBiteTest4[] = {
    FIELD(LDBCmdHdr_MDM_FD_BT4, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_FD_BT4, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_FD_BT4, FDID, 'u'),
};
constexpr Field kCmdMdmRawBiteTest4[] = {
    FIELD(LDBCmdHdr_MDM_RAW_BT4, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_MDM_RAW_BT4, portMode, 'd'),
    FIELD(LDBCmdHdr_MDM_RAW_BT4, FDID, 'u'),
    FIELD(LDBCmdHdr_MDM_RAW_BT4, btuAddress, 'd'),
    FIELD(LDBCmdHdr_MDM_RAW_BT4, moduleNumber, 'd'),
    FIELD(LDBCmdHdr_MDM_RAW_BT4, startChannel, 'd'),
    FIELD(LDBCmdHdr_MDM_RAW_BT4, numChannels, 'd'),
    FIELD(LDBCmdHdr_MDM_RAW_BT4, numOfWords, 'd'),
};
// The shorter labels are given by hand, so the text says file and track where the record says
// startFile and startTrack.
constexpr Field kCmdMmuCap1Write[] = {
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_WRITE, startFile, "file", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_WRITE, startTrack, "track", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_WRITE, startSubFile, "subFile", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_WRITE, startblock, "block", 'd'),
    FIELD(LDBCmdHdr_MMU_CAP_1_WRITE, mmuDestination, 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_WRITE, mmuWriteVerification, "writeVerify", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_WRITE, blockCount, "blockCounts", 'd'),
};
constexpr Field kCmdMmuCap1Read[] = {
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_READ, startFile, "file", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_READ, startTrack, "track", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_READ, startSubFile, "subFile", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_READ, startblock, "block", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_READ, mmuSource, "mmuDestination", 'd'),
    FIELD_AS(LDBCmdHdr_MMU_CAP_1_READ, blockCount, "blockCounts", 'd'),
};
constexpr Field kCmdTcsLoadReg[] = {
    FIELD(LDBCmdHdr_LOAD_REG, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_LOAD_REG, registerNumber, 'd'),
    FIELD(LDBCmdHdr_LOAD_REG, numberOfRegisters, 'd'),
    FIELD(LDBCmdHdr_LOAD_REG, type, 'd'),
};
constexpr Field kCmdArithmetic[] = {
    FIELD(LDBCmdHdr_ARITHMETIC, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_ARITHMETIC, registerA, 'd'),
    FIELD(LDBCmdHdr_ARITHMETIC, registerB, 'd'),
    FIELD(LDBCmdHdr_ARITHMETIC, constantFlag, 'd'),
    FIELD(LDBCmdHdr_ARITHMETIC, process, 'd'),
    FIELD(LDBCmdHdr_ARITHMETIC, resultRegister, 'd'),
    FIELD(LDBCmdHdr_ARITHMETIC, constant, 'd'),
};
constexpr Field kCmdEiuRecvdCmdWord[] = {
    FIELD(LDBCmdHdr_EIU_RECVD_CMD_WORD, FDID, 'u'),
    FIELD(LDBCmdHdr_EIU_RECVD_CMD_WORD, eiuPortNum, 'd'),
    FIELD(LDBCmdHdr_EIU_RECVD_CMD_WORD, eiuMiaAddress, 'd'),
};
constexpr Field kCmdEiuBsrRead[] = {
    FIELD(LDBCmdHdr_EIU_BSR_READ, FDID, 'u'),
    FIELD(LDBCmdHdr_EIU_BSR_READ, eiuPortNum, 'd'),
    FIELD(LDBCmdHdr_EIU_BSR_READ, eiuBtuAddress, 'd'),
};
// numberOfWords belongs to no array here: it is printed as a plain number and starts no element
// lines. The same holds for kCmdReadPcmmu and kCmdReadPdi.
constexpr Field kCmdEiuCiaRead[] = {
    FIELD(LDBCmdHdr_EIU_CIA_READ, FDID, 'u'),
    FIELD(LDBCmdHdr_EIU_CIA_READ, eiuPortNum, 'd'),
    FIELD(LDBCmdHdr_EIU_CIA_READ, eiuBtuAddress, 'd'),
    FIELD(LDBCmdHdr_EIU_CIA_READ, numberOfWords, 'd'),
};
constexpr Field kCmdEiuFdRead[] = {
    FIELD(LDBCmdHdr_EIU_READ_FD, FDID, 'u'),
    FIELD(LDBCmdHdr_EIU_READ_FD, eiuPortNum, 'd'),
};
constexpr Field kCmdEiuCommand[] = {
    FIELD(LDBCmdHdr_EIU_CMD, FDID, 'u'),          FIELD(LDBCmdHdr_EIU_CMD, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_EIU_CMD, overRide, 'd'),      FIELD(LDBCmdHdr_EIU_CMD, eiuBtuAddress, 'd'),
    FIELD(LDBCmdHdr_EIU_CMD, eiuPortNum, 'd'),    FIELD(LDBCmdHdr_EIU_CMD, eiuPortMode, 'd'),
    FIELD(LDBCmdHdr_EIU_CMD, multiPortMask, 'd'), FIELD(LDBCmdHdr_EIU_CMD, readBITE, 'd'),
    FIELD(LDBCmdHdr_EIU_CMD, commandWord, 'X'),
};
// multiPortMask is shown in hexadecimal here, while kCmdEiuCommand shows its mask in decimal; the
// conversion is chosen per row and not per member name.
constexpr Field kCmdEiuStatOverride[] = {
    FIELD(LDBCmdHdr_EIU_STATUS_OVERRIDE, FDID, 'u'),
    FIELD(LDBCmdHdr_EIU_STATUS_OVERRIDE, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_EIU_STATUS_OVERRIDE, eiuBtuAddress, 'd'),
    FIELD(LDBCmdHdr_EIU_STATUS_OVERRIDE, eiuPortNum, 'd'),
    FIELD(LDBCmdHdr_EIU_STATUS_OVERRIDE, eiuPortMode, 'd'),
    FIELD(LDBCmdHdr_EIU_STATUS_OVERRIDE, multiPortMask, 'X'),
    FIELD(LDBCmdHdr_EIU_STATUS_OVERRIDE, readBITE, 'd'),
};
constexpr Field kCmdEiuMasterReset[] = {
    FIELD(LDBCmdHdr_EIU_MASTER_RESET, FDID, 'u'),
    FIELD(LDBCmdHdr_EIU_MASTER_RESET, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_EIU_MASTER_RESET, eiuBtuAddress, 'd'),
    FIELD(LDBCmdHdr_EIU_MASTER_RESET, eiuPortNum, 'd'),
    FIELD(LDBCmdHdr_EIU_MASTER_RESET, eiuPortMode, 'd'),
    FIELD(LDBCmdHdr_EIU_MASTER_RESET, multiPortMask, 'X'),
    FIELD(LDBCmdHdr_EIU_MASTER_RESET, readBITE, 'd'),
};
constexpr Field kCmdMecReadFd[] = {
    FIELD(LDBCmdHdr_MEC_READ_FD, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_READ_FD, mecPortNum, 'd'),
};
constexpr Field kCmdMecCmdReturnWord[] = {
    FIELD(LDBCmdHdr_MEC_CMD_RETURN_WORD, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_CMD_RETURN_WORD, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_MEC_CMD_RETURN_WORD, mecPortNum, 'd'),
    FIELD(LDBCmdHdr_MEC_CMD_RETURN_WORD, mecPortMode, 'd'),
    FIELD(LDBCmdHdr_MEC_CMD_RETURN_WORD, multiPortMask, 'X'),
    FIELD(LDBCmdHdr_MEC_CMD_RETURN_WORD, readBITE, 'd'),
    FIELD(LDBCmdHdr_MEC_CMD_RETURN_WORD, dataWord, 'X'),
};
constexpr Field kCmdMecMasterReset[] = {
    FIELD(LDBCmdHdr_MEC_MASTER_RESET, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_MASTER_RESET, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_MEC_MASTER_RESET, mecPortNum, 'd'),
    FIELD(LDBCmdHdr_MEC_MASTER_RESET, mecPortMode, 'd'),
    FIELD(LDBCmdHdr_MEC_MASTER_RESET, multiPortMask, 'X'),
    FIELD(LDBCmdHdr_MEC_MASTER_RESET, readBITE, 'd'),
};
constexpr Field kCmdMecSimPicCapVolts[] = {
    FIELD(LDBCmdHdr_SIM_PIC_CAP_VOLTS, FDID, 'u'),
    FIELD(LDBCmdHdr_SIM_PIC_CAP_VOLTS, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_SIM_PIC_CAP_VOLTS, mecPortNum, 'd'),
    FIELD(LDBCmdHdr_SIM_PIC_CAP_VOLTS, mecPortMode, 'd'),
    FIELD(LDBCmdHdr_SIM_PIC_CAP_VOLTS, multiPortMask, 'X'),
    FIELD(LDBCmdHdr_SIM_PIC_CAP_VOLTS, readBITE, 'd'),
};
constexpr Field kCmdMecSetCmd[] = {
    FIELD(LDBCmdHdr_MEC_SET_COMMAND, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_SET_COMMAND, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_MEC_SET_COMMAND, mecPortNum, 'd'),
    FIELD(LDBCmdHdr_MEC_SET_COMMAND, mecPortMode, 'd'),
    FIELD(LDBCmdHdr_MEC_SET_COMMAND, multiPortMask, 'X'),
    FIELD(LDBCmdHdr_MEC_SET_COMMAND, readBITE, 'd'),
    FIELD(LDBCmdHdr_MEC_SET_COMMAND, dataWord, 'X'),
};
// The two FDID members and their two data words are separate members, not an array, so both pairs
// are printed on every message, with the data words last.
constexpr Field kCmdMecIssueCmd[] = {
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, FDID_fire2, 'u'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, FDID_fire3, 'u'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, inhibitResponse, 'd'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, mecCriticalIssue, 'd'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, mecPortNum, 'd'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, mecPortMode, 'd'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, multiPortMask, 'X'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, readBITE, 'd'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, override, 'd'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, dataWord_fire2, 'X'),
    FIELD(LDBCmdHdr_MEC_ISSUE_COMMAND, dataWord_fire3, 'X'),
};
constexpr Field kCmdMecReadCapVolts[] = {
    FIELD(LDBCmdHdr_MEC_READ_CAP_VOLTS, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_READ_CAP_VOLTS, mecPortNum, 'd'),
};
constexpr Field kCmdMecReadFlightBite[] = {
    FIELD(LDBCmdHdr_MEC_READ_FLIGHT_BITE, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_READ_FLIGHT_BITE, mecPortNum, 'd'),
};
// Both identifiers are plain members and are always shown; there is no count to say whether the
// second is in use.
constexpr Field kCmdMecReadPreflightBite[] = {
    FIELD(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE, FDID2, 'u'),
    FIELD(LDBCmdHdr_MEC_READ_PREFLIGHT_BITE, mecPortNum, 'd'),
};
constexpr Field kCmdMecReadPic[] = {
    FIELD(LDBCmdHdr_MEC_READ_PIC, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_READ_PIC, mecPortNum, 'd'),
};
constexpr Field kCmdMecReadCmdWord[] = {
    FIELD(LDBCmdHdr_MEC_READ_CMD_WORD, FDID, 'u'),
    FIELD(LDBCmdHdr_MEC_READ_CMD_WORD, mecPortNum, 'd'),
};
constexpr Field kCmdSrbLock[] = {
    FIELD(LDBCmdHdr_SRB_LOCK, gpcPortNum, 'd'),   FIELD(LDBCmdHdr_SRB_LOCK, portMode, 'd'),
    FIELD(LDBCmdHdr_SRB_LOCK, FDID, 'u'),         FIELD(LDBCmdHdr_SRB_LOCK, btuAddress, 'd'),
    FIELD(LDBCmdHdr_SRB_LOCK, moduleNumber, 'd'), FIELD(LDBCmdHdr_SRB_LOCK, dataWord, 'X'),
};
constexpr Field kCmdSrbUnlock[] = {
    FIELD(LDBCmdHdr_SRB_UNLOCK, gpcPortNum, 'd'),
    FIELD(LDBCmdHdr_SRB_UNLOCK, portMode, 'd'),
    FIELD(LDBCmdHdr_SRB_UNLOCK, FDID, 'u'),
    FIELD(LDBCmdHdr_SRB_UNLOCK, btuAddress, 'd'),
    FIELD(LDBCmdHdr_SRB_UNLOCK, moduleNumber, 'd'),
    FIELD(LDBCmdHdr_SRB_UNLOCK, pulseDelayTime, 'd'),
    FIELD(LDBCmdHdr_SRB_UNLOCK, dataWord, 'X'),
};
constexpr Field kCmdSacsEP[] = {
    FIELD(LDBCmdHdr_SACS_EP, epID, 'd'),
};
constexpr Field kCmdSwitchOver[] = {
    FIELD(LDBCmdHdr_SWITCH_OVER, opCode, 'd'),
};
constexpr Field kCmdSwitchMode[] = {
    FIELD(LDBCmdHdr_SWITCH_MODE, ldbMode, 'd'),
};
constexpr Field kCmdSwitchBus[] = {
    FIELD(LDBCmdHdr_SWITCH_BUS, busSelect, 'd'),
};
constexpr Field kCmdSwitchRole[] = {
    FIELD(LDBCmdHdr_SWITCH_ROLE, ldbRole, 'd'),
};
constexpr Field kCmdFdatUpdate[] = {
    FIELD(LDBCmdHdr_FDAT_UPDATE, FDID, 'u'),
    FIELD(LDBCmdHdr_FDAT_UPDATE, value, 'X'),
};
// The count itself is shown in hexadecimal, so 16 parameters read 0X10, while the indexes of the
// parms lines stay decimal: parms[10] is the eleventh element.
constexpr Field kCmdCallECP[] = {
    FIELD(LDBCmdHdr_CALL_ECP, ecpNumber, 'u'),
    FIELD(LDBCmdHdr_CALL_ECP, numberOfParms, 'X'),
    ELEMENTS(LDBCmdHdr_CALL_ECP, parms, numberOfParms, 'X'),
};
constexpr Field kCmdCancelECP[] = {
    FIELD(LDBCmdHdr_CANCEL_ECP, ecpNumber, 'u'),
    FIELD(LDBCmdHdr_CANCEL_ECP, dontSendToGPC, 'u'),
};

// ---------------------------------------------------------------------------
// LDB responses.

constexpr Field kRspTcsCallError[] = {
    FIELD(LDBRspHdr_TCS_CALL_ERROR, errorCode, 'd'),
    FIELD(LDBRspHdr_TCS_CALL_ERROR, biteWord, 'X'),
};
// Lower-case 'x' prints bare digits, so a biteWord of 0x2A reads 2a here, whereas kRspTcsCallError
// shows 0X2A for the same value.
constexpr Field kRspDioCallError[] = {
    FIELD(LDBRspHdr_DIO_CALL_ERROR, errorCode, 'd'),
    FIELD(LDBRspHdr_DIO_CALL_ERROR, biteWord, 'x'),
};
constexpr Field kRspSrbMultiError[] = {
    FIELD(LDBRspHdr_SRB_MULTI_ERROR, errorCode, 'd'),
};
constexpr Field kRspMmuCallError[] = {
    FIELD(LDBRspHdr_MMU_CALL_ERROR, accessType, 'd'),
    FIELD(LDBRspHdr_MMU_CALL_ERROR, mmu1error, 'd'),
    FIELD(LDBRspHdr_MMU_CALL_ERROR, mmu2error, 'd'),
    FIELD(LDBRspHdr_MMU_CALL_ERROR, errorCode, 'd'),
};
// The longest row mixes the kinds of cell: integers, two text fields, floats, and the three value
// lines of convRespWord at the end. The order of the entries is the order of the text, which need
// not be the order of the members in the record.
constexpr Field kRspStatusFd[] = {
    FIELD(LDBRspHdr_STATUS_FD, FDID, 'u'),
    FIELD(LDBRspHdr_STATUS_FD, type, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, subType, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, length, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, startBit, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, shiftCount, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, busSelect, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, BTU_Class, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, GPC_Port1Primary, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, GPC_Port2, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, GPC_Port3, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, GPC_Port4, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, GPC_Port1Secondary, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, EIU_Number, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, mode, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, PCM_PDI_BTU_address1, 'X'),
    FIELD(LDBRspHdr_STATUS_FD, PCM_PDI_BTU_address2, 'X'),
    FIELD(LDBRspHdr_STATUS_FD, opcode, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, moduleAddress1, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, moduleAddress2, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, channelAddress1, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, channelAddress2, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, wordCount, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, serialIOWordNum, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, mask, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, set1, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, set2, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, word1, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, word2, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, GPC_CriticalCommandInd, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, muliPortInd, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, FD, 's'),
    FIELD(LDBRspHdr_STATUS_FD, nomenclature, 's'),
    FIELD_AS(LDBRspHdr_STATUS_FD, activateInhibitFD, "acitvateInhibitFD", 'd'),
    FIELD(LDBRspHdr_STATUS_FD, lowCounts, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, highCounts, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, lowLimit, 'f'),
    FIELD(LDBRspHdr_STATUS_FD, highLimit, 'f'),
    FIELD(LDBRspHdr_STATUS_FD, A0ScalingFactor, 'f'),
    FIELD(LDBRspHdr_STATUS_FD, A1ScalingFactor, 'f'),
    FIELD(LDBRspHdr_STATUS_FD, A2ScalingFactor, 'f'),
    FIELD(LDBRspHdr_STATUS_FD, A3ScalingFactor, 'f'),
    FIELD(LDBRspHdr_STATUS_FD, A4ScalingFactor, 'f'),
    FIELD(LDBRspHdr_STATUS_FD, A5ScalingFactor, 'f'),
    FIELD(LDBRspHdr_STATUS_FD, numRespWords, 'd'),
    FIELD(LDBRspHdr_STATUS_FD, rawRespWord, 'X'),
    VALUE_LINES(LDBRspHdr_STATUS_FD, convRespWord),
};
constexpr Field kRspMdmRawBiteTest4[] = {
    FIELD(LDBRspHdr_MDM_RAW_BT4, numRespWords, 'd'),
    ELEMENTS(LDBRspHdr_MDM_RAW_BT4, biteResponse, numRespWords, 'X'),
};
// Shared by five response types in kTypeRows: raw, PCMMU, PDI, PROM and via-PROM reads. A change
// here alters the text of all five.
constexpr Field kRspMdmReadGeneric[] = {
    FIELD(LDBRspHdr_MDM_READ_GENERIC, numRespWords, 'd'),
    ELEMENTS(LDBRspHdr_MDM_READ_GENERIC, rawRespWords, numRespWords, 'X'),
};
constexpr Field kRspArithmetic[] = {
    FIELD(LDBRspHdr_LDB_ARITHMETIC, result, 'X'),
};
// wordCount is printed as received and also limits the dataWords lines; responseType is only shown
// and does not change how the words are printed.
constexpr Field kRspGMemRead[] = {
    FIELD(LDBRspHdr_G_MEM_READ, responseType, 'd'),
    FIELD(LDBRspHdr_G_MEM_READ, wordCount, 'd'),
    ELEMENTS(LDBRspHdr_G_MEM_READ, dataWords, wordCount, 'X'),
};
constexpr Field kRspLoadTcsRegs[] = {
    FIELD(LDBRspHdr_TCS_LOAD_REGISTERS, numRspWords, 'd'),
    ELEMENTS(LDBRspHdr_TCS_LOAD_REGISTERS, registerContents, numRspWords, 'X'),
};
// Prints four lines: the raw word, then dataType, data.floatValue and data.uint32Value. The name
// convRespWord itself does not appear in the text.
constexpr Field kRspReadMdmFd[] = {
    FIELD(LDBRspHdr_READ_MDM_FD, rawRespWord, 'X'),
    VALUE_LINES(LDBRspHdr_READ_MDM_FD, convRespWord),
};
constexpr Field kRspCrtText[] = {
    FIELD(LDBRspHdr_CRT_TEXT, message, 's'),
};
constexpr Field kRspMdmReadBsr[] = {
    FIELD(LDBRspHdr_MDM_READ_BSR, respWord, 'X'),
};
constexpr Field kRspMdmRecvdCmdWord[] = {
    FIELD(LDBRspHdr_MDM_RECVD_CMD_WORD, respWord, 'X'),
};
// The label drops the final s of the member's name, but the element lines still take their count
// from numRespWords.
constexpr Field kRspMdmBiteTest2[] = {
    FIELD_AS(LDBRspHdr_MDM_BT2, numRespWords, "numRespWord", 'd'),
    ELEMENTS(LDBRspHdr_MDM_BT2, biteRespWords, numRespWords, 'X'),
};
// The raw words are two single members, so both are printed even when numRspWords is 0 or 1, and
// the value lines appear whatever numConvRspValue says.
constexpr Field kRspMdmFdBiteTest4[] = {
    FIELD(LDBRspHdr_MDM_FD_BT4, numRspWords, 'd'),
    FIELD(LDBRspHdr_MDM_FD_BT4, rawRespWord1, 'X'),
    FIELD(LDBRspHdr_MDM_FD_BT4, rawRespWord2, 'X'),
    FIELD(LDBRspHdr_MDM_FD_BT4, numConvRspValue, 'd'),
    VALUE_LINES(LDBRspHdr_MDM_FD_BT4, convBiteResp),
};
// Serves both the returned command word and the BSR read response of the EIU, which use the same
// record.
constexpr Field kRspEiuRecvdCmdWordReadBsr[] = {
    FIELD(LDBRspHdr_EIU_RECVD_CMD_WORD_READ_BSR, respWord, 'X'),
};
constexpr Field kRspEiuReadFd[] = {
    FIELD(LDBRspHdr_READ_EIU_FD, rawRespWord, 'X'),
    VALUE_LINES(LDBRspHdr_READ_EIU_FD, convRespWord),
};
constexpr Field kRspEiuReadSio[] = {
    FIELD(LDBRspHdr_EIU_READ_SIO, numRespWords, 'd'),
    ELEMENTS(LDBRspHdr_EIU_READ_SIO, rawRespWords, numRespWords, 'X'),
};
constexpr Field kRspMecReadFd[] = {
    FIELD(LDBRspHdr_MEC_READ_FD, rawRespWord, 'X'),
    VALUE_LINES(LDBRspHdr_MEC_READ_FD, convRespWord),
};
// Shared by five MEC responses: command word send, master reset, capacitor volt simulation, set
// and issue. Split the row before adding a field that only one of them should show.
constexpr Field kRspMecCmd[] = {
    FIELD(LDBRspHdr_MEC_CMD, numRespWords, 'd'),
    ELEMENTS(LDBRspHdr_MEC_CMD, rawRespWords, numRespWords, 'X'),
};
constexpr Field kRspMecReadCapVolts[] = {
    FIELD(LDBRspHdr_MEC_READ_CAP_VOLTS, numRawRspWords, 'd'),
    ELEMENTS(LDBRspHdr_MEC_READ_CAP_VOLTS, rawRspWords, numRawRspWords, 'X'),
};
constexpr Field kRspMecFlightBite[] = {
    FIELD(LDBRspHdr_MEC_FLIGHT_BITE, rspWord, 'X'),
};
// Of the two counts only numRawRspWords controls element lines. convDiscreteRsp is a single value
// and is printed even when numConvRspValue is 0.
constexpr Field kRspMecReadPreflightBite[] = {
    FIELD(LDBRspHdr_MEC_PREFLIGHT_BITE, numRawRspWords, 'd'),
    FIELD(LDBRspHdr_MEC_PREFLIGHT_BITE, numConvRspValue, 'd'),
    ELEMENTS(LDBRspHdr_MEC_PREFLIGHT_BITE, rawRspWords, numRawRspWords, 'X'),
    FIELD(LDBRspHdr_MEC_PREFLIGHT_BITE, convDiscreteRsp, 'X'),
};
constexpr Field kRspMecReadPic[] = {
    FIELD(LDBRspHdr_MEC_READ_PIC, rawRspWord1, 'X'),
    FIELD(LDBRspHdr_MEC_READ_PIC, rawRspWord2, 'X'),
};
constexpr Field kRspMecReadCmdWord[] = {
    FIELD(LDBRspHdr_MEC_READ_COMMAND_WORD, rawRspWord, 'X'),
};
constexpr Field kRspEcpCancel[] = {
    FIELD(LDBRspHdr_ECP_CANCEL, ecpNumber, 'u'),
};

#undef FIELD
#undef FIELD_AS
#undef ELEMENTS
#undef ELEMENTS_AS
#undef ALTERNATING
#undef VALUE_LINES

// Pairs a message type with its row. Several types may name the same row, and the order of the
// entries does not matter because kRows places each one by its type.
struct TypeRow {
    QRXIF_MSG_TYPE type;
    // A view that owns nothing. The rows are constants at namespace scope, so they outlive every
    // use of it.
    std::span<const Field> row;
};

// The LDB types that carry a record; the others show "NO BODY".
constexpr TypeRow kTypeRows[] = {
    {QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ, kCmdActivateDataAcq},
    {QRXIF_LDB_CMD_AI_GLOBAL_CMD_ISSUANCE, kCmdAiGlobalCmdIssuance},
    {QRXIF_LDB_CMD_STATUS_FD, kCmdStatusFd},
    {QRXIF_LDB_CMD_AI_FD_CMD, kCmdAiFdCmd},
    {QRXIF_LDB_CMD_ISSUE_MDM, kCmdIssueMdm},
    {QRXIF_LDB_CMD_MDM_ISSUE_SERIAL, kCmdIssueMdmSio},
    {QRXIF_LDB_CMD_ISSUE_VIA_PROM_SEQ, kCmdIssueViaPromSeq},
    {QRXIF_LDB_CMD_SET_MDM, kCmdSetMdm},
    {QRXIF_LDB_CMD_MDM_SET_MULTIPLE, kCmdSetMdmMultiple},
    {QRXIF_LDB_CMD_APPLY_MDM, kCmdApplyMdm},
    {QRXIF_LDB_CMD_MDM_APPLY_MULTIPLE, kCmdApplyMdmMultiple},
    {QRXIF_LDB_CMD_G_MEM_WRITE, kCmdGMemWrite},
    {QRXIF_LDB_CMD_EQ_DEU, kCmdDeue},
    {QRXIF_LDB_CMD_LDB_CONTROL, kCmdLdbControl},
    {QRXIF_LDB_CMD_G_MEM_READ, kCmdGMemRead},
    {QRXIF_LDB_CMD_PAYLOAD_DATA_XFER, kCmdPayloadData},
    {QRXIF_LDB_CMD_READ_MDM_FD, kCmdReadMdmFd},
    {QRXIF_LDB_CMD_PCMMU_READ, kCmdReadPcmmu},
    {QRXIF_LDB_CMD_PDI_READ, kCmdReadPdi},
    {QRXIF_LDB_CMD_MDM_READ_RAW, kCmdReadMdmRaw},
    {QRXIF_LDB_CMD_READ_VIA_PROM_SEQ, kCmdReadViaProm},
    {QRXIF_LDB_CMD_READ_PROM_SEQ_CONTENTS, kCmdReadPromContents},
    {QRXIF_LDB_CMD_CRT_TEXT, kCmdCrtText},
    {QRXIF_LDB_CMD_MDM_MASTER_RESET, kCmdMdmMasterReset},
    {QRXIF_LDB_CMD_MDM_LOAD_BSR, kCmdMdmLoadBsr},
    {QRXIF_LDB_CMD_MDM_BT1, kCmdMdmBiteTest1},
    {QRXIF_LDB_CMD_MDM_BT3, kCmdMdmBiteTest3},
    {QRXIF_LDB_CMD_MDM_READ_BSR, kCmdMdmReadBsr},
    {QRXIF_LDB_CMD_MDM_RECVD_CMD_WORD, kCmdMdmRecvdCmdWord},
    {QRXIF_LDB_CMD_MDM_BT2, kCmdMdmBiteTest2},
    {QRXIF_LDB_CMD_MDM_FD_BT4, kCmdMdmFdBiteTest4},
    {QRXIF_LDB_CMD_MDM_RAW_BT4, kCmdMdmRawBiteTest4},
    {QRXIF_LDB_CMD_MMU_CAP_1_WRITE, kCmdMmuCap1Write},
    {QRXIF_LDB_CMD_MMU_CAP_1_READ, kCmdMmuCap1Read},
    {QRXIF_LDB_CMD_LOAD_REG, kCmdTcsLoadReg},
    {QRXIF_LDB_CMD_ARITHMETIC, kCmdArithmetic},
    {QRXIF_LDB_CMD_EIU_RECVD_CMD_WORD, kCmdEiuRecvdCmdWord},
    {QRXIF_LDB_CMD_EIU_BSR_READ, kCmdEiuBsrRead},
    {QRXIF_LDB_CMD_EIU_CIA_READ, kCmdEiuCiaRead},
    {QRXIF_LDB_CMD_EIU_READ_FD, kCmdEiuFdRead},
    {QRXIF_LDB_CMD_EIU_COMMAND, kCmdEiuCommand},
    {QRXIF_LDB_CMD_EIU_STATUS_OVERRIDE, kCmdEiuStatOverride},
    {QRXIF_LDB_CMD_EIU_MASTER_RESET, kCmdEiuMasterReset},
    {QRXIF_LDB_CMD_MEC_READ_FD, kCmdMecReadFd},
    {QRXIF_LDB_CMD_MEC_RETURN_WORD_SEND, kCmdMecCmdReturnWord},
    {QRXIF_LDB_CMD_MEC_MASTER_RESET, kCmdMecMasterReset},
    {QRXIF_LDB_CMD_MEC_SIM_PIC_CAP_VOLT, kCmdMecSimPicCapVolts},
    {QRXIF_LDB_CMD_MEC_SET_FD, kCmdMecSetCmd},
    {QRXIF_LDB_CMD_MEC_ISSUE_FD, kCmdMecIssueCmd},
    {QRXIF_LDB_CMD_MEC_READ_CAP_VOLTS, kCmdMecReadCapVolts},
    {QRXIF_LDB_CMD_MEC_FLIGHT_BITE, kCmdMecReadFlightBite},
    {QRXIF_LDB_CMD_MEC_PREFLIGHT_BITE, kCmdMecReadPreflightBite},
    {QRXIF_LDB_CMD_MEC_READ_PIC, kCmdMecReadPic},
    {QRXIF_LDB_CMD_MEC_RETURN_WORD_READ, kCmdMecReadCmdWord},
    {QRXIF_LDB_CMD_SRB_LOCK, kCmdSrbLock},
    {QRXIF_LDB_CMD_SRB_UNLOCK, kCmdSrbUnlock},
    {QRXIF_LDB_CMD_SACS_EP, kCmdSacsEP},
    {QRXIF_CS_SWITCH_OVER_CMD, kCmdSwitchOver},
    {QRXIF_LDB_SWITCH_MODE_CMD, kCmdSwitchMode},
    {QRXIF_LDB_SWITCH_BUS_CMD, kCmdSwitchBus},
    {QRXIF_LDB_SWITCH_ROLE_CMD, kCmdSwitchRole},
    {QRXIF_LDB_FDAT_UPDATE, kCmdFdatUpdate},
    {QRXIF_LDB_CMD_CALL_ECP, kCmdCallECP},
    {QRXIF_LDB_CMD_CANCEL_ECP, kCmdCancelECP},
    {QRXIF_LDB_TCS_ERROR_RSP, kRspTcsCallError},
    {QRXIF_LDB_DIO_ERROR_RSP, kRspDioCallError},
    {QRXIF_LDB_SRB_MULTI_ERROR_RSP, kRspSrbMultiError},
    {QRXIF_LDB_MMU_ERROR_RSP, kRspMmuCallError},
    {QRXIF_LDB_STATUS_LDB_FD_RSP, kRspStatusFd},
    {QRXIF_LDB_MDM_RAW_BITE_TEST_4_RSP, kRspMdmRawBiteTest4},
    {QRXIF_LDB_MDM_READ_RAW_RSP, kRspMdmReadGeneric},
    {QRXIF_LDB_PCMMU_READ_RSP, kRspMdmReadGeneric},
    {QRXIF_LDB_PDI_READ_RSP, kRspMdmReadGeneric},
    {QRXIF_LDB_MDM_READ_PROM_RSP, kRspMdmReadGeneric},
    {QRXIF_LDB_MDM_READ_VIA_PROM_SEQ_RSP, kRspMdmReadGeneric},
    {QRXIF_LDB_ARITHMETIC_RSP, kRspArithmetic},
    {QRXIF_LDB_GMEM_READ_RSP, kRspGMemRead},
    {QRXIF_LDB_LOAD_TCS_REG_RSP, kRspLoadTcsRegs},
    {QRXIF_LDB_MDM_READ_FD_RSP, kRspReadMdmFd},
    {QRXIF_LDB_RSP_CRT_TEXT, kRspCrtText},
    {QRXIF_LDB_MDM_READ_BSR_RSP, kRspMdmReadBsr},
    {QRXIF_LDB_MDM_RETURN_CMD_WORD_RSP, kRspMdmRecvdCmdWord},
    {QRXIF_LDB_MDM_BITE_TEST_2_RSP, kRspMdmBiteTest2},
    {QRXIF_LDB_RSP_MDM_FD_BT4, kRspMdmFdBiteTest4},
    {QRXIF_LDB_EIU_RETURN_CMD_WORD_RSP, kRspEiuRecvdCmdWordReadBsr},
    {QRXIF_LDB_EIU_READ_BSR_RSP, kRspEiuRecvdCmdWordReadBsr},
    {QRXIF_LDB_EIU_READ_STATUS_BUF_RSP, kRspEiuReadFd},
    {QRXIF_LDB_EIU_READ_SERIAL_IO_RSP, kRspEiuReadSio},
    {QRXIF_LDB_MEC_READ_FD_RSP, kRspMecReadFd},
    {QRXIF_LDB_MEC_COMMAND_WORD_SEND_RSP, kRspMecCmd},
    {QRXIF_LDB_MEC_MASTER_RESET_RSP, kRspMecCmd},
    {QRXIF_LDB_MEC_SIM_PIC_CAP_VOLT_RSP, kRspMecCmd},
    {QRXIF_LDB_MEC_SET_FD_RSP, kRspMecCmd},
    {QRXIF_LDB_MEC_ISSUE_FD_RSP, kRspMecCmd},
    {QRXIF_LDB_MEC_READ_CAP_VOLT_RSP, kRspMecReadCapVolts},
    {QRXIF_LDB_MEC_FLIGHT_BITE_RSP, kRspMecFlightBite},
    {QRXIF_LDB_MEC_PREFLIGHT_BITE_RSP, kRspMecReadPreflightBite},
    {QRXIF_LDB_MEC_READ_PIC_RSP, kRspMecReadPic},
    {QRXIF_LDB_MEC_COMMAND_WORD_READ_RSP, kRspMecReadCmdWord},
    {QRXIF_LDB_CANCEL_ECP_RSP, kRspEcpCancel},
};

// The lowest and highest types with a slot in kRows. A type added outside this range needs the
// matching bound moved, and a caller of RenderLdb may only pass types from the first to the last.
constexpr int kFirstLdb = QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ;
constexpr int kLastLdb = QRXIF_LDB_CANCEL_ECP_RSP;

// Spreads the list into a table indexed by type minus kFirstLdb, so finding a row takes one step
// and no search. With the range 14 to 140 there are 127 slots, and type 20 lands in slot 6. It is
// built during compilation, so an entry whose type falls outside the range stops the build.
constexpr auto kRows = [] {
    // The braces make every slot an empty span, which is how RenderLdb recognises a type that has
    // no row.
    std::array<std::span<const Field>, kLastLdb - kFirstLdb + 1> rows{};
    // If a type were listed twice, the later entry would silently replace the earlier one, so each
    // type should appear once in kTypeRows.
    for (const TypeRow& t : kTypeRows) rows[t.type - kFirstLdb] = t.row;
    return rows;
}();

// The distance between two elements of a counted array. Only the integer and float cells have a
// meaningful size here: text fields print whole, and DWEK_DATA_T values are handled before any
// stepping.
constexpr int CellSize(Cell c) { return c == Cell::U16 || c == Cell::S16 ? 2 : 4; }

// The value of an integer cell widened to 32 bits: u16 with zero bits, s16
// with its sign.
uint32_t Widened(const unsigned char* p, Cell cell) {
    // Bytes are copied into locals instead of being read through a cast pointer, because p points
    // into raw message bytes and carries no promise of alignment.
    uint16_t u16;
    int16_t s16;
    uint32_t u32;
    switch (cell) {
        // The two bytes are taken in the machine's own order, with no swapping, so a message must
        // already be in host order when it is rendered. This goes for every value read here.
        case Cell::U16: std::memcpy(&u16, p, 2); return u16;
        // Going through int32_t repeats the sign bit: 0xFFFE is -2 and becomes 0xFFFFFFFE. It
        // prints as -2 with 'd' and as 0XFFFFFFFE with 'X'.
        case Cell::S16: std::memcpy(&s16, p, 2); return static_cast<uint32_t>(int32_t{s16});
        // Only U32 arrives here. Line does not call this for 'f' or 's', Checked keeps those
        // conversions tied to float and text cells, and RenderLdb takes out the Dwek cells first.
        default: std::memcpy(&u32, p, 4); return u32;
    }
}

// One field or element line; index -1 for a field line.
void Line(TextWriter& out, const Field& f, int index, const unsigned char* p) {
    // The label goes through %s and not in as the format, so a percent sign in a label would print
    // as itself.
    out.Print("\t%s", f.label);
    // Gives FDID[0] for the first element; a field line passes -1 and keeps the bare label.
    if (index >= 0) out.Print("[%d]", index);
    out.Print(": ");
    // Text and float cells skip the integer read. A char field may be shorter than the four bytes
    // the default case of Widened copies, so reading it there could run past the field.
    const uint32_t v = f.conv == 'f' || f.conv == 's' ? 0 : Widened(p, f.cell);
    float fv;
    switch (f.conv) {
        // The cast lets a widened S16 print with its minus sign. A U16 stays positive, so 65535
        // prints as 65535, but a U32 of 0x80000000 or more prints as a negative number.
        case 'd': out.Print("%d", static_cast<int32_t>(v)); break;
        case 'u': out.Print("%u", v); break;
        // The # adds the prefix 0X to nonzero values only: 31 prints as 0X1F and zero as plain 0.
        case 'X': out.Print("%#X", v); break;
        case 'x': out.Print("%x", v); break;
        case 'f':
            // Copies the float's bits as they are; converting the integer value instead would give
            // a different number.
            std::memcpy(&fv, p, sizeof fv);
            out.Print("%f", static_cast<double>(fv));
            break;
        // The width goes along because a full field has no zero byte to end it.
        case 's': out.Chars(reinterpret_cast<const char*>(p), f.width); break;
    }
    out.Print("\n");
}

}  // namespace

// Appends the text of one message's body to out. The type must lie from kFirstLdb to kLastLdb,
// because it is turned into an index without a check here; the caller has to sort out other
// messages first. Output is added to whatever the writer already holds, and nothing in msg is
// changed.
void RenderLdb(const QRXIF_Msg& msg, TextWriter& out) {
    const std::span<const Field> row = kRows[msg.header.type - kFirstLdb];
    // A type within the range but without an entry in kTypeRows ends here with a single line, and
    // its body is not read.
    if (row.empty()) {
        out.Print("\tNO BODY\n");
        return;
    }
    // Commands and responses both start at the body's first byte.
    const unsigned char* record = reinterpret_cast<const unsigned char*>(&msg.body);
    // The step is not always one: an alternating pair moves i forward once more inside the loop.
    for (size_t i = 0; i < row.size(); ++i) {
        const Field& f = row[i];
        // Tested before count_at, because value lines also have count_at -1 and would otherwise
        // reach Line with conversion 0, which prints a label and no value.
        if (f.cell == Cell::Dwek) {
            DWEK_DATA_T value;
            char cdtstr[DWEK_DATA_TEXT_SIZE];
            // The value is copied to a local first, since DecodeDWEK_DATA_T needs a properly
            // aligned object and the body is addressed here as plain bytes.
            std::memcpy(&value, record + f.offset, sizeof value);
            // The finished text already contains its tabs and line ends, so it is passed through
            // %s unchanged. The returned pointer is cdtstr, which lives until the end of this
            // block.
            out.Print("%s", DecodeDWEK_DATA_T(&value, cdtstr));
        } else if (f.count_at < 0) {
            // For text fields the offset leads to the first character, and for numbers to the
            // first byte.
            Line(out, f, -1, record + f.offset);
        } else {
            uint16_t count;
            // Read from the message itself, so it may be any value from 0 to 65535; the loop below
            // must not trust it alone.
            std::memcpy(&count, record + f.count_at, sizeof count);
            // Takes the next entry as the partner and moves i past it, so the outer loop does not
            // print that array a second time. f still refers to the first entry, because it was
            // bound before the step.
            const Field* partner = f.alternates ? &row[++i] : nullptr;
            // A pair stops at the shorter of its two arrays, so one index stays valid for both.
            const int capacity = partner ? std::min(f.width, partner->width) : f.width;
            // Both limits apply: a count of 5 on an array of 3 prints elements 0 to 2, and a count
            // of 0 prints nothing for the array or its partner.
            for (int e = 0; e < count && e < capacity; ++e) {
                // Elements lie next to each other, so element 3 of a 16-bit array is 6 bytes past
                // the array's offset.
                Line(out, f, e, record + f.offset + e * CellSize(f.cell));
                // The partner steps by its own cell size. In kCmdApplyMdmMultiple, dataWord is a
                // float array, so its element 3 lies 12 bytes in, whatever the width of FDID.
                if (partner)
                    Line(out, *partner, e, record + partner->offset + e * CellSize(partner->cell));
            }
        }
    }
}

}  // namespace tamsel::qrxif
