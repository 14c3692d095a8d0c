// Helpers shared by the simulation master's client calls (not installed).
#pragma once

#include <cstdint>
#include <cstring>

#include "SockTools.h"
#include "TamselRecords.h"
#include "win.h"

namespace hubrin {

// Buffer of one text answer line.
constexpr int kAnswerSize = 10240;
// Most entries accepted in a model or target list: far above any real
// master, small enough that a wild count cannot claim the memory.
constexpr int kMaxListEntries = 4096;

// The text and its zero byte, all of it, or false.
inline bool SendText(int sd, const char* text) {
    return SockPutS(sd, text) == static_cast<int>(std::strlen(text)) + 1;
}

// Exactly n bytes, or false (a peer that closed early included).
inline bool RecvExact(int sd, void* buf, int n) { return SockGet(sd, buf, n) == n; }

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

// A table's count into *out: false after "<who>: Failed to get <noun> count
// from model server" or, for a negative count, "<who>: Model server error:
// <field>: <n>", the connection then closed.
bool RecvTableCount(int sd, const char* who, const char* noun, const char* field, int* out);

// Creates the segment `shmfile` for `count` records of `size` bytes and
// reads them straight into it. The view, or null after its line ("<who>:
// Failed to create shm for %d <noun> entries" or "... Failed to read <noun>
// entries"), the segment deleted and the connection closed.
void* ReadTableSegment(int sd, const char* who, const char* noun, char* shmfile, int count,
                       int size);

}  // namespace hubrin
