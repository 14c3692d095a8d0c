// Text rendering of the LDB commands and responses, byte for byte.
#include <algorithm>
#include <cstddef>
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

// The text after the header line.
std::string Body(const QRXIF_Msg& m) {
    // The header line is cut off so that the cases can list field lines alone. Text without a line
    // feed would come back whole, because npos + 1 is 0.
    const std::string text = Render(m);
    return text.substr(text.find('\n') + 1);
}

// Each case gives a label, a type, a function that fills the body and the complete expected field
// lines. Fields that the function leaves alone are expected to print as zero, so the cases rely on
// NewMsg returning a zeroed body. Labels, order, number base and case of the digits are all part
// of the comparison.
const RenderCase kCases[] = {
    {"numberOfParms in hexadecimal", QRXIF_LDB_CMD_CALL_ECP,
     [](QRXIF_Msg& m) {
         // All 82 parms are filled but numberOfParms is 10, so the lines must end with parms[9] =
         // 0XA9. The count itself prints as 0XA.
         LDBCmdHdr_CALL_ECP& r = m.body.ldb.callECP;
         r.ecpNumber = 65535;
         r.numberOfParms = 10;
         for (int i = 0; i < 82; ++i) r.parms[i] = 0xA0 + i;
     },
     "\tecpNumber: 65535\n\tnumberOfParms: 0XA\n\tparms[0]: 0XA0\n\tparms[1]: 0XA1\n"
     "\tparms[2]: 0XA2\n\tparms[3]: 0XA3\n\tparms[4]: 0XA4\n\tparms[5]: 0XA5\n\tparms[6]: 0XA6\n"
     "\tparms[7]: 0XA7\n\tparms[8]: 0XA8\n\tparms[9]: 0XA9\n"},
    {"no parms", QRXIF_LDB_CMD_CALL_ECP, [](QRXIF_Msg& m) { m.body.ldb.callECP.ecpNumber = 4; },
     "\tecpNumber: 4\n\tnumberOfParms: 0\n"},
    {"MMU read: short labels first, its source as mmuDestination", QRXIF_LDB_CMD_MMU_CAP_1_READ,
     [](QRXIF_Msg& m) {
         // all and spare get values of their own, 99 and 77, to show that neither is printed.
         // mmuSource appears under the label mmuDestination.
         LDBCmdHdr_MMU_CAP_1_READ& r = m.body.ldb.mmuCap1Read;
         r.mmuSource = 1, r.all = 99, r.startFile = 2, r.startTrack = 3, r.startSubFile = 4,
         r.startblock = 5, r.blockCount = 6, r.spare = 77;
     },
     "\tfile: 2\n\ttrack: 3\n\tsubFile: 4\n\tblock: 5\n\tmmuDestination: 1\n\tblockCounts: 6\n"},
    {"MMU write", QRXIF_LDB_CMD_MMU_CAP_1_WRITE,
     [](QRXIF_Msg& m) {
         // The same labels as for the read, with writeVerify placed before blockCounts. The file
         // name is filled in to show that it gets no line.
         LDBCmdHdr_MMU_CAP_1_WRITE& r = m.body.ldb.mmuCap1Write;
         r.mmuDestination = 1, r.startFile = 2, r.startTrack = 3, r.startSubFile = 4,
         r.startblock = 5, r.blockCount = 6, r.mmuWriteVerification = 7;
         std::strcpy(r.loadFileName, "not shown");
     },
     "\tfile: 2\n\ttrack: 3\n\tsubFile: 4\n\tblock: 5\n\tmmuDestination: 1\n\twriteVerify: 7\n"
     "\tblockCounts: 6\n"},
    {"multiPortMask decimal for the EIU command", QRXIF_LDB_CMD_EIU_COMMAND,
     [](QRXIF_Msg& m) {
         // The all-ones FDID must print as 4294967295 and not as -1. This command prints its mask
         // in decimal while commandWord is in hexadecimal.
         LDBCmdHdr_EIU_CMD& r = m.body.ldb.eiuCommand;
         r.FDID = 0xFFFFFFFF, r.inhibitResponse = 1, r.overRide = 2, r.eiuBtuAddress = 3,
         r.eiuPortNum = 4, r.eiuPortMode = 5, r.multiPortMask = 255, r.readBITE = 6,
         r.commandWord = 0xBEEF;
     },
     "\tFDID: 4294967295\n\tinhibitResponse: 1\n\toverRide: 2\n\teiuBtuAddress: 3\n"
     "\teiuPortNum: 4\n\teiuPortMode: 5\n\tmultiPortMask: 255\n\treadBITE: 6\n"
     "\tcommandWord: 0XBEEF\n"},
    {"multiPortMask hexadecimal for the status override", QRXIF_LDB_CMD_EIU_STATUS_OVERRIDE,
     [](QRXIF_Msg& m) { m.body.ldb.eiuStatOverride.multiPortMask = 255; },
     "\tFDID: 0\n\tinhibitResponse: 0\n\teiuBtuAddress: 0\n\teiuPortNum: 0\n\teiuPortMode: 0\n"
     "\tmultiPortMask: 0XFF\n\treadBITE: 0\n"},
    {"MEC issue", QRXIF_LDB_CMD_MEC_ISSUE_FD,
     [](QRXIF_Msg& m) {
         // Nearly all fields get different small numbers, so two fields printed in each other's
         // place can't go unnoticed.
         LDBCmdHdr_MEC_ISSUE_COMMAND& r = m.body.ldb.mecIssueCmd;
         r.FDID_fire2 = 2, r.FDID_fire3 = 3, r.inhibitResponse = 4, r.mecCriticalIssue = 5,
         r.mecPortNum = 6, r.mecPortMode = 7, r.multiPortMask = 255, r.readBITE = 8, r.override = 9,
         r.dataWord_fire2 = 0xA, r.dataWord_fire3 = 0xB;
     },
     "\tFDID_fire2: 2\n\tFDID_fire3: 3\n\tinhibitResponse: 4\n\tmecCriticalIssue: 5\n"
     "\tmecPortNum: 6\n\tmecPortMode: 7\n\tmultiPortMask: 0XFF\n\treadBITE: 8\n\toverride: 9\n"
     "\tdataWord_fire2: 0XA\n\tdataWord_fire3: 0XB\n"},
    {"MEC read FD: its port at +4", QRXIF_LDB_CMD_MEC_READ_FD,
     [](QRXIF_Msg& m) {
         // The port is followed by a spare field, set to 3 so that reading the wrong one of the
         // two would show.
         m.body.ldb.mecReadFd.FDID = 1;
         m.body.ldb.mecReadFd.mecPortNum = 2;
         m.body.ldb.mecReadFd.spare = 3;
     },
     "\tFDID: 1\n\tmecPortNum: 2\n"},
    {"MEC read PIC: its port at +6", QRXIF_LDB_CMD_MEC_READ_PIC,
     [](QRXIF_Msg& m) {
         // Written as raw bytes to pin the layout: FDID 1 in bytes 0 to 3, a 3 at +4 and the port
         // 2 at +6. Rendering this record with the layout of the FD read above would print 3 as
         // the port.
         const unsigned char b[8] = {1, 0, 0, 0, 3, 0, 2, 0};
         std::memcpy(&m.body, b, sizeof b);
     },
     "\tFDID: 1\n\tmecPortNum: 2\n"},
    {"set: inhibitResponse before FDID", QRXIF_LDB_CMD_SET_MDM,
     [](QRXIF_Msg& m) {
         // The lines don't follow the order in which the fields are set here: inhibitResponse
         // comes out in front of FDID. dataWord is an integer and prints in hexadecimal, whereas
         // the apply command below has a float in that place.
         LDBCmdHdr_SET_MDM& r = m.body.ldb.setMdm;
         r.FDID = 7, r.inhibitResponse = 1, r.gpcPortNum = 2, r.portMode = 3, r.pulseOption = 4,
         r.inhibitPulseComplement = 5, r.pulseDelayTime = 6, r.readBITE = 8, r.dataWord = 65535;
     },
     "\tinhibitResponse: 1\n\tFDID: 7\n\tgpcPortNum: 2\n\tportMode: 3\n\tpulseOption: 4\n"
     "\tinhibitPulseComplement: 5\n\tpulseDelayTime: 6\n\treadBITE: 8\n\tdataWord: 0XFFFF\n"},
    {"apply: inhibitResponse first", QRXIF_LDB_CMD_APPLY_MDM,
     [](QRXIF_Msg& m) {
         // dataWord is a float here and prints with six decimals, so -2.5 becomes -2.500000.
         LDBCmdHdr_APPLY_MDM& r = m.body.ldb.applyMdm;
         r.FDID = 7, r.gpcPortNum = 2, r.portMode = 3, r.readBITE = 4, r.inhibitResponse = 1,
         r.dataWord = -2.5f;
     },
     "\tinhibitResponse: 1\n\tFDID: 7\n\tgpcPortNum: 2\n\tportMode: 3\n\treadBITE: 4\n"
     "\tdataWord: -2.500000\n"},
    {"apply multiple: pairs, then the scalars", QRXIF_LDB_CMD_MDM_APPLY_MULTIPLE,
     [](QRXIF_Msg& m) {
         // numFdids drives both arrays at once, and each FDID is followed by its own dataWord.
         // 1e10 has an exact float form and prints without an exponent, which makes for long lines
         // when values are large.
         LDBCmdHdr_APPLY_MDM_MULIPLE& r = m.body.ldb.applyMdmMultiple;
         r.numFdids = 2, r.FDID[0] = 10, r.FDID[1] = 11, r.dataWord[0] = 0.5f,
         r.dataWord[1] = 1e10f, r.inhibitResponse = 1, r.gpcPortNum = 2, r.portMode = 3,
         r.readBITE = 4;
     },
     "\tnumFdids: 2\n\tFDID[0]: 10\n\tdataWord[0]: 0.500000\n\tFDID[1]: 11\n"
     "\tdataWord[1]: 10000000000.000000\n\tinhibitResponse: 1\n\tgpcPortNum: 2\n\tportMode: 3\n"
     "\treadBITE: 4\n"},
    {"serial issue", QRXIF_LDB_CMD_MDM_ISSUE_SERIAL,
     [](QRXIF_Msg& m) {
         // The fourth word, 0x1234, lies past the count of 3 and must not appear. The first word
         // is zero and prints without the 0X prefix.
         LDBCmdHdr_ISSUE_MDM_SIO& r = m.body.ldb.issueMdmSio;
         r.FDID = 1, r.numOfWordsToIssue = 3, r.dataWord[0] = 0, r.dataWord[1] = 0x10,
         r.dataWord[2] = 0xFFFF, r.dataWord[3] = 0x1234;
     },
     "\tFDID: 1\n\tinhibitResponse: 0\n\tgpcPortNum: 0\n\tportMode: 0\n\treadBITE: 0\n"
     "\tnumOfWordsToIssue: 3\n\tdataWord[0]: 0\n\tdataWord[1]: 0X10\n\tdataWord[2]: 0XFFFF\n"},
    {"capitalised labels of the DEU command", QRXIF_LDB_CMD_EQ_DEU,
     [](QRXIF_Msg& m) {
         // Some labels start with a capital although the fields don't: selectDEU prints as
         // SelectDEU, while ackDEU keeps its small letter. The text can't be generated from the
         // field names.
         LDBCmdHdr_EQ_DEU& r = m.body.ldb.deue;
         r.inhibitResponse = 1, r.selectDEU = 2, r.majorFunction = 3, r.ackDEU = 4,
         r.msgResetDEU = 5, r.numKeystrokes = 1, r.keystrokes[0] = 0x2A;
     },
     "\tinhibitResponse: 1\n\tSelectDEU: 2\n\tMajorFunction: 3\n\tackDEU: 4\n\tMsgResetDEU: 5\n"
     "\tnumKeystrokes: 1\n\tkeystrokes[0]: 0X2A\n"},
    {"capitalised labels of the memory read", QRXIF_LDB_CMD_G_MEM_READ,
     [](QRXIF_Msg& m) {
         // The address parts print in hexadecimal but wordCount in decimal. As in the DEU command,
         // the capitals in the labels vary from field to field.
         LDBCmdHdr_G_MEM_READ& r = m.body.ldb.gMemRead;
         r.blockRead = 1, r.accessType = 2, r.sourceType = 3, r.wordCount = 4, r.addressMS3Bits = 5,
         r.addressLS16Bits = 0xFFFF, r.numRandomAddresses = 2, r.randomAddressLS16Bits[0] = 0x100,
         r.randomAddressLS16Bits[1] = 1;
     },
     "\tBlockRead: 1\n\taccessType: 2\n\tSourceType: 3\n\tWordCount: 4\n\taddressMS3Bits: 0X5\n"
     "\taddressLS16Bits: 0XFFFF\n\tnumRandomAddresses: 2\n\tRandomAddressLS16Bits[0]: 0X100\n"
     "\tRandomAddressLS16Bits[1]: 0X1\n"},
    {"control", QRXIF_LDB_CMD_LDB_CONTROL,
     [](QRXIF_Msg& m) { m.body.ldb.ldbControl.busSelect = 3; },
     "\tinhibitResponse: 0\n\tBusSelect: 3\n\tgpcSelect: 0\n\tsrbIOSelect: 0\n"},
    {"signed constant", QRXIF_LDB_CMD_ARITHMETIC,
     [](QRXIF_Msg& m) { m.body.ldb.arithmetic.constant = -1; },
     "\tinhibitResponse: 0\n\tregisterA: 0\n\tregisterB: 0\n\tconstantFlag: 0\n\tprocess: 0\n"
     "\tresultRegister: 0\n\tconstant: -1\n"},
    {"CRT text", QRXIF_LDB_CMD_CRT_TEXT,
     [](QRXIF_Msg& m) {
         // The message prints as text up to its zero byte, without quotes.
         m.body.ldb.crtText.responseInhibit = 1;
         m.body.ldb.crtText.displaySelect = 2;
         std::strcpy(m.body.ldb.crtText.message, "T-9 HOLD");
     },
     "\tresponseInhibit: 1\n\tdisplaySelect: 2\n\tmessage: T-9 HOLD\n"},
    {"switch role", QRXIF_LDB_SWITCH_ROLE_CMD,
     [](QRXIF_Msg& m) { m.body.ldb.switchRole.ldbRole = 2; }, "\tldbRole: 2\n"},
    {"cancel ECP", QRXIF_LDB_CMD_CANCEL_ECP,
     [](QRXIF_Msg& m) {
         // 65535 is the largest ecpNumber a 16-bit field can hold, and it prints in decimal.
         m.body.ldb.cancelECP.ecpNumber = 65535;
         m.body.ldb.cancelECP.dontSendToGPC = 1;
     },
     "\tecpNumber: 65535\n\tdontSendToGPC: 1\n"},

    // Responses.
    {"biteWord hexadecimal", QRXIF_LDB_TCS_ERROR_RSP,
     [](QRXIF_Msg& m) { m.body.ldb_rsp.tcsCallError.biteWord = 255; },
     "\terrorCode: 0\n\tbiteWord: 0XFF\n"},
    {"biteWord lower case", QRXIF_LDB_DIO_ERROR_RSP,
     [](QRXIF_Msg& m) { m.body.ldb_rsp.dioCallError.biteWord = 255; },
     "\terrorCode: 0\n\tbiteWord: ff\n"},
    {"signed result in hexadecimal", QRXIF_LDB_ARITHMETIC_RSP,
     [](QRXIF_Msg& m) { m.body.ldb_rsp.arithmetic.result = -1; }, "\tresult: 0XFFFFFFFF\n"},
    {"signed registers in hexadecimal", QRXIF_LDB_LOAD_TCS_REG_RSP,
     [](QRXIF_Msg& m) {
         // The registers are signed but print as 32-bit hexadecimal, so -1 shows as eight F's. The
         // count of 2 limits the lines to the two registers set here.
         m.body.ldb_rsp.loadTcsRegs.numRspWords = 2;
         m.body.ldb_rsp.loadTcsRegs.registerContents[0] = -1;
         m.body.ldb_rsp.loadTcsRegs.registerContents[1] = 0x7FFF;
     },
     "\tnumRspWords: 2\n\tregisterContents[0]: 0XFFFFFFFF\n\tregisterContents[1]: 0X7FFF\n"},
    {"preflight BITE: words by their own count", QRXIF_LDB_MEC_PREFLIGHT_BITE_RSP,
     [](QRXIF_Msg& m) {
         // Two counts with different values: the raw words follow numRawRspWords, so two lines
         // appear. If numConvRspValue were used instead, there would be nine.
         LDBRspHdr_MEC_PREFLIGHT_BITE& r = m.body.ldb_rsp.mecReadPreflightBite;
         r.numRawRspWords = 2, r.numConvRspValue = 9, r.rawRspWords[0] = 1, r.rawRspWords[1] = 2,
         r.convDiscreteRsp = 0xC;
     },
     "\tnumRawRspWords: 2\n\tnumConvRspValue: 9\n\trawRspWords[0]: 0X1\n\trawRspWords[1]: 0X2\n"
     "\tconvDiscreteRsp: 0XC\n"},
    {"numRespWord label", QRXIF_LDB_MDM_BITE_TEST_2_RSP,
     [](QRXIF_Msg& m) {
         // The label is numRespWord, without the final s of the field's name.
         m.body.ldb_rsp.mdmBiteTest2.numRespWords = 1;
         m.body.ldb_rsp.mdmBiteTest2.biteRespWords[0] = 0xAB;
     },
     "\tnumRespWord: 1\n\tbiteRespWords[0]: 0XAB\n"},
    {"read FD with its converted value", QRXIF_LDB_MDM_READ_FD_RSP,
     [](QRXIF_Msg& m) {
         // The converted value comes out as the same three lines that DecodeDWEK_DATA_T writes,
         // and its counts member, 7 here, is not among them.
         LDBRspHdr_READ_MDM_FD& r = m.body.ldb_rsp.readMdmFd;
         r.rawRespWord = 0x123;
         r.convRespWord.counts = 7;
         r.convRespWord.dataType = 2;
         r.convRespWord.data.uint32Value = 0x3F800000;
     },
     "\trawRespWord: 0X123\n\tdataType: 2\n\tdata.floatValue: 1.000000\n"
     "\tdata.uint32Value: 0X3F800000\n"},
    {"FD BITE 4", QRXIF_LDB_RSP_MDM_FD_BT4,
     [](QRXIF_Msg& m) {
         // The two raw words are separate fields rather than an array. The converted value was
         // left at zero and still prints its three lines.
         LDBRspHdr_MDM_FD_BT4& r = m.body.ldb_rsp.mdmFdBiteTest4;
         r.numRspWords = 2, r.rawRespWord1 = 1, r.rawRespWord2 = 2, r.numConvRspValue = 1;
     },
     "\tnumRspWords: 2\n\trawRespWord1: 0X1\n\trawRespWord2: 0X2\n\tnumConvRspValue: 1\n"
     "\tdataType: 0\n\tdata.floatValue: 0.000000\n\tdata.uint32Value: 0\n"},
    {"generic read", QRXIF_LDB_PDI_READ_RSP,
     [](QRXIF_Msg& m) {
         m.body.ldb_rsp.mdmReadGeneric.numRespWords = 1;
         m.body.ldb_rsp.mdmReadGeneric.rawRespWords[0] = 0xFFFF;
     },
     "\tnumRespWords: 1\n\trawRespWords[0]: 0XFFFF\n"},
    {"response CRT text", QRXIF_LDB_RSP_CRT_TEXT,
     [](QRXIF_Msg& m) {
         // tcsName is filled in to show that it gets no line of its own.
         std::strcpy(m.body.ldb_rsp.crtText.message, "MSG");
         std::strcpy(m.body.ldb_rsp.crtText.tcsName, "TCS");
     },
     "\tmessage: MSG\n"},
    {"MEC read PIC", QRXIF_LDB_MEC_READ_PIC_RSP,
     [](QRXIF_Msg& m) {
         // One word is non-zero and one zero, which shows both forms in a single record: 0X1 with
         // its prefix and a plain 0.
         m.body.ldb_rsp.mecReadPic.rawRspWord1 = 1;
         m.body.ldb_rsp.mecReadPic.rawRspWord2 = 0;
     },
     "\trawRspWord1: 0X1\n\trawRspWord2: 0\n"},
    {"cancel ECP response", QRXIF_LDB_CANCEL_ECP_RSP,
     [](QRXIF_Msg& m) { m.body.ldb_rsp.ecpCancel.ecpNumber = 12; }, "\tecpNumber: 12\n"},
};

