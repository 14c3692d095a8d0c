// A record for the tests of what the hint threads decide and the main
// window shows: with ORVEN_HINT_LOG naming a file, each event appends one
// line to it (model times with three decimals):
//   "start V T"         V's sequence began at model time T
//   "wait V K T"        step K of V was not due at model time T
//   "play V K S E"      step K of V asked for frames S to E
//   "played V K", "not played V K"   how that passage ended
//   "idle V"            V's sequence went back to idle
//   "statement I"       the Weather Statements list took statement I
//   "no statement I"    hint index I is past the statements: no row
// Without the variable nothing is written.
#pragma once

namespace orven::hintlog {

inline constexpr const char* kLogVariable = "ORVEN_HINT_LOG";

// printf-style; one line, its line end added. Any thread.
void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orven::hintlog
