// Helpers shared by the simulation master's client calls (not installed).
#pragma once

#include <cstdint>
#include <cstring>

#include "Hubrin.h"
#include "SockTools.h"
#include "TamselRecords.h"
#include "win.h"

namespace tamsel::hubrin {

// Buffer of one text answer line.
constexpr int kAnswerSize = 10240;

// Sends the text and its zero byte in full; false when that fails.
inline bool SendText(int sd, const char* text) {
    return SockPutS(sd, text) == static_cast<int>(std::strlen(text)) + 1;
}

// Receives exactly n bytes; false otherwise (also when the peer closed
// early).
inline bool RecvExact(int sd, void* buf, int n) { return SockGet(sd, buf, n) == n; }

// How a bounded read ended: all of it, failed or closed early, or late.
enum class Got { Whole, Failed, Late };

// Exactly n bytes of an answer, Late when the master fell silent for
// HUBRIN_ANSWER_WAIT_MS in the middle of it.
inline Got RecvAnswer(int sd, void* buf, int n) {
    const int got = SockGetIdle(sd, buf, n, HUBRIN_ANSWER_WAIT_MS);
    return got == n ? Got::Whole : got == -2 ? Got::Late : Got::Failed;
}

// A count that sizes what follows it, refused above its limit with the line
// "<who>: <n> <plural>, more than <limit>".
struct AnnouncedCount {
    const char* plural;
    int limit;
};

// False, after that line, when n is above the count's limit.
bool WithinLimit(const char* who, int n, const AnnouncedCount& count);

inline int Close(int sd) {
    tamsel::socket_close(sd);
    return -1;
}

// Text fields from the peer end inside their fields, whatever was sent.
template <std::size_t N>
inline void Terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

inline void Terminate(ModelTableEntry& e) {
    Terminate(e.Model);
    Terminate(e.User);
    Terminate(e.RAlias);
    Terminate(e.Target);
    Terminate(e.TargetIP);
}
inline void Terminate(RealIndexTableEntry& e) { Terminate(e.ModelName); }
inline void Terminate(ProcedureTableEntry& e) {
    Terminate(e.ProcName);
    Terminate(e.ProcMask);
}
inline void Terminate(TargetTableEntry& e) { Terminate(e.Name); }

// A table command followed by the model id; false after its line
// ("<who>: Failed to send ..."), the connection then closed.
bool SendTableCommand(int sd, const char* who, const char* cmd, int32_t id);

// Reads an int32 count; false when it did not come whole.
inline bool RecvCount(int sd, int32_t& n) { return RecvExact(sd, &n, sizeof n); }

// A table's count into *out, read as RecvAnswer: false, *out unchanged,
// after "<who>: Failed to get <noun> count from model server", "<who>:
// Timed out waiting for <noun> count from model server", for a negative
// count "<who>: Model server error: <field>: <n>", or the line of
// WithinLimit, the connection then closed.
bool RecvTableCount(int sd, const char* who, const char* noun, const char* field,
                    const AnnouncedCount& limit, int* out);

// Creates the segment `shmfile` for `count` records of `size` bytes and
// reads them straight into it as RecvAnswer. The view, or null
// after its line ("<who>: Failed to create shm for %d <noun> entries", "...
// Failed to read <noun> entries" or "... Timed out waiting for <noun>
// entries from model server"), the segment deleted and the connection
// closed.
void* ReadTableSegment(int sd, const char* who, const char* noun, char* shmfile, int count,
                       int size);

// GetNameTable and GetProcedureTable, the segment's view kept in *view (null
// for an empty procedure table or a failure) for a caller that holds the
// segment while it uses it.
int FetchNameTable(int sd, int ShmID, char* shmfile, int* Entries, int* DVSEntries, void** view);
int FetchProcedureTable(int sd, int ShmID, char* shmfile, int* Entries, void** view);

}  // namespace tamsel::hubrin