TEST(QrxRenderLdb, LinesOfEachRecord) {
    for (const RenderCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh message for each case, so nothing a previous fill has written can reach the next
        // one.
        auto m = NewMsg(c.type);
        c.fill(*m);
        // The whole text is compared, so a missing or additional line fails as well as a wrong
        // one.
        EXPECT_EQ(Body(*m), c.lines);
    }
}

// multiPortMask prints in decimal for the EIU command only.
TEST(QrxRenderLdb, MultiPortMaskInHexadecimal) {
    const struct {
        int32_t type;
        // The mask sits at a different place in each record, so the table carries its offset and
        // the loop writes it into the body as raw bytes.
        size_t offset;
    } cases[] = {
        {QRXIF_LDB_CMD_EIU_STATUS_OVERRIDE, offsetof(LDBCmdHdr_EIU_STATUS_OVERRIDE, multiPortMask)},
        {QRXIF_LDB_CMD_EIU_MASTER_RESET, offsetof(LDBCmdHdr_EIU_MASTER_RESET, multiPortMask)},
        {QRXIF_LDB_CMD_MEC_RETURN_WORD_SEND,
         offsetof(LDBCmdHdr_MEC_CMD_RETURN_WORD, multiPortMask)},
        {QRXIF_LDB_CMD_MEC_MASTER_RESET, offsetof(LDBCmdHdr_MEC_MASTER_RESET, multiPortMask)},
        {QRXIF_LDB_CMD_MEC_SIM_PIC_CAP_VOLT, offsetof(LDBCmdHdr_SIM_PIC_CAP_VOLTS, multiPortMask)},
        {QRXIF_LDB_CMD_MEC_SET_FD, offsetof(LDBCmdHdr_MEC_SET_COMMAND, multiPortMask)},
        {QRXIF_LDB_CMD_MEC_ISSUE_FD, offsetof(LDBCmdHdr_MEC_ISSUE_COMMAND, multiPortMask)},
        {QRXIF_LDB_CMD_EIU_COMMAND, offsetof(LDBCmdHdr_EIU_CMD, multiPortMask)},
    };
    for (const auto& c : cases) {
        auto m = NewMsg(c.type);
        const uint16_t mask = 255;
        std::memcpy(reinterpret_cast<char*>(&m->body) + c.offset, &mask, sizeof mask);
        const bool decimal = c.type == QRXIF_LDB_CMD_EIU_COMMAND;
        // The tab in front and the line feed behind make the search match the whole line: 255
        // can't be found inside a longer number, or the mask under a longer label.
        EXPECT_NE(Body(*m).find(decimal ? "\tmultiPortMask: 255\n" : "\tmultiPortMask: 0XFF\n"),
                  std::string::npos)
            << c.type;
    }
}

