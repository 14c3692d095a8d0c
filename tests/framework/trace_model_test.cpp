// The trace state machine against a browser played by a list of lines.
#include "TraceModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

// Drives the trace model tick by tick and checks the lines and column widths it hands to a view
// that just records them. The fixture gives each test a fresh model, view and database with two
// named records. AddRemove is given no view, so a change to the traced list is looked for on
// screen after the next Tick, while the list and header state can be read at once.
class Lines : public TraceView {
  public:
    void Add(const std::string& line) override { lines.push_back(line); }
    // Lines are numbered from 1, hence the shift by one; a number outside the list is ignored.
    void Remove(int line) override {
        if (line >= 1 && line <= Size()) lines.erase(lines.begin() + (line - 1));
    }
    void Clear() override { lines.clear(); }
    int Size() const override { return static_cast<int>(lines.size()); }
    // The table ends at the first zero and replaces the previous widths, so a width of 0 cannot be
    // passed.
    void ColumnWidths(const int* w) override {
        widths.clear();
        for (; *w; ++w) widths.push_back(*w);
    }
    void ShowLast() override { ++scrolls; }
    std::vector<std::string> lines;
    std::vector<int> widths;
    int scrolls = 0;
};

const std::string kClockHeader = "@C255@c@uMODEL CLOCK\t";

class Trace : public ::testing::Test {
  protected:
    void SetUp() override {
        db = std::make_unique<ModelVariablesDataBase>();
        db->Clear();
        std::strcpy(db->records[9].name, "T1_OPB_PC");
        std::strcpy(db->records[20].name, "T1_MIX_RAT");
        db->StoreRecordValue(9, 5090.25f);
        db->StoreRecordValue(20, 6.0f);
    }
    // The seconds digit restarts at 0 on each call, so a single Tick() always shows 000:00:00.000,
    // the time the tests below expect.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            model.Tick("000:00:0" + std::to_string(i % 10) + ".000", *db, view);
    }
    int Count(const std::string& line) const {
        int n = 0;
        for (const std::string& l : view.lines) n += l == line;
        return n;
    }
    std::unique_ptr<ModelVariablesDataBase> db;
    TraceModel model;
    Lines view;
};

TEST_F(Trace, AddAndRemoveKeepTheListInOrder) {
    // The rows run on one model, each starting from the list the row above left. Rejected adds
    // leave the header state alone, while removing 77, which is not in the list, changes the state
    // but not the list.
    struct Step {
        int v;
        bool add;
        std::vector<int> traced;
        int state;
    } steps[] = {
        {9, true, {9}, TraceModel::kNames},
        {9, true, {9}, TraceModel::kNames},  // again: nothing
        {418, true, {9}, TraceModel::kNames},  // 0-417 only
        {-1, true, {9}, TraceModel::kNames},
        {20, true, {9, 20}, TraceModel::kNames},
        {0, true, {9, 20, 0}, TraceModel::kNames},
        {20, false, {9, 0}, TraceModel::kNames},  // the later ones move down
        {77, false, {9, 0}, TraceModel::kClockAgain},  // not traced: clock lines again
        {9, false, {0}, TraceModel::kNames},
        {0, false, {}, TraceModel::kClockAgain},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.v) + (s.add ? " add" : " remove"));
        model.AddRemove(s.v, s.add);
        std::vector<int> traced(model.Traced().begin(), model.Traced().begin() + model.Count());
        EXPECT_EQ(traced, s.traced);
        EXPECT_EQ(model.HeaderState(), s.state);
        // The slot after the last traced entry must read as free, even after a removal has moved
        // entries down.
        EXPECT_EQ(model.Traced()[model.Count()], TraceModel::kFree);
    }
}

TEST_F(Trace, EveryListedNameFitsTheListAndTheWidthTable) {
    model.Start();
    Tick();
    for (int v = 0; v <= 417; ++v) model.AddRemove(v, true);
    EXPECT_EQ(model.Count(), 418);
    Tick();
    // The clock and each name take two widths, the column and a gap of 10, so 418 names need 2 +
    // 836 = 838, plus the zero that ends the table.
    EXPECT_EQ(view.widths.size(), 2u + 2u * 418u);
    EXPECT_EQ(view.widths[2], 180);
    EXPECT_EQ(view.widths.back(), 10);
}

