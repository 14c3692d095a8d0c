// The panes' plain rules: the overlay's look of a measurement and its
// alert and report steps, the labelling-file readers, and the frames the
// tank and weather videos show.
#include "Counts.h"
#include "FrameRules.h"
#include "FsRules.h"
#include "GlText.h"
#include "LabelFile.h"
#include "LabelPrinters.h"
#include "LabelStore.h"
#include "Overlay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace orven::testing {

namespace {

// --- overlay

TEST(OverlayFormat, OnlySmallWidthAndPrecision) {
    const struct {
        float number;
        const char* format;
    } cases[] = {
        {5.1f, "%5.1f"},     {8.0f, "%8.0f"},  {20.1f, "%20.1f"},        {12.25f, "%12.2f"},
        {21.0f, "%3.1f"},  // too wide
        {99999.0f, "%3.1f"}, {-1.0f, "%3.1f"}, {std::nanf(""), "%3.1f"}, {0.0f, "%0.0f"},
    };
    for (const auto& c : cases) EXPECT_EQ(OverlayFormat(c.number), c.format) << c.number;
}

TEST(OverlayBoxWidth, ByTextLength) {
    // Six characters between five and seven.
    const float widths[] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.3f, 1.6f, 1.9f,
                            2.1f, 2.4f, 2.7f, 2.9f, 3.1f, 3.3f, 3.5f, 1.0f};
    for (size_t n = 0; n < std::size(widths); ++n) EXPECT_EQ(OverlayBoxWidth(n), widths[n]) << n;
}

OverlayInput Measure(float v, Limits l, bool discrete = false, uint16_t blink = 0,
                     bool blinkData = true) {
    OverlayInput in;
    in.valueIndex = 7;
    in.value = v;
    in.limits = l;
    in.discrete = discrete;
    in.format = "%5.1f";
    in.blinkFlag = blink;
    in.blinkData = blinkData;
    return in;
}

TEST(EvaluateMeasurement, BandsColoursAndBoxes) {
    const Limits l{10, 20, 80, 90};
    using C = OverlayColour;
    const struct {
        float v;
        bool discrete;
        uint16_t blink;
        bool blinkData;
        const char* text;
        C textColour;
        bool box;
        C boxColour;
        bool violation, failure;
        uint16_t blinkAfter;
    } cases[] = {
        {50, false, 0, true, " 50.0", C::Green, false, C::Black, false, false, 0},
        {85, false, 0, true, " 85.0", C::Black, true, C::Yellow, true, false, 0},
        {15, false, 0, true, " 15.0", C::Black, true, C::Yellow, true, false, 0},
        // A failure blinks: red box, black text, then black box, red text.
        {95, false, 0, true, " 95.0", C::Black, true, C::Red, true, true, 1},
        {95, false, 1, true, " 95.0", C::Red, true, C::Black, true, true, 0},
        // With Blink Data off it stays red box, black text.
        {95, false, 0, false, " 95.0", C::Black, true, C::Red, true, true, 0},
        // A value equal to a limit keeps the current colour, without a box.
        {80, false, 0, true, " 80.0", C::Current, false, C::Black, true, false, 0},
        {20, false, 0, true, " 20.0", C::Current, false, C::Black, true, false, 0},
        {90, false, 0, true, " 90.0", C::Current, false, C::Black, true, false, 0},
    };
    for (const auto& c : cases) {
        OverlayLook look = EvaluateMeasurement(Measure(c.v, l, c.discrete, c.blink, c.blinkData));
        SCOPED_TRACE(::testing::Message() << c.v << " discrete " << c.discrete << " blink "
                                          << c.blink << " blinkData " << c.blinkData);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.textColour, c.textColour);
        EXPECT_EQ(look.box, c.box);
        if (c.box) { EXPECT_EQ(look.boxColour, c.boxColour); }
        EXPECT_EQ(look.violation, c.violation);
        EXPECT_EQ(look.failure, c.failure);
        EXPECT_EQ(look.blinkFlag, c.blinkAfter);
        if (c.violation && !c.discrete) { EXPECT_EQ(look.boxWidth, 1.3f); }
    }
}