TEST(QrxRenderLdb, FdStatusResponse) {
    auto m = NewMsg(QRXIF_LDB_STATUS_LDB_FD_RSP);
    // The rendering takes body_size from the header as it stands. It is set by hand here because
    // nothing is sent that would fill it in.
    m->header.body_size = 164;
    m->header.cmd_num = 12;
    LDBRspHdr_STATUS_FD& r = m->body.ldb_rsp.statusFd;
    // Numbering the fields from 1 makes each expected value the field's position: type prints 1
    // and word2 prints 28. This works only while the 28 fields stay adjacent, of one type and in
    // this order.
    uint16_t* words = &r.type;  // type .. word2: 28 consecutive u16 fields
    for (int i = 0; i < 28; ++i) words[i] = i + 1;
    r.FDID = 0xDEADBEEF;
    // This replaces the 15 that the numbering left here with a value that shows the letters of the
    // hexadecimal form. The second address keeps its 16 and prints as 0X10.
    r.PCM_PDI_BTU_address1 = 0xAB;
    // Both indicators are signed and print as -1, unlike the all-ones FDID of the EIU case.
    r.GPC_CriticalCommandInd = -1;
    r.muliPortInd = -1;
    // Eleven characters fill the field with no room for a zero byte, so printing has to stop at
    // the field's width. The 'X' stored next must not turn up in the text.
    std::memcpy(r.FD, "FD123456789", 11);  // full: no zero byte in the field
    r.spareChar1 = 'X';
    std::strcpy(r.nomenclature, "MAIN ENGINE 1 CHAMBER PRESSURE");
    r.activateInhibitFD = 1, r.lowCounts = 2, r.highCounts = 4095;
    // All floats print with six decimals: 0.001 becomes 0.001000, and scaling factors that were
    // not set print as 0.000000.
    r.lowLimit = -1.5f, r.highLimit = 3000.25f, r.A1ScalingFactor = 0.001f;
    r.numRespWords = 1, r.rawRespWord = 0x800;
    r.convRespWord.dataType = 1;
    // The float 2.0 has the bit pattern 0x40000000, which the last line shows as the same union
    // read as an integer.
    r.convRespWord.data.floatValue = 2.0f;
    const std::string expected =
        "QRXIF_LDB_STATUS_LDB_FD_RSP(87): body_size: 164 cmd_num: 12\n"
        "\tFDID: 3735928559\n\ttype: 1\n\tsubType: 2\n\tlength: 3\n\tstartBit: 4\n"
        "\tshiftCount: 5\n\tbusSelect: 6\n\tBTU_Class: 7\n\tGPC_Port1Primary: 8\n\tGPC_Port2: 9\n"
        "\tGPC_Port3: 10\n\tGPC_Port4: 11\n\tGPC_Port1Secondary: 12\n\tEIU_Number: 13\n"
        "\tmode: 14\n\tPCM_PDI_BTU_address1: 0XAB\n\tPCM_PDI_BTU_address2: 0X10\n\topcode: 17\n"
        "\tmoduleAddress1: 18\n\tmoduleAddress2: 19\n\tchannelAddress1: 20\n"
        "\tchannelAddress2: 21\n\twordCount: 22\n\tserialIOWordNum: 23\n\tmask: 24\n\tset1: 25\n"
        "\tset2: 26\n\tword1: 27\n\tword2: 28\n\tGPC_CriticalCommandInd: -1\n\tmuliPortInd: -1\n"
        "\tFD: FD123456789\n\tnomenclature: MAIN ENGINE 1 CHAMBER PRESSURE\n"
        "\tacitvateInhibitFD: 1\n\tlowCounts: 2\n\thighCounts: 4095\n\tlowLimit: -1.500000\n"
        "\thighLimit: 3000.250000\n\tA0ScalingFactor: 0.000000\n\tA1ScalingFactor: 0.001000\n"
        "\tA2ScalingFactor: 0.000000\n\tA3ScalingFactor: 0.000000\n\tA4ScalingFactor: 0.000000\n"
        "\tA5ScalingFactor: 0.000000\n\tnumRespWords: 1\n\trawRespWord: 0X800\n"
        "\tdataType: 1\n\tdata.floatValue: 2.000000\n\tdata.uint32Value: 0X40000000\n";
    // Render is used instead of Body, so this case also pins the header line with the type's name,
    // its number, body_size and cmd_num.
    EXPECT_EQ(Render(*m), expected);
}

