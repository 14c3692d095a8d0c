// The end-face strips of the scene's two base pipes: the long pipe (mesh 16)
// and the short pipe (mesh 17). Their copies and the tube sections reuse them.
#pragma once

#include <array>

namespace orven::scenes::eclss {

// Strips 2, 3 and 4 (the end holding the outer wall's lead ring), then 5 and
// 7 (the other end).
using PipeEndLists = std::array<const char*, 5>;

extern const PipeEndLists kLongPipeEnds;
extern const PipeEndLists kShortPipeEnds;

}  // namespace orven::scenes::eclss