// A discrete reads its state, coloured by the band its limits put it in:
// ON failing, ON normal (the vent arm extended before launch), ON a warning.
TEST(EvaluateMeasurement, ADiscreteReadsItsStateInItsBandsColour) {
    using C = OverlayColour;
    const Limits onFails{-1, -0.5f, 0.5f, 0.9f}, bothNormal{-1, -0.5f, 1.5f, 2},
        onWarns{-1, -0.5f, 0.5f, 1.5f};
    const struct {
        float v;
        Limits limits;
        const char* text;
        C textColour;
        bool box;
        bool violation, failure;
    } cases[] = {
        {0, onFails, "OFF", C::Green, false, false, false},
        {1, onFails, "ON", C::Red, false, true, true},
        {0, bothNormal, "OFF", C::Green, false, false, false},
        {1, bothNormal, "ON", C::Green, false, false, false},
        {1, onWarns, "ON", C::Black, true, true, false},
    };
    for (const auto& c : cases) {
        OverlayLook look = EvaluateMeasurement(Measure(c.v, c.limits, true));
        SCOPED_TRACE(::testing::Message()
                     << c.v << " " << c.limits.high << " " << c.limits.failHigh);
        EXPECT_EQ(look.text, c.text);
        EXPECT_EQ(look.textColour, c.textColour);
        EXPECT_EQ(look.box, c.box);
        if (c.box) {
            EXPECT_EQ(look.boxColour, C::Yellow);
            EXPECT_EQ(look.boxWidth, OverlayBoxWidth(2));
        }
        EXPECT_EQ(look.violation, c.violation);
        EXPECT_EQ(look.failure, c.failure);
    }
}

TEST(EvaluateMeasurement, NoLimitsIsAlwaysGreenWithoutOnOff) {
    for (bool discrete : {false, true}) {
        OverlayLook look = EvaluateMeasurement(Measure(1e6f, {0, 0, 0, 0}, discrete));
        EXPECT_EQ(look.textColour, OverlayColour::Green);
        EXPECT_FALSE(look.violation);
        EXPECT_EQ(look.text, discrete ? "" : "1000000.0");
    }
}

TEST(EvaluateMeasurement, IdentifierPrefixAndBoxWidthOfTheWholeText) {
    OverlayInput in = Measure(12.5f, {0, 1, 2, 3});
    in.showIdentifier = true;
    in.format = "%3.1f";
    OverlayLook look = EvaluateMeasurement(in);
    EXPECT_EQ(look.text, "007 12.5");
    EXPECT_EQ(look.valueText, "12.5");
    EXPECT_EQ(look.identifier, "007");
    EXPECT_EQ(look.boxWidth, 2.1f);  // 8 characters
    in.value = 123.5f;  // six characters alone: between five's and seven's
    in.showIdentifier = false;
    in.format = "%6.1f";
    EXPECT_EQ(EvaluateMeasurement(in).boxWidth, 1.6f);
}

TEST(EvaluateMeasurement, TextBoundedByTheOutputBuffer) {
    OverlayInput in = Measure(3e38f, {0, 1, 2, 3});
    in.format = "%20.10f";
    EXPECT_EQ(EvaluateMeasurement(in).text.size(), 23u);
}

TEST(FirstDrawText, FormatOfZero) { EXPECT_EQ(FirstDrawText("%5.1f"), "  0.0"); }

struct SpeechCase {
    LccAlertState alert;
    OverlaySpeechInput in;
};

OverlayLook Failing(float v = 95) { return EvaluateMeasurement(Measure(v, {10, 20, 80, 90})); }

TEST(OverlaySpeech, AFailureStartsTheArmedAlertOnceWithSpeechOn) {
    LccAlertState alert;
    OverlaySpeechInput in{4, true, false, "Tank-Mass", "LB"};
    auto a = OverlaySpeechStep(alert, in, Failing(), 42);
    EXPECT_EQ(a, (std::vector<LccAction>{{LccAction::kStart, ""}}));
    EXPECT_EQ(alert.armed.load(), 0);
    EXPECT_EQ(alert.alertSubsystem.load(), 4);
    EXPECT_TRUE(OverlaySpeechStep(alert, in, Failing(), 43).empty());
    in.speechOn = false;
    EXPECT_EQ(OverlaySpeechStep(alert, in, Failing(), 43),
              (std::vector<LccAction>{{LccAction::kStop, ""}}));
}

