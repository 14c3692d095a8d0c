/*
 * Holds the parsed labels and outline of each path in one map and decides when a file is read
 * again. HeldLabelsOf stamps the file, asks the path's LabelReadRule whether to read, reads,
 * stamps it again and lets the rule judge the result. Nothing watches the files: a change is
 * noticed only when a call comes, from a pane or from the timer set during the first read's grace
 * period. New labels replace the shared pointer, not the object, so a caller still holding the old
 * ones can go on using them.
 */
#include "LabelStore.h"

#include "ModelVariablesDataBase.h"
#include "RegularFile.h"
#include "RelayWatch.h"
#include "SessionEnd.h"

#include <FL/Fl.H>

#include <chrono>
#include <map>

namespace orven {

namespace {

void Status(const std::string& line) {
    if (ModelVariablesDataBase* db = ModelVariablesDataBase::Instance()) db->Status(line);
}

// Slack added to the look at the end of the grace period: a toolkit timer
// may fire a little early.
constexpr uint64_t kTimerSlackMs = 50;

struct Entry {
    LabelReadRule rule;
    // Starts as an empty object, not null, so a caller can use the result before anything has been
    // read.
    std::shared_ptr<const HeldLabels> held = std::make_shared<const HeldLabels>();
};

// Entries are never erased and a map does not move its nodes, so references to them and their key
// strings stay valid; the timer relies on this.
std::map<std::string, Entry>& Store() {
    static std::map<std::string, Entry> store;
    return store;
}

std::shared_ptr<const HeldLabels> Parsed(const char* path, const std::string& text) {
    auto held = std::make_shared<HeldLabels>();
    int leftOut = 0;
    held->labels = ParseLabels(text, &leftOut);
    if (leftOut > 0)
        Status(std::string(" Labelling file ") + path + " holds more than " +
               std::to_string(kMaxLabels) + " labels: " + std::to_string(leftOut) +
               " are not drawn");
    held->outline = ParseOutline(text);
    return held;
}

// The steady clock does not jump when the system time is set, so differences between two readings
// never wrap below zero.
uint64_t NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

void LookAgain_cb(void* path) { HeldLabelsOf(static_cast<const char*>(path)); }

}  // namespace

Result<std::string> ReadLabellingFile(const char* path) {
    bool over = false;
    Result<std::string> text =
        ReadRegularFile(path, static_cast<size_t>(kMaxLabelFileBytes), &over);
    if (over)
        Status(std::string(" Labelling file ") + path + " is over " +
               std::to_string(kMaxLabelFileBytes / 1024) + " KB: only its first " +
               std::to_string(kMaxLabelFileBytes / 1024) + " KB are read");
    return text;
}

std::shared_ptr<const HeldLabels> HeldLabelsOf(const char* path) {
    const auto at = Store().try_emplace(path).first;
    Entry& e = at->second;
    const FileStamp before = StampOf(path);
    if (!e.rule.Look(before, NowMs())) return e.held;
    const Result<std::string> read = ReadLabellingFile(path);
    const FileStamp after = StampOf(path);
    using Got = LabelReadRule::Got;
    // The failure is asked for only when the read has failed, and Take comes only with Got::Text,
    // so the text is there when it is parsed.
    const Got got = read ? Got::Text : read.failure().Missing() ? Got::Missing : Got::Unreadable;
    const uint64_t ms = NowMs();
    switch (e.rule.Read(before, after, got, ms)) {
        case LabelReadRule::Outcome::Take: e.held = Parsed(path, *read); break;
        case LabelReadRule::Outcome::Keep:
            if (got == Got::Unreadable && read.failure().NotRegularFile())
                Status(std::string(" Labelling file ") + path +
                       " is not a regular file: its labels stay as they were");
            break;
        case LabelReadRule::Outcome::Wait: {
            // Look once more when the grace period is over, in case no pane
            // draws by then.
            void* key = const_cast<char*>(at->first.c_str());
            // Each call during the grace period comes here; removing the pending timer first keeps
            // it to one per path.
            Fl::remove_timeout(LookAgain_cb, key);
            Fl::add_timeout(static_cast<double>(e.rule.GraceLeftMs(ms) + kTimerSlackMs) / 1000.0,
                            LookAgain_cb, key);
            break;
        }
        case LabelReadRule::Outcome::End:
            // With the working directory removed its files went with it: the
            // status console has named that, and the panes go without labels.
            if (!relaywatch::WorkingDirectoryGone()) EndSessionForFile(path, read.failure());
            break;
    }
    return e.held;
}

bool LabelReadRule::Look(const FileStamp& now, uint64_t ms) {
    // Until the first read is settled every look asks for a read, which is how a missing file is
    // tried again.
    if (!settled_) return true;
    // The file is back as it was last read, or never changed, so a wait in progress is dropped.
    if (now == tried_) {
        changing_ = false;
        return false;
    }
    if (!changing_ || now != seen_) {
        Saw(now, ms);
        return false;
    }
    // A new stamp first seen at 10000 ms is not read at 11500 but is at 12000, if it is still the
    // same; another change in between starts the count again.
    return ms - since_ >= kSettleMs;
}

LabelReadRule::Outcome LabelReadRule::Read(const FileStamp& before, const FileStamp& after, Got got,
                                           uint64_t ms) {
    const bool first = !settled_;
    if (first && got == Got::Missing) {
        if (!graceStarted_) {
            graceStarted_ = true;
            graceSince_ = ms;
        }
        // Returns with settled_ still false, so the next look reads again.
        if (ms - graceSince_ < kFirstReadGraceMs) return Outcome::Wait;
    }
    settled_ = true;
    // Recorded for a failed read as well, so the same unreadable file is not tried again until its
    // stamp changes.
    tried_ = before;
    changing_ = false;
    // A file that changed during the read is read again once it has
    // stayed unchanged for kSettleMs.
    if (after != before) Saw(after, ms);
    if (got != Got::Text) return first ? Outcome::End : Outcome::Keep;
    // changing_ was cleared above, so here it is true only if the file changed during this read.
    return first || !changing_ ? Outcome::Take : Outcome::Keep;
}

uint64_t LabelReadRule::GraceLeftMs(uint64_t ms) const {
    // Means something only once Read has started the grace period. The comparison below keeps the
    // unsigned subtraction from wrapping: 500 ms spent leaves 1500, 2500 leaves 0.
    const uint64_t spent = ms - graceSince_;
    return spent < kFirstReadGraceMs ? kFirstReadGraceMs - spent : 0;
}

void LabelReadRule::Saw(const FileStamp& now, uint64_t ms) {
    changing_ = true;
    seen_ = now;
    since_ = ms;
}

}  // namespace orven
