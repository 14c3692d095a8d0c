// Small utilities shared by the library, both relays and the console.
#pragma once

#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "Failure.h"
#include "RelayEnds.h"
#include "SystemFacts.h"

// Upper-cases a text in place (C locale); null is ignored.
void SToU(char* s);
// Turns every ':' of a text into '_' in place; null is ignored.
void CToU(char* s);

// Sleeps the duration rounded to the nearest millisecond (a half rounds up);
// below half a millisecond it only yields the processor.
void nsec_sleep(int nanoseconds);

// Waits whole seconds, a second at a time (the relays' pauses before they end).
void SleepSeconds(int seconds);

// The time left until deadline as a poll time-out in milliseconds, rounded
// up, so that a wait of that long never ends before the deadline; 0 once the
// deadline has passed. A wait ends on its time only at 0: a poll that timed
// out sooner is repeated with what is left.
inline int PollMsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    return left.count() < INT_MAX ? static_cast<int>(left.count()) : INT_MAX;
}

// The login name of the effective user into s (USER_NAME_SIZE bytes), cut to
// fit; s keeps what it held when the system knows no name. Returns s.
constexpr int USER_NAME_SIZE = 64;
char* GetEffectiveUserName(char* s);

// Unmasks the floating-point traps other than invalid operation (division by
// zero, overflow, underflow, inexact, denormal operand) and installs handler
// for sig, which must be SIGFPE. When the handler returns, the faulting
// operation completes with the traps masked instead of trapping again.
int SetupSigHandler(int sig, void (*handler)(int));

// Rotates filename -> filename.1 -> ... -> filename.max_ext (oldest dropped)
// and opens a fresh, empty filename for writing: the open file, or null.
FILE* RotateLog(const char* filename, int max_ext);

// The model host token of the file "modelserveraddress": its first
// whitespace-delimited token. A token longer than MODEL_HOST_TOKEN_MAX, or
// holding characters other than letters, digits, '.', '-' and '_', counts as
// no token. host holds hostsize bytes (MODEL_HOST_TOKEN_MAX + 1 is enough for
// every token; a smaller buffer refuses the tokens that do not fit).
// Returns 1 with the token in host, 0 when there is no token (host empty),
// or -1 when the file cannot be opened or is no regular file (`why`, when
// given, then saying why).
constexpr int MODEL_HOST_TOKEN_MAX = 63;
int ReadModelHostToken(char* host, size_t hostsize, const char* path = MODEL_SERVER_ADDRESS_FILE,
                       std::optional<orven::Failure>* why = nullptr);
// The relays' end for a result of ReadModelHostToken that gives no host,
// with its line naming the reason `why` it gave; none for a token.
struct HostTokenEnd {
    tamsel::RelayEnd end;
    std::string line;
};
std::optional<HostTokenEnd> ModelHostTokenEnd(int result, const std::optional<orven::Failure>& why);

// A relay's readiness: token (no line end) written as its state file in the
// working directory, a new file renamed over the name. When that cannot be
// done the relay says so and why, waits for one character of standard input
// and ends as its table's row says.
void WriteRelayState(const char* file, const char* token);