TEST(OverlaySpeech, F4SkipsRecordsWithoutAUnitAndReportsTheNextFailure) {
    LccAlertState alert;
    alert.armed = 0;
    alert.f4Request = 1;
    OverlaySpeechInput none{4, true, false, "Tank-Valve", "*"};
    auto a = OverlaySpeechStep(alert, none, Failing(), 10);
    EXPECT_EQ(a, (std::vector<LccAction>{{LccAction::kStop, ""}}));
    EXPECT_EQ(alert.f4Request.load(), 1);
    EXPECT_EQ(alert.lastSpoken.load(), 10);
    OverlaySpeechInput unit{4, true, false, "Tank-Mass", "LB"};
    a = OverlaySpeechStep(alert, unit, Failing(), 12);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(
        a[1].text,
        "Tank-Mass <pitch middle = '-10'/>.  .  .  Identifier = 012.  .  .  Value =  95.0 LB");
    EXPECT_EQ(alert.f4Request.load(), 0);
}

TEST(OverlaySpeech, F5ReportsTheNextMeasurementButNeverOneOffThePane) {
    LccAlertState alert;
    alert.armed = 0;
    alert.f5Request = 1;
    OverlaySpeechInput off{4, true, true, "Tank-Mass", "LB"};
    OverlayLook normal = EvaluateMeasurement(Measure(50, {10, 20, 80, 90}));
    EXPECT_TRUE(OverlaySpeechStep(alert, off, normal, 3).empty());
    EXPECT_EQ(alert.f5Request.load(), 1);
    OverlaySpeechInput on{4, true, false, "Tank-Valve", "*"};
    OverlayLook warning = EvaluateMeasurement(Measure(85, {10, 20, 80, 90}));
    auto a = OverlaySpeechStep(alert, on, warning, 5);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[1].text,
              "Tank-Valve <pitch middle = '-10'/>.  .  .  Identifier = 005.  .  .  Value =  85.0.  "
              "In Violation");
    EXPECT_EQ(alert.lastSpoken.load(), 5);
    EXPECT_EQ(alert.f5Request.load(), 0);
}

// --- labelling files

TEST(ParseLabels, KeywordsQuotesCommentsAndTokens) {
    const std::string file =
        "# a comment line\n"
        "U \"LO2 TANK\" 80 300 \n"  // quoted text with a blank
        "X \"NEXT\" 1 2 \n"  // unknown keyword: drawn at its newline, style kept
        "X \"SKIPPED\" 3 4 # unknown keyword before a comment\n"
        "T11 \"A # B\" 5 6 # '#' inside quotes joins the text\n"
        "\n"
        "L ONLY\n"  // the text ends at the newline, so no text is stored
        "L   TWO   7  \n";  // runs of blanks count once; y keeps 6
    std::vector<LabelDraw> labels = ParseLabels(file);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[0].text, "LO2 TANK");
    EXPECT_EQ(labels[0].style, LabelStyleOf("U"));
    EXPECT_EQ(labels[0].x, 80);
    EXPECT_EQ(labels[0].y, 300);
    EXPECT_EQ(labels[1].text, "NEXT");
    EXPECT_EQ(labels[1].style, LabelStyleOf("U"));
    EXPECT_EQ(labels[2].text, "A # B");
    EXPECT_EQ(labels[2].style, LabelStyleOf("T11"));
    EXPECT_EQ(labels[3].text, "TWO");
    EXPECT_EQ(labels[3].x, 7);
    EXPECT_EQ(labels[3].y, 6);
}

// A label's text may have 49 characters: one of 49 is drawn whole, and a
// longer one is cut there. (The width stands in data/readers.tsv; this case
// keeps the number the labels need, so a narrower table fails here.)
TEST(ParseLabels, ATextOfFortyNineCharactersIsDrawnWhole) {
    const std::string text49 = std::string(24, 'T') + " " + std::string(24, 'T');
    const std::string text50 = text49 + "X";
    ASSERT_EQ(text49.size(), 49u);
    std::vector<LabelDraw> labels =
        ParseLabels("L \"" + text49 + "\" 1 2 \nL \"" + text50 + "\" 3 4 \n");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, text49);
    EXPECT_EQ(labels[1].text, text49);
}

