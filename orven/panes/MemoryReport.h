// A switch for the tests: with ORVEN_MEMORY_LOG naming a file, each SIGUSR1
// appends one line to it, written on the GUI thread between events:
//   "in use <bytes> pictures <bytes> textures <count>"
// the allocator's bytes in use, the bytes of the pictures the panes keep
// and the cockpit textures they hold.
#pragma once

namespace orven::memreport {

inline constexpr const char* kLogVariable = "ORVEN_MEMORY_LOG";

// Without the variable nothing changes. GUI thread, once.
void InstallIfAsked();

}  // namespace orven::memreport
