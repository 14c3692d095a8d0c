// The labelling files as the program holds them: one store, by path, that
// every pane draws from (GUI thread only). A path is read at its first use
// in the run, and again once the file has changed and then stood unchanged
// for a while (LabelReadRule): a file saved in place is empty, then written
// in parts, and a pane keeps the labels it has meanwhile. A read that fails
// keeps what the path held. Only the first read of a path can end the
// program: a later pane, a reopened console or a pane switched to another
// model type takes what the program holds.
#pragma once

#include "Failure.h"
#include "LabelFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orven {

// What the program holds of one labelling file.
struct HeldLabels {
    std::vector<LabelDraw> labels;
    Outline outline;
};

// The labels held for `path`, reading the file first when needed. A first
// read that fails ends the session with a line naming the file and why
// (EndSessionFor), unless the working directory has been removed with its
// files; the path then holds nothing. A file missing at that first read is
// looked for again during LabelReadRule::kFirstReadGraceMs, at every call
// and once more when the time is up; meanwhile the path holds nothing.
std::shared_ptr<const HeldLabels> HeldLabelsOf(const char* path);

// The text of a labelling file up to kMaxLabelFileBytes, with a status line
// when the file is longer; the failure when it cannot be opened or is no
// regular file. It is opened without waiting, so a FIFO at its name is
// refused, not waited on.
Result<std::string> ReadLabellingFile(const char* path);

// When the store reads one path and what it does with a read, apart from
// the file system and the clock: the caller gives each look at the file
// its stamp and the monotonic time in milliseconds.
class LabelReadRule {
  public:
    // A changed file is read once its stamp has stood unchanged this long,
    // timed by the program's own clock (not the file's times, which may
    // have a second's granularity or come from another machine's clock).
    static constexpr uint64_t kSettleMs = 2000;
    // A file missing at the first read is looked for again this long: a
    // save by rename leaves the name empty for a moment.
    static constexpr uint64_t kFirstReadGraceMs = 2000;

    // Whether to read the file now, given the stamp `now` that a look found.
    bool Look(const FileStamp& now, uint64_t ms);

    enum class Got { Text, Missing, Unreadable };
    enum class Outcome {
        Take,  // the read's labels are the path's now
        Keep,  // the path keeps what it holds
        Wait,  // the first read found no file: look again (GraceLeftMs)
        End,  // the first read failed: the session ends
    };
    // The read that Look asked for: `before` the stamp of that look, `after`
    // the file's stamp right after the read, `ms` its end. A read is taken
    // only when the file did not change during it; the first read that
    // gives text is taken whatever it holds.
    Outcome Read(const FileStamp& before, const FileStamp& after, Got got, uint64_t ms);
    // The time left of the first read's grace period at `ms`.
    uint64_t GraceLeftMs(uint64_t ms) const;

  private:
    bool settled_ = false;  // the first read has been taken or has ended the session
    bool graceStarted_ = false;
    uint64_t graceSince_ = 0;
    FileStamp tried_;  // the file as it stood at the last read, failed or not
    bool changing_ = false;  // looks have found it other than `tried_`
    FileStamp seen_;  // the stamp the looks have found unchanged since `since_`
    uint64_t since_ = 0;
    void Saw(const FileStamp& now, uint64_t ms);
};

}  // namespace orven