TEST(ParseLabels, StylesOfTheKeywordTable) {
    const struct {
        const char* keyword;
        LabelStyle style;
    } cases[] = {
        {"U", {1, 11, 5, 2.5f, 0}},   {"L", {0, 12, 5, 5, 5}},      {"T11", {3, 11, 5, 5, 2.5f}},
        {"T12", {3, 12, 5, 5, 2.5f}}, {"T13", {3, 13, 5, 5, 2.5f}}, {"T15", {3, 15, 5, 5, 2.5f}},
    };
    for (const auto& c : cases) {
        const LabelStyle* s = LabelStyleOf(c.keyword);
        ASSERT_NE(s, nullptr) << c.keyword;
        EXPECT_EQ(s->font, c.style.font);
        EXPECT_EQ(s->size, c.style.size);
        EXPECT_EQ(s->g, c.style.g);
        EXPECT_EQ(s->b, c.style.b);
    }
    EXPECT_EQ(LabelStyleOf("u"), nullptr);
    EXPECT_EQ(LabelStyleOf("T14"), nullptr);
}

TEST(ParseLabels, LeadingBlankAfterALineWithoutTrailingBlankStoresAnEmptyToken) {
    // The first line's y is not followed by a blank: skipping stays off,
    // so the second line's leading blank stores an empty keyword.
    std::vector<LabelDraw> labels = ParseLabels("U A 1 2\n U B 3 4 \n");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].y, 0);  // never stored
    EXPECT_EQ(labels[1].text, "U");  // the keyword slot took the empty token
    EXPECT_EQ(labels[1].x, 0);  // "B"
    EXPECT_EQ(labels[1].y, 3);
}

// A line is read in pieces of the reader's line cap and its line end, each
// piece a line of its own, and a label's text is cut to the field cap:
// readers.tsv's caps, and 274 and 49, the piece and cap this test means.
TEST(ParseLabels, LinesAndTextsAreCutToTheirCaps) {
    const struct {
        size_t line, field;
    } caps[] = {{files::kLabelsReader.line + 1, files::kLabelsReader.field}, {274, 49}};
    for (const auto& cap : caps) {
        SCOPED_TRACE(cap.line);
        // The cap's piece ends inside a comment; what follows is a label.
        std::string first = "L \"A\" 1 2 #";
        first.resize(cap.line, 'x');
        std::vector<LabelDraw> labels = ParseLabels(first + "U \"CUT\" 5 6 \n");
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0].text, "A");
        EXPECT_EQ(labels[1].text, "CUT");
        EXPECT_EQ(labels[1].style, LabelStyleOf("U"));
        EXPECT_EQ(labels[1].x, 5);
        EXPECT_EQ(labels[1].y, 6);

        const std::string text(cap.field + 10, 'T');
        labels = ParseLabels("L \"" + text + "\" 1 2 \n");
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].text, text.substr(0, cap.field));
    }
}

TEST(ParseOutline, PairsSegmentsAndLetters) {
    const std::string file =
        "U \"LABEL\" 1 2 \n"
        "P 1.5 2.5 0 # first\n"
        "V 3.5 4.5 0 #\n"
        "P 5 6 0 \n"
        "V 7 8 9 \n"
        "# comment\n";
    Outline o = ParseOutline(file);
    ASSERT_EQ(o.points.size(), 4u);
    EXPECT_EQ(o.segmentLengths, (std::vector<int>{2, 2}));
    std::vector<OutlinePoint> v = o.LineVertices();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].x, 1.5f);
    EXPECT_EQ(v[1].y, 4.5f);
    EXPECT_EQ(v[3].z, 9.0f);
}

TEST(ParseOutline, AnExponentLetterEActsAsTheLetter) {
    // "1E2" closes the segment the line's P opened (carrying the open count
    // on), the number reads without the letter, and the next V, finding no
    // open segment, opens one.
    Outline o = ParseOutline("P 0 0 0 \nP 1E2 5 0 \nV 9 9 0 \n");
    EXPECT_EQ(o.points[1].x, 12.0f);
    EXPECT_EQ(o.segmentLengths, (std::vector<int>{1, 3, 1}));
}

TEST(ParseOutline, FieldWithoutATrailingBlankIsNotStored) {
    Outline o = ParseOutline("P 1 2 3\n");
    ASSERT_EQ(o.points.size(), 1u);
    EXPECT_EQ(o.points[0].y, 2.0f);
    EXPECT_EQ(o.points[0].z, 0.0f);
}

