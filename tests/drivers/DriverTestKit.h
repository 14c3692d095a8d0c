// Small helpers shared by the driver programs' tests.
#pragma once

#include <cstddef>
#include <string>

namespace orven::testing::drivers {

// How often `what` occurs in `text`.
inline std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace orven::testing::drivers
