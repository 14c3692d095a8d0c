// The relays the console runs, by the names of their programs, each in its
// child slot, and the one way the status lines write a relay's name.
#pragma once

#include <cctype>
#include <string>

namespace orven {

inline constexpr int kNoxelSlot = 0;
inline constexpr int kPilvarSlot = 1;
inline constexpr const char* kRelayPrograms[] = {"Noxel", "Pilvar"};  // by slot

// A relay's name as the status lines write it: upper case.
inline std::string UpperCase(const char* text) {
    std::string s = text;
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace orven
