// The command line's grammar as a table: every example of the language, the
// three message boxes with their texts, and the refusals (rule messages,
// unknown indexes, values that are no single number, text past 98
// characters). Blocks are small fixtures, or engine consoles' blocks filled from
// the sample data base as a console fills it.
#include "CommandLine.h"
#include "ModelNames.h"
#include "SampleDataBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using D = CommandDecision;

using Entries = std::vector<std::pair<const char*, const char*>>;

struct Block {
    explicit Block(const Entries& entries) {
        rows.resize(entries.size() + 1);
        for (size_t i = 0; i < entries.size(); ++i) {
            std::memcpy(rows[i].text, entries[i].first, 3);
            std::snprintf(rows[i].text + 4, sizeof rows[i].text - 4, "%s", entries[i].second);
        }
        rows.back().text[0] = 'x';
    }
    std::vector<CommandNameRow> rows;
};

const Block kEngine(Entries{{"007", "T1_HPOT_DT"}, {"022", "T1_VIB_HPF"}, {"191", "T1_TURB_HOT"}});

D Parse(const std::string& typed, int subsystem, const Block& block = kEngine) {
    return ParseCommandLine(typed.c_str(), subsystem, block.rows.data(),
                            static_cast<int>(block.rows.size()));
}

const char* kApplyRule =
    "The Apply command is only valid for the Main Engine, Tank, ECLSS and Master subsystems.";

struct Case {
    const char* typed;
    int subsystem;
    D::Action action;
    std::string text;  // box text or command; "" when none
    int valueIndex = -1;
    const char* name = nullptr;
};

std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << "\"" << c.typed << "\" on " << c.subsystem;
}

class Grammar : public ::testing::TestWithParam<Case> {};

