// The one place where the segment, value-table and lookup code prints.
// Failure lines and traces go to standard output and are absent in the quiet
// form of the library; system-error reports go to the C library's error
// printer in every form.
#pragma once

namespace tamsel::shmprint {

// The library's debug level and diagnostic switch.
int  Level();
bool Master();
// Whether this process runs the library in its quiet form.
bool Quiet();
void SetQuiet(bool quiet);

// A failure line on standard output.
void Line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A failure line on the error stream.
void ErrLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A trace: printed when the level is above `above` (and, with `needMaster`,
// only when the diagnostic switch is on).
void Trace(int above, bool needMaster, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// The system's reason for the last failed call, after `prefix`.
void SysErr(int above, const char* prefix);
// The last system error as text, when the diagnostic switch is on.
void ShowLastError();

}  // namespace tamsel::shmprint
