// Records the status lines the data base reports, in place of the status
// console window.
#pragma once

#include "StatusSink.h"

#include <string>
#include <vector>

namespace orven::testing {

struct StatusLines : StatusSink {
    void AddLine(const char* text) override { lines.push_back(text ? text : ""); }
    const std::string& Last() const {
        static const std::string none;
        return lines.empty() ? none : lines.back();
    }
    std::vector<std::string> lines;
};

}  // namespace orven::testing