TEST_P(Grammar, Decides) {
    const Case& c = GetParam();
    D d = Parse(c.typed, c.subsystem);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.text, c.text);
    if (c.valueIndex >= 0) {
        EXPECT_EQ(d.valueIndex, c.valueIndex);
        ASSERT_NE(d.name, nullptr);
        EXPECT_STREQ(d.name, c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Language, Grammar,
    ::testing::Values(
        // Empty and blank texts close the dialog without a word.
        Case{"", 1, D::kClose, ""}, Case{"     ", 1, D::kClose, ""},
        // Hold: any case, only BioSys and Weather.
        Case{"h", 6, D::kHold, ""}, Case{"H  ", 5, D::kHold, ""},
        Case{"H X", 6, D::kCommandBox, "H X"}, Case{" H", 6, D::kIndexBox, " H"},
        Case{"H", 1, D::kRuleBox,
             "The Hold command is only valid for the BioSys and Weather subsystems."},
        // Relief and retract: only the External Tank.
        Case{"rl", 4, D::kRelief, ""}, Case{"RT", 4, D::kRetract, ""},
        Case{"RL", 1, D::kRuleBox,
             "The ReLief toggle command is only valid for the Tank subsystem."},
        Case{"RT", 10, D::kRuleBox,
             "The ReTract toggle command is only valid for the Tank subsystem."},
        Case{"RLX", 4, D::kCommandBox, "RLX"},
        // R followed by a letter it does not define: the command box.
        Case{"RX", 4, D::kCommandBox, "RX"}, Case{"R", 1, D::kCommandBox, "R"},
        // Apply.
        Case{"007 a 12.5", 1, D::kApply, "APPLY 12.5 TO T1_HPOT_DT;", 7, "T1_HPOT_DT"},
        Case{"007A0", 2, D::kApply, "APPLY 0 TO T1_HPOT_DT;", 7, "T1_HPOT_DT"},
        Case{"007A0.00001", 3, D::kApply, "APPLY 0.00001 TO T1_HPOT_DT;", 7, "T1_HPOT_DT"},
        Case{"007A 1e3  ", 10, D::kApply, "APPLY 1E3 TO T1_HPOT_DT;", 7, "T1_HPOT_DT"},
        Case{"007A-5", 1, D::kCommandBox, "007A-5"}, Case{"007A", 1, D::kCommandBox, "007A"},
        Case{"007A .0000001", 1, D::kCommandBox, "007A .0000001"},
        Case{"007A 0.0000001", 1, D::kApply, "APPLY 0.0000001 TO T1_HPOT_DT;", 7, "T1_HPOT_DT"},
        // One complete finite number: nothing rides along.
        Case{"007A0;SET X ON", 1, D::kCommandBox, "007A0;SET X ON"},
        Case{"007A12.5 13", 1, D::kCommandBox, "007A12.5 13"},
        Case{"007A1e999", 1, D::kCommandBox, "007A1e999"},
        Case{"007Anan", 1, D::kCommandBox, "007Anan"}, Case{"007A5", 5, D::kRuleBox, kApplyRule},
        Case{"007A5", 6, D::kRuleBox, kApplyRule}, Case{"999A5", 1, D::kIndexBox, "999A5"},
        // Index: three digits, found in the block.
        Case{"7A1", 1, D::kIndexBox, "7A1"}, Case{"07", 1, D::kIndexBox, "07"},
        Case{"999T", 1, D::kIndexBox, "999T"}, Case{"abc", 1, D::kIndexBox, "abc"},
        // Trace on and off, information.
        Case{"022t", 1, D::kTraceOn, "", 22, "T1_VIB_HPF"},
        Case{"022 R", 7, D::kTraceOff, "", 22, "T1_VIB_HPF"},
        Case{"022M", 4, D::kInfo, "", 22, "T1_VIB_HPF"},
        Case{"022T X", 1, D::kCommandBox, "022T X"},
        Case{"007T", 5, D::kRuleBox,
             "The Trace On command is only valid for the Main Engine, Tank, ECLSS and Master "
             "subsystems."},
        Case{"007R", 6, D::kRuleBox,
             "The Trace Off/Reset command is only valid for the Main Engine, Tank, ECLSS and "
             "Master subsystems."},
        Case{"007M", 5, D::kRuleBox,
             "The Information command is only valid for the Main Engine, Tank, ECLSS and Master "
             "subsystems."},
        // Set: only the External Tank and the Master.
        Case{"191S ON", 4, D::kSetOn, "", 191, "T1_TURB_HOT"},
        Case{"191 s off", 10, D::kSetOff, "", 191, "T1_TURB_HOT"},
        Case{"191SON", 4, D::kSetOn, "", 191, "T1_TURB_HOT"},
        Case{"191S OFFX", 4, D::kCommandBox, "191S OFFX"},
        Case{"191S ONX", 4, D::kCommandBox, "191S ONX"},
        Case{"191S OX", 4, D::kIndexBox, "191S OX"}, Case{"191S OF", 4, D::kIndexBox, "191S OF"},
        Case{"191S X", 4, D::kIndexBox, "191S X"}, Case{"999S ON", 4, D::kIndexBox, "999S ON"},
        Case{"191S ON", 1, D::kRuleBox,
             "The Set command is only valid for the Tank and Master subsystems."},
        // Text after a letter that takes none is refused before the rule of
        // the subsystem; the rule comes before the index and the argument.
        Case{"007T X", 5, D::kCommandBox, "007T X"}, Case{"999M X", 6, D::kCommandBox, "999M X"},
        Case{"999A5", 5, D::kRuleBox, kApplyRule},
        Case{"999S X", 1, D::kRuleBox,
             "The Set command is only valid for the Tank and Master subsystems."},
        Case{"HX", 1, D::kCommandBox, "HX"},
        // Unknown letters, or none.
        Case{"007X", 1, D::kCommandBox, "007X"}, Case{"007", 1, D::kCommandBox, "007"}));

TEST(CommandLine, BoxesShowTheTextAsTypedWithItsBlanks) {
    // Case and trailing blanks as typed, while the parser reads upper case.
    EXPECT_EQ(Parse("999t  ", 1).text, "999t  ");
    EXPECT_EQ(Parse("007a-5 ", 1).text, "007a-5 ");
}

TEST(CommandLine, ReadsOnlyTheFirst98Characters) {
    // A value that reaches past character 98 is cut there.
    std::string typed = "007A1" + std::string(93, '0');
    ASSERT_EQ(typed.size(), 98u);
    D d = Parse(typed + "5", 1);
    EXPECT_EQ(d.action, D::kApply);
    EXPECT_EQ(d.text, "APPLY 1" + std::string(93, '0') + " TO T1_HPOT_DT;");
    // So a text of blanks up to 98 and anything after it is empty.
    EXPECT_EQ(Parse(std::string(98, ' ') + "H", 6).action, D::kClose);
}

TEST(CommandLine, LooksUpToTheEndRowOnly) {
    // Rows after the end row are left from another console: never matched.
    Block block(Entries{{"007", "A"}});
    block.rows.push_back({});
    std::memcpy(block.rows.back().text, "022\0B", 5);
    EXPECT_EQ(Parse("022T", 1, block).action, D::kIndexBox);
    Block empty(Entries{});
    EXPECT_EQ(Parse("007T", 1, empty).action, D::kIndexBox);
    // The first entry of equal digits wins.
    Block twice(Entries{{"007", "FIRST"}, {"007", "SECOND"}});
    EXPECT_STREQ(Parse("007T", 1, twice).name, "FIRST");
}

TEST(CommandLine, EachEngineLooksUpInItsOwnBlockWhicheverFilledLast) {
    auto db = ReadSampleDataBase();
    ASSERT_TRUE(db);
    // Each console's block, sized as the engines' block, filled as the
    // console fills it: TORQ 1 first, then TORQ 3.
    const int size = CommandBlockRows(1);
    std::vector<CommandNameRow> torq1(size), torq3(size);
    WriteCommandBlock({torq1.data(), size}, GatherModelNames(*db, 1));
    WriteCommandBlock({torq3.data(), size}, GatherModelNames(*db, 3));
    auto parse = [&](const char* typed, int s, std::vector<CommandNameRow>& block) {
        return ParseCommandLine(typed, s, block.data(), size);
    };
    D d = parse("022M", 1, torq1);
    ASSERT_EQ(d.action, D::kInfo);
    EXPECT_STREQ(d.name, "T1_VIB_HPF");
    EXPECT_EQ(parse("007 a 12.5", 1, torq1).text, "APPLY 12.5 TO T1_HPOT_DT;");
    EXPECT_EQ(parse("063 a 12.5", 1, torq1).action, D::kIndexBox);
    EXPECT_EQ(parse("063 a 12.5", 3, torq3).text, "APPLY 12.5 TO T3_HPOT_DT;");
    EXPECT_EQ(parse("022M", 3, torq3).action, D::kIndexBox);
}

TEST(TrimTrailBlanks, RemovesBlanksAtTheEndOnly) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"   ", ""}, {"ab  ", "ab"}, {" a b ", " a b"}, {"ab\t ", "ab\t"}};
    for (const auto& c : cases) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s", c.in);
        EXPECT_EQ(TrimTrailBlanks(buf), buf);
        EXPECT_STREQ(buf, c.out) << "\"" << c.in << "\"";
    }
    EXPECT_EQ(TrimTrailBlanks(nullptr), nullptr);
}

}  // namespace

}  // namespace orven::testing
