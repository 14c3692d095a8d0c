// Texts written as sentence pieces (descriptions, spoken and written).
#pragma once

#include <initializer_list>
#include <string>

namespace orven {

inline std::string JoinPieces(std::initializer_list<const char*> pieces) {
    std::string text;
    for (const char* p : pieces) text += p;
    return text;
}

}  // namespace orven
