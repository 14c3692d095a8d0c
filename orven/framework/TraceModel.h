// A console's trace: which value indexes it traces, and the lines its
// trace browser shows, one per clock tick: a header naming the columns
// every ten lines, then the elapsed time alone (nothing traced) or with the
// traced values. The browser is behind a small interface so that the model
// is tested without a window. Everything here runs on the GUI thread.
#pragma once

#include "ModelVariablesDataBase.h"

#include <string>
#include <vector>

namespace orven {

// What the model does to the browser; lines count from 1, as in the
// toolkit's browser, and removing a line that is not there does nothing.
class TraceView {
  public:
    virtual ~TraceView() = default;
    virtual void Add(const std::string& line) = 0;
    virtual void Remove(int line) = 0;
    virtual void Clear() = 0;
    virtual int Size() const = 0;
    // A 0-terminated width table that stays valid while the model lives.
    virtual void ColumnWidths(const int* widths) = 0;
    virtual void ShowLast() = 0;
};

class TraceModel {
  public:
    // One slot per record, so every variable a console lists can be traced
    // at once; the width table holds a value column and a gap for each.
    static constexpr int kSlots = kModelRecords;
    static constexpr int kMaxLines = 50;
    static constexpr int kHeaderEvery = 10;
    static constexpr int kFree = -99;

    enum HeaderState { kNone = 0, kWritten = 1, kFirstClock = 2, kClockAgain = 3, kNames = 4 };
    enum LineMode { kNoLines = 0, kClockLines = 1, kValueLines = 2 };

    TraceModel();

    // Adds (value indexes 0-417, each once) or removes a traced index.
    void AddRemove(int valueIndex, bool add);
    // The clock thread has started: the first clock header is due.
    void Start() { headerState_ = kFirstClock; }
    // One tick: the pending header, then the line of this clock text.
    void Tick(const std::string& clockText, const ModelVariablesDataBase& db, TraceView& view);

    const std::vector<int>& Traced() const { return traced_; }
    int Count() const { return count_; }
    int HeaderState() const { return headerState_; }
    int LineMode() const { return lineMode_; }
    int LineCounter() const { return lineCounter_; }
    const std::vector<int>& Widths() const { return widths_; }

  private:
    void WriteClockHeader(TraceView& view);
    void WriteNamesHeader(const ModelVariablesDataBase& db, TraceView& view);
    void WriteClockLine(const std::string& clockText, TraceView& view);
    void WriteValueLine(const std::string& clockText, const ModelVariablesDataBase& db,
                        TraceView& view);

    std::vector<int> traced_;
    int count_ = 0;
    int lineMode_ = kNoLines;
    int headerState_ = kNone;
    int lineCounter_ = 0;
    int headerColumns_ = 0;
    std::vector<int> widths_;
    std::string clockHeader_;
    std::string namesHeader_;
};

}  // namespace orven
