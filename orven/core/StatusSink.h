// Where the console's core reports progress and problems, one line each:
// the status console in the program, a recorder in tests.
#pragma once

namespace orven {

class StatusSink {
  public:
    virtual ~StatusSink() = default;
    virtual void AddLine(const char* text) = 0;
};

}  // namespace orven
