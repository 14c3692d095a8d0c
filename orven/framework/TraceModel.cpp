/*
 * Keeps a packed list of traced indexes and writes one browser line per tick. AddRemove and Start
 * only note which header is due; the next Tick writes it, picks clock or value lines to match, and
 * then adds the line. Several changes between two ticks therefore cost one header. Lines are
 * tab-separated cells laid out by a width table that the browser reads from this object.
 */
#include "TraceModel.h"

#include <algorithm>
#include <cstdio>

namespace orven {

namespace {

constexpr int kClockWidth = 110;
constexpr int kGapWidth = 10;
constexpr int kValueWidth = 180;
constexpr const char* kHeading = "@C255@c@u";  // white, centred, underlined
constexpr const char* kCell = "@C255@c";
// Traced numbers are used directly as subscripts of db.records, so this limit also guards that
// access.
constexpr int kHighestTraced = 417;

}  // namespace

// The width table has room for the clock and its gap, two columns for each slot, and the 0 that
// ends it.
TraceModel::TraceModel()
    : traced_(kSlots, kFree),
      widths_(2 + 2 * kSlots + 1, 0),
      // Every header starts with the clock's column; set it now so that a
      // names header due before the first tick has it too.
      clockHeader_(std::string(kHeading) + "MODEL CLOCK" + "\t") {
    widths_[0] = kClockWidth;
    widths_[1] = kGapWidth;
}

void TraceModel::AddRemove(int v, bool add) {
    // The search stops at the entries in use, so the free marker is never found.
    auto end = traced_.begin() + count_;
    auto found = std::find(traced_.begin(), end, v);
    if (add) {
        if (found != end || v < 0 || v > kHighestTraced || count_ == kSlots) return;
        traced_[count_++] = v;
        headerState_ = kNames;
        return;
    }
    if (found == end) {
        headerState_ = kClockAgain;
        return;
    }
    // Closes the hole to keep the list packed: removing 9 from 5, 9, 12 leaves 5, 12, 12, and the
    // last slot is then freed.
    std::copy(found + 1, end, found);
    traced_[--count_] = kFree;
    headerState_ = count_ > 0 ? kNames : kClockAgain;
}

// Reads the pending state, so Tick must mark it written only after this call. On a repeated header
// neither branch applies and just the header is added.
void TraceModel::WriteClockHeader(TraceView& view) {
    if (headerState_ == kFirstClock) {
        widths_[0] = kClockWidth;
        widths_[1] = kGapWidth;
        widths_[2] = 0;
        view.ColumnWidths(widths_.data());
        view.Clear();
    } else if (headerState_ == kClockAgain) {
        // Adding a blank and dropping the oldest line leaves a gap before the header without
        // making the list longer.
        view.Add(" ");
        view.Remove(1);
    }
    view.Add(clockHeader_);
}

void TraceModel::WriteNamesHeader(const ModelVariablesDataBase& db, TraceView& view) {
    view.Add(" ");
    view.Remove(1);
    if (count_ > 0) {
        // Widths are set only when there are more columns than in the last header; with fewer, the
        // longer table still serves. For two traced values, entries 2 to 5 are set and entry 6
        // ends the table.
        if (headerColumns_ < count_) {
            for (int i = 0; i < count_; ++i) {
                widths_[2 + 2 * i] = kValueWidth;
                widths_[3 + 2 * i] = kGapWidth;
            }
            widths_[2 + 2 * count_] = 0;
        }
        // Each cell ends in a tab and the next begins with one, which steps over the gap column
        // between them. WriteValueLine uses the same tabs, so names stand above their values.
        namesHeader_ = clockHeader_;
        for (int i = 0; i < count_; ++i)
            namesHeader_ += std::string("\t") + kHeading + db.records[traced_[i]].name + "\t";
        headerColumns_ = count_;
        view.ColumnWidths(widths_.data());
    }
    view.Add(namesHeader_);
    view.Remove(1);
    lineCounter_ = 0;
}

void TraceModel::WriteClockLine(const std::string& clockText, TraceView& view) {
    view.Add(kCell + clockText + "\t");
}

void TraceModel::WriteValueLine(const std::string& clockText, const ModelVariablesDataBase& db,
                                TraceView& view) {
    if (count_ == 0) return;
    std::string line = kCell + clockText + "\t";
    for (int i = 0; i < count_; ++i) {
        char value[64];
        std::snprintf(value, sizeof value, "%6.2f", db.RecordValue(traced_[i]));
        line += std::string("\t") + kCell + value + "\t";
    }
    view.Add(line);
}

void TraceModel::Tick(const std::string& clockText, const ModelVariablesDataBase& db,
                      TraceView& view) {
    if (headerState_ == kFirstClock || headerState_ == kClockAgain) {
        WriteClockHeader(view);
        headerState_ = kWritten;
        lineMode_ = kClockLines;
        lineCounter_ = 0;
    } else if (headerState_ == kNames) {
        WriteNamesHeader(db, view);
        headerState_ = kWritten;
        lineMode_ = kValueLines;
        lineCounter_ = 0;
    }
    if (lineMode_ == kClockLines) {
        WriteClockLine(clockText, view);
        // Tested after the line is written: a fresh header is followed by eleven lines, and later
        // ones by ten, because the counter reset here is stepped to 1 below.
        if (lineCounter_ == kHeaderEvery) {
            view.Add(" ");
            view.Remove(1);
            WriteClockHeader(view);
            view.Remove(1);
            lineCounter_ = 0;
        }
    } else if (lineMode_ == kValueLines) {
        WriteValueLine(clockText, db, view);
        if (lineCounter_ == kHeaderEvery) {
            view.Add(" ");
            view.Remove(1);
            WriteNamesHeader(db, view);
            view.Remove(1);
            lineCounter_ = 0;
        }
    }
    ++lineCounter_;
    // At the limit the oldest line goes and the view is not scrolled; below it, the newest line is
    // brought into sight.
    if (view.Size() >= kMaxLines)
        view.Remove(1);
    else
        view.ShowLast();
}

}  // namespace orven