// Pairs of a point and a vertex, each pair a segment of two, past both caps
// of counts.tsv; 1000 points and 500 segments are the caps this test means,
// so a reader that keeps other counts than the table's fails one of them.
TEST(ParseOutline, AtMostItsCountsOfPointsAndSegments) {
    std::string file;
    const int past = std::max(kOutlinePoints + 2 * kOutlineSegments, 1000 + 2 * 500);
    for (int i = 0; i < 2 * past; ++i) file += (i % 2 ? "V 1 1 0 \n" : "P 0 0 0 \n");
    Outline o = ParseOutline(file);
    const struct {
        size_t points, segments;
    } caps[] = {{size_t(kOutlinePoints), size_t(kOutlineSegments)}, {1000, 500}};
    for (const auto& cap : caps) {
        SCOPED_TRACE(cap.points);
        const size_t segments = std::min(cap.segments, (cap.points + 1) / 2);
        EXPECT_EQ(o.points.size(), cap.points);
        EXPECT_EQ(o.segmentLengths.size(), segments);
        EXPECT_EQ(o.LineVertices().size(), std::min(cap.points, 2 * segments));
    }
}

TEST(ParseLabels, AtMostAThousandLabelsTheRestCounted) {
    std::string file;
    for (int i = 0; i < 1203; ++i) file += "L \"N" + std::to_string(i) + "\" 1 2 \n";
    int leftOut = -1;
    std::vector<LabelDraw> labels = ParseLabels(file, &leftOut);
    ASSERT_EQ(labels.size(), size_t(kMaxLabels));
    EXPECT_EQ(labels.back().text, "N999");
    EXPECT_EQ(leftOut, 203);
    ParseLabels("L \"A\" 1 2 \n", &leftOut);
    EXPECT_EQ(leftOut, 0);
}