TEST(QrxRenderLdb, TypesWithoutBodyShowNoBody) {
    // These 27 numbers must give the "NO BODY" line. A type that gains or loses fields in the
    // rendering has to be moved in or out of this list.
    const std::vector<int> types = {15,  19,  80,  81,  82,  88,  89,  90,  91,
                                    92,  99,  100, 101, 102, 105, 107, 110, 111,
                                    112, 113, 114, 119, 120, 124, 125, 126, 139};
    for (int t : types) {
        auto m = NewMsg(t);
        // The body is filled with non-zero bytes, so the result can't come from the content
        // happening to be empty.
        std::memset(&m->body, 0x55, sizeof m->body);
        EXPECT_EQ(Body(*m), "\tNO BODY\n") << t;
    }
    // And every other LDB type shows at least one field.
    for (int t = QRXIF_LDB_CMD_ACTIVATE_DATA_ACQ; t <= QRXIF_LDB_CANCEL_ECP_RSP; ++t) {
        // The listed types were checked above. The other 100 of the 127 LDB types, 14 to 140, must
        // print something else even when their body is all zero.
        if (std::find(types.begin(), types.end(), t) != types.end()) continue;
        auto m = NewMsg(t);
        EXPECT_NE(Body(*m), "\tNO BODY\n") << t;
    }
}