TEST_F(Trace, ClockLinesWithAHeaderEveryTenLinesAndNeverMoreThanFifty) {
    model.Start();
    Tick();
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines[0], kClockHeader);
    EXPECT_EQ(view.lines[1], "@C255@c000:00:00.000\t");
    EXPECT_EQ(view.widths, (std::vector<int>{110, 10}));
    EXPECT_EQ(model.LineMode(), TraceModel::kClockLines);
    // With a header and a blank line for every ten clock lines, 200 ticks produce about 240 lines,
    // so old ones must be dropped along the way.
    for (int i = 0; i < 200; ++i) {
        Tick();
        EXPECT_LE(view.Size(), TraceModel::kMaxLines);
    }
    EXPECT_EQ(view.Size(), TraceModel::kMaxLines - 1);
    // In a full browser every header follows a blank line and ten clock
    // lines stand between two headers.
    int last = -1;
    // Starts at 1 because each header is compared with the line before it.
    for (int i = 1; i < view.Size(); ++i) {
        if (view.lines[i] != kClockHeader) continue;
        EXPECT_EQ(view.lines[i - 1], " ");
        if (last >= 0) {
            EXPECT_EQ(i - last, 12) << i;  // header, ten lines, blank
        }
        last = i;
    }
    // Without this, the loop above would pass unnoticed on a view with no headers.
    EXPECT_GE(Count(kClockHeader), 3);
}

TEST_F(Trace, ValueLinesAfterAnAddAndClockLinesAgainAfterTheLastRemoval) {
    model.Start();
    Tick(3);
    model.AddRemove(9, true);
    model.AddRemove(20, true);
    Tick();
    const std::string names = kClockHeader + "\t@C255@c@uT1_OPB_PC\t\t@C255@c@uT1_MIX_RAT\t";
    // Values have two decimals in at least six characters, so 6.0 gets two leading spaces and
    // 5090.25, already seven long, gets none.
    EXPECT_EQ(view.lines.back(), "@C255@c000:00:00.000\t\t@C255@c5090.25\t\t@C255@c  6.00\t");
    EXPECT_EQ(view.lines[view.lines.size() - 2], names);
    EXPECT_EQ(view.widths, (std::vector<int>{110, 10, 180, 10, 180, 10}));
    EXPECT_EQ(model.LineMode(), TraceModel::kValueLines);

    // Removing one that is not traced shows clock lines although two are.
    model.AddRemove(55, false);
    Tick();
    EXPECT_EQ(view.lines.back(), "@C255@c000:00:00.000\t");
    EXPECT_EQ(view.lines[view.lines.size() - 2], kClockHeader);
    // Only the display fell back to clock lines; the traced list is intact.
    EXPECT_EQ(model.Count(), 2);
    // The next successful add shows them all again.
    model.AddRemove(0, true);
    Tick();
    // Looks for a further heading right after the second name. SetUp gives record 0 no name, so
    // only the start of its column is checked.
    EXPECT_NE(view.lines[view.lines.size() - 2].find("T1_MIX_RAT\t\t@C255@c@u"), std::string::npos);

    model.AddRemove(9, false);
    model.AddRemove(20, false);
    model.AddRemove(0, false);
    Tick();
    EXPECT_EQ(view.lines.back(), "@C255@c000:00:00.000\t");
    EXPECT_EQ(model.LineMode(), TraceModel::kClockLines);
}

TEST_F(Trace, ANamesHeaderDueBeforeTheFirstTickStillHasTheClockColumn) {
    model.Start();
    model.AddRemove(9, true);
    // No clock header has been written yet, so this one tick must set up the clock column as well
    // as the name's.
    Tick();
    EXPECT_EQ(view.widths, (std::vector<int>{110, 10, 180, 10}));
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines.back(), "@C255@c000:00:00.000\t\t@C255@c5090.25\t");
}

}  // namespace

}  // namespace orven::testing