// A stamp tells a changed file from the one read: size or time differ.
TEST(LabellingFiles, StampFollowsSizeAndTime) {
    const std::string path = ::testing::TempDir() + "stamp_labels.dat";
    std::remove(path.c_str());
    EXPECT_EQ(StampOf(path.c_str()).size, -1);
    EXPECT_EQ(StampOf(nullptr).size, -1);
    auto write = [&](const char* text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text, f);
        std::fclose(f);
    };
    write("L \"A\" 1 2 \n");
    const FileStamp first = StampOf(path.c_str());
    EXPECT_EQ(first.size, 11);
    EXPECT_EQ(StampOf(path.c_str()), first);
    write("L \"AB\" 1 2 \n");
    EXPECT_NE(StampOf(path.c_str()), first);
    // The same size written at another time.
    write("L \"A\" 1 2 \n");
    struct timespec times[2] = {{0, UTIME_OMIT}, {first.mtimeNs / 1000000000 - 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(StampOf(path.c_str()).size, first.size);
    EXPECT_NE(StampOf(path.c_str()), first);
    std::remove(path.c_str());
}

// A file renamed over the name is another file, though its size and times
// match the one read, as times of a second's granularity make common (the
// file-system rule "seconds" in force in this test's own calls).
TEST(LabellingFiles, StampTellsAFileRenamedOverTheName) {
    ASSERT_EQ(setenv(kFsRulesVariable, "seconds", 1), 0);
    struct Unset {
        ~Unset() { unsetenv(kFsRulesVariable); }
    } unset;
    const std::string path = ::testing::TempDir() + "stamp_renamed.dat";
    const std::string fresh = path + ".fresh", old = path + ".old";
    for (const std::string& p : {path, fresh}) {
        std::FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("L \"A\" 1 2 \n", f);
        std::fclose(f);
        struct timespec times[2] = {{1000, 0}, {1000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    }
    const FileStamp first = StampOf(path.c_str());
    // The first file stays linked, so its inode is not used again.
    ASSERT_EQ(link(path.c_str(), old.c_str()), 0);
    ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
    const FileStamp renamed = StampOf(path.c_str());
    EXPECT_EQ(renamed.size, first.size);
    EXPECT_EQ(renamed.mtimeNs, first.mtimeNs);
    EXPECT_EQ(first.ctimeNs % 1000000000, 0) << "the seconds rule is not in force";
    EXPECT_NE(renamed, first);
    std::remove(path.c_str());
    std::remove(old.c_str());
}

// The store's rule over looks and reads of one file, a step at a time.
struct LookAt {
    FileStamp stamp;
    uint64_t ms;
    bool reads;  // the look asks for a read
};
struct ReadAt {
    FileStamp before, after;
    LabelReadRule::Got got;
    uint64_t ms;
    LabelReadRule::Outcome outcome;
    uint64_t graceLeftMs = 0;  // checked after a Wait
};
using RuleStep = std::variant<LookAt, ReadAt>;
struct RuleCase {
    const char* name;
    bool afterARead;  // the steps follow a first read of kRead, taken at 0 ms
    std::vector<RuleStep> steps;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
class LabelRead : public ::testing::TestWithParam<RuleCase> {};

// The file as read, emptied by an in-place save, part written, whole
// again (longer), and shortened; one renamed over it; no file.
const FileStamp kRead{1, 10, 300, 5000, 5000}, kEmptied{1, 10, 0, 6000, 6000},
    kPart{1, 10, 120, 6000, 6000}, kWhole{1, 10, 360, 6000, 6000}, kShorter{1, 10, 100, 7000, 7000},
    kRenamedOver{1, 11, 300, 5000, 5000}, kNone{};
using Got = LabelReadRule::Got;
using Outcome = LabelReadRule::Outcome;

TEST_P(LabelRead, StepByStep) {
    LabelReadRule rule;
    if (GetParam().afterARead) {
        ASSERT_TRUE(rule.Look(kRead, 0));
        ASSERT_EQ(rule.Read(kRead, kRead, LabelReadRule::Got::Text, 0),
                  LabelReadRule::Outcome::Take);
    }
    int n = 0;
    for (const RuleStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(n++));
        if (const LookAt* l = std::get_if<LookAt>(&step)) {
            EXPECT_EQ(rule.Look(l->stamp, l->ms), l->reads) << "look at " << l->ms << " ms";
        } else {
            const ReadAt& r = std::get<ReadAt>(step);
            EXPECT_EQ(rule.Read(r.before, r.after, r.got, r.ms), r.outcome)
                << "read at " << r.ms << " ms";
            if (r.outcome == LabelReadRule::Outcome::Wait) {
                EXPECT_EQ(rule.GraceLeftMs(r.ms), r.graceLeftMs);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, LabelRead,
    ::testing::Values(
        // The first read is taken whatever the file holds then.
        RuleCase{
            "FirstReadIsTaken",
            false,
            {LookAt{kEmptied, 0, true}, ReadAt{kEmptied, kEmptied, Got::Text, 5, Outcome::Take},
             LookAt{kEmptied, 400, false}}},
        // An in-place save: nothing is read while the file changes, nor
        // until it has stood 2 s by the program's clock.
        RuleCase{
            "InPlaceSaveIsReadOnceItStands",
            true,
            {LookAt{kRead, 400, false}, LookAt{kEmptied, 800, false}, LookAt{kPart, 1200, false},
             LookAt{kWhole, 1600, false}, LookAt{kWhole, 3599, false}, LookAt{kWhole, 3600, true},
             ReadAt{kWhole, kWhole, Got::Text, 3605, Outcome::Take}, LookAt{kWhole, 9000, false}}},
        // A file shortened for good is taken once it stands.
        RuleCase{"ShortenedFileIsTakenOnceItStands",
                 true,
                 {LookAt{kShorter, 400, false}, LookAt{kShorter, 2400, true},
                  ReadAt{kShorter, kShorter, Got::Text, 2405, Outcome::Take}}},
        // A file that changes at every look is never read.
        RuleCase{
            "AFileStillChangingIsNotRead",
            true,
            {LookAt{kEmptied, 400, false}, LookAt{kPart, 2000, false}, LookAt{kWhole, 3900, false},
             LookAt{kEmptied, 5800, false}, LookAt{kPart, 7700, false}}},
        // The attributes looked at were old (an NFS client's cache), or the
        // file changed during the read: not taken, read again once the file
        // as it is now has stood.
        RuleCase{
            "AChangeDuringTheReadIsNotTaken",
            true,
            {LookAt{kEmptied, 400, false}, LookAt{kEmptied, 2400, true},
             ReadAt{kEmptied, kWhole, Got::Text, 2405, Outcome::Keep}, LookAt{kWhole, 2800, false},
             LookAt{kWhole, 4404, false}, LookAt{kWhole, 4405, true},
             ReadAt{kWhole, kWhole, Got::Text, 4410, Outcome::Take}}},
        // Renamed over with the same size and times: another file.
        RuleCase{"RenamedOverIsRead",
                 true,
                 {LookAt{kRenamedOver, 400, false}, LookAt{kRenamedOver, 2400, true}}},
        // Changed and back as read before it stood: nothing to read.
        RuleCase{
            "BackAsReadIsNotRead",
            true,
            {LookAt{kEmptied, 400, false}, LookAt{kRead, 800, false}, LookAt{kRead, 5000, false}}},
        // Away once read: kept, not read again until it is back and stands.
        RuleCase{
            "AwayOnceReadKeeps",
            true,
            {LookAt{kNone, 400, false}, LookAt{kNone, 2400, true},
             ReadAt{kNone, kNone, Got::Missing, 2405, Outcome::Keep}, LookAt{kNone, 9000, false},
             LookAt{kWhole, 9400, false}, LookAt{kWhole, 11400, true},
             ReadAt{kWhole, kWhole, Got::Text, 11405, Outcome::Take}}},
        // Missing at the first read: looked for at every look for 2 s,
        // then the session ends.
        RuleCase{
            "MissingAtTheFirstReadEndsAfterTwoSeconds",
            false,
            {LookAt{kNone, 0, true}, ReadAt{kNone, kNone, Got::Missing, 10, Outcome::Wait, 2000},
             LookAt{kNone, 500, true}, ReadAt{kNone, kNone, Got::Missing, 510, Outcome::Wait, 1500},
             LookAt{kNone, 2000, true}, ReadAt{kNone, kNone, Got::Missing, 2009, Outcome::Wait, 1},
             LookAt{kNone, 2010, true}, ReadAt{kNone, kNone, Got::Missing, 2010, Outcome::End},
             LookAt{kNone, 2400, false}}},
        // Back within the grace (a save by rename): taken.
        RuleCase{
            "BackWithinTheGraceIsTaken",
            false,
            {LookAt{kNone, 0, true}, ReadAt{kNone, kNone, Got::Missing, 10, Outcome::Wait, 2000},
             LookAt{kRead, 1900, true}, ReadAt{kRead, kRead, Got::Text, 1905, Outcome::Take},
             LookAt{kRead, 2400, false}}},
        // Something at the name that is no regular file ends it at once.
        RuleCase{"UnreadableAtTheFirstReadEnds",
                 false,
                 {LookAt{kRead, 0, true}, ReadAt{kRead, kRead, Got::Unreadable, 5, Outcome::End}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LabellingFiles, ByModelType) {
    EXPECT_STREQ(LabelFileOf(2), "Data/TORQ/TorqModelLabelingData.dat");
    EXPECT_STREQ(OutlineFileOf(4), "Data/ExternalTank/ExternalTankModelLabelingData.dat");
    EXPECT_STREQ(LabelFileOf(7), "Data/Eclss/EclssModelLabelingData.dat");
    EXPECT_EQ(OutlineFileOf(7), nullptr);
    for (int t : {0, 5, 6, 8}) EXPECT_EQ(LabelFileOf(t), nullptr) << t;
}

// --- frames

TEST(StepTankFrame, FrameFromTheMass) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int current, count;
        double mass;
        bool stepped;
        int frame;
    } cases[] = {
        {7, 101, 0, true, 100},    {7, 101, 113118, true, 50}, {7, 101, 226236, true, 0},
        {7, 101, -1, false, 7},    {7, 101, 226237, false, 7}, {7, 101, nan, false, 7},
        {7, 101, 1e300, false, 7}, {101, 101, 0, false, 101},  {50, 101, 113118, true, 50},
    };
    for (const auto& c : cases) {
        int frame = c.current;
        EXPECT_EQ(frames::StepTankFrame(frame, c.count, c.mass), c.stepped) << c.mass;
        EXPECT_EQ(frame, c.frame) << c.mass;
    }
}

TEST(QuadrantAt, HalvesAndBoundaries) {
    const struct {
        int x, y, w, h, quadrant;
    } cases[] = {
        {10, 10, 560, 400, 1},   {300, 10, 560, 400, 2},  {10, 300, 560, 400, 3},
        {300, 300, 560, 400, 4}, {280, 10, 560, 400, 0},  {10, 200, 560, 400, 0},
        {0, 10, 560, 400, 0},    {560, 10, 560, 400, 0},  {174, 116, 350, 234, 1},
        {176, 118, 350, 234, 4}, {175, 100, 350, 234, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frames::QuadrantAt(c.x, c.y, c.w, c.h), c.quadrant) << c.x << "," << c.y;
}

TEST(StepWeatherFrame, OneFramePerThirtyClockUnitsUpToTheSequenceEnd) {
    int frame = 0, threshold = 0;
    EXPECT_FALSE(frames::StepWeatherFrame(frame, 0, 0, threshold));
    EXPECT_TRUE(frames::StepWeatherFrame(frame, 0, 10, threshold));
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(threshold, 40);
    EXPECT_FALSE(frames::StepWeatherFrame(frame, 0, 40, threshold));
    EXPECT_TRUE(frames::StepWeatherFrame(frame, 0, 41, threshold));
    // The overview stops at its last frame.
    frame = 128;
    EXPECT_FALSE(frames::StepWeatherFrame(frame, 0, 1e6, threshold));
    EXPECT_EQ(frame, 128);
    frame = 384;
    EXPECT_FALSE(frames::StepWeatherFrame(frame, 1, 1e6, threshold));
    EXPECT_FALSE(frames::StepWeatherFrame(frame, 0, std::nan(""), threshold));
}

TEST(WeatherQuadrants, ClickLandsInsideItsSequenceAndReturns) {
    const struct {
        int quadrant, first, last;
    } sequences[] = {{0, 0, 128}, {1, 257, 384}, {2, 513, 641}, {3, 129, 256}, {4, 385, 512}};
    for (const auto& s : sequences) {
        EXPECT_EQ(frames::SequenceOf(s.quadrant).first, s.first);
        EXPECT_EQ(frames::SequenceOf(s.quadrant).last, s.last);
        if (s.quadrant == 0) continue;
        // From the overview's start, its middle and its stopped end.
        for (int overview : {0, 64, 128}) {
            int in = frames::EnterQuadrant(overview, s.quadrant);
            EXPECT_GE(in, s.first);
            EXPECT_LE(in, s.last);
            int back = frames::LeaveQuadrant(in, s.quadrant);
            EXPECT_GE(back, 0);
            EXPECT_LE(back, 128);
        }
        EXPECT_EQ(frames::EnterQuadrant(10, s.quadrant), s.first + 10);
        EXPECT_EQ(frames::LeaveQuadrant(s.first + 10, s.quadrant), 10);
    }
}

// A letter's outline: the dark rim rings its outer edge, and leaves clear
// a counter or a gap between two strokes that it would fill at small sizes.
TEST(TextOutline, RingsTheLetterAndLeavesItsInsideClear) {
    // A small "E" (ink '#') with one-pixel gaps between its arms, and a
    // wide "O" whose counter's sides keep their rim, on a margin of one.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::pair<int, int>> clear, rimmed;  // (x, y)
    };
    const Case cases[] = {
        {"small E",
         {"......", "..###.", "..#...", "..###.", "..#...", "..###.", "......"},
         {{3, 2}, {4, 2}, {3, 4}, {4, 4}},
         {{1, 1}, {1, 3}, {5, 1}, {3, 6}, {5, 3}}},
        {"wide O",
         {"...........", ".#########.", ".#.......#.", ".#.......#.", ".#.......#.", ".#.......#.",
          ".#.......#.", ".#.......#.", ".#########.", "..........."},
         {{5, 4}, {5, 5}},
         {{2, 4}, {8, 5}, {5, 2}, {0, 0}, {10, 9}}},
    };
    for (const Case& c : cases) {
        const int w = static_cast<int>(c.rows[0].size()), h = static_cast<int>(c.rows.size());
        std::vector<unsigned char> cover;
        for (const std::string& row : c.rows)
            for (char ch : row) cover.push_back(ch == '#' ? 255 : 0);
        const std::vector<unsigned char> rim = OutlineCoverage(cover, w, h);
        ASSERT_EQ(rim.size(), cover.size()) << c.name;
        for (auto [x, y] : c.clear)
            EXPECT_EQ(rim[size_t(y) * w + x], 0) << c.name << " inside at " << x << "," << y;
        for (auto [x, y] : c.rimmed)
            EXPECT_EQ(rim[size_t(y) * w + x], 255) << c.name << " edge at " << x << "," << y;
    }
}

}  // namespace

}  // namespace orven::testing