// Counts as received, up to 65535: the count prints as it is, the element
// lines stop at the array's capacity.
TEST(QrxRenderLdb, CountsStopAtTheArraysCapacity) {
    const struct {
        int32_t type;
        // count_at is the byte offset of the 16-bit count in the body. label and capacity belong
        // to the array which that count controls.
        size_t count_at;
        const char* label;
        int capacity;
    } cases[] = {
        {QRXIF_LDB_CMD_MDM_ISSUE_SERIAL, 14, "dataWord", 32},
        {QRXIF_LDB_CMD_ISSUE_VIA_PROM_SEQ, 20, "dataWords", 32},
        {QRXIF_LDB_CMD_MDM_SET_MULTIPLE, 2, "FDID", 16},
        {QRXIF_LDB_CMD_MDM_APPLY_MULTIPLE, 2, "dataWord", 16},
        {QRXIF_LDB_CMD_G_MEM_WRITE, 18, "addrData", 127},
        {QRXIF_LDB_CMD_EQ_DEU, 10, "keystrokes", 30},
        {QRXIF_LDB_CMD_G_MEM_READ, 14, "RandomAddressLS16Bits", 63},
        {QRXIF_LDB_CMD_PAYLOAD_DATA_XFER, 6, "dataWords", 64},
        {QRXIF_LDB_CMD_CALL_ECP, 2, "parms", 82},
        {QRXIF_LDB_MDM_RAW_BITE_TEST_4_RSP, 0, "biteResponse", 32},
        {QRXIF_LDB_MDM_READ_RAW_RSP, 0, "rawRespWords", 32},
        {QRXIF_LDB_EIU_READ_SERIAL_IO_RSP, 0, "rawRespWords", 32},
        {QRXIF_LDB_MEC_SET_FD_RSP, 0, "rawRespWords", 18},
        {QRXIF_LDB_MEC_READ_CAP_VOLT_RSP, 0, "rawRspWords", 6},
        {QRXIF_LDB_MEC_PREFLIGHT_BITE_RSP, 0, "rawRspWords", 18},
        {QRXIF_LDB_GMEM_READ_RSP, 2, "dataWords", 512},
        {QRXIF_LDB_LOAD_TCS_REG_RSP, 0, "registerContents", 48},
        {QRXIF_LDB_MDM_BITE_TEST_2_RSP, 0, "biteRespWords", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto m = NewMsg(c.type);
        // The other fields become 0xEE bytes, so a 16-bit one reads 61166. None of them can be
        // mistaken for the 65535 searched for below.
        std::memset(&m->body, 0xEE, sizeof m->body);
        const uint16_t count = 65535;
        // The count is written after the fill, which would otherwise overwrite it.
        std::memcpy(reinterpret_cast<char*>(&m->body) + c.count_at, &count, sizeof count);
        const std::string text = Body(*m);
        const bool hex = c.type == QRXIF_LDB_CMD_CALL_ECP;  // its count prints in hexadecimal
        EXPECT_NE(text.find(hex ? ": 0XFFFF\n" : ": 65535\n"), std::string::npos);
        // The two searches fix the limit from both sides. For the 82 parms, parms[81] must be
        // there and parms[82] must not, although the count says 65535.
        EXPECT_NE(text.find(Fmt("\t%s[%d]: ", c.label, c.capacity - 1)), std::string::npos);
        EXPECT_EQ(text.find(Fmt("\t%s[%d]: ", c.label, c.capacity)), std::string::npos);
    }
}

// Char fields without their zero byte print at most their width.
TEST(QrxRenderLdb, FullCharFieldsPrintTheirWidth) {
    auto c = NewMsg(QRXIF_LDB_CMD_CRT_TEXT);
    // The entire body is filled, not just the message, so there is no zero byte anywhere in it to
    // end the text early.
    std::memset(&c->body, 'A', sizeof c->body);
    // The line feed directly after 35 letters shows that printing stopped at the field's width; a
    // 36th letter would make the search fail.
    EXPECT_NE(Body(*c).find("\tmessage: " + std::string(35, 'A') + "\n"), std::string::npos);

    auto r = NewMsg(QRXIF_LDB_RSP_CRT_TEXT);
    // The response has its own record, with tcsName beside the message, so its width is checked
    // separately from the command's.
    std::memset(&r->body, 'B', sizeof r->body);
    EXPECT_NE(Body(*r).find("\tmessage: " + std::string(35, 'B') + "\n"), std::string::npos);

    auto s = NewMsg(QRXIF_LDB_STATUS_LDB_FD_RSP);
    std::memset(&s->body, 'C', sizeof s->body);
    const std::string text = Body(*s);
    // The two text fields of this record have different widths, 11 and 35, and each must stop at
    // its own.
    EXPECT_NE(text.find("\tFD: " + std::string(11, 'C') + "\n"), std::string::npos);
    EXPECT_NE(text.find("\tnomenclature: " + std::string(35, 'C') + "\n"), std::string::npos);
}

}  // namespace

}  // namespace orven::testing
