// The lists of running models and target machines, the model record's
// byte-order hook and the print of a tracker's model.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Hubrin.h"
#include "HubrinWire.h"
#include "bswap.h"

using tamsel::Message;

namespace {

// Asks the simulation master for its running models and its targets, and prints the record of one
// tracker. Both list calls read through ReadList, which reports its end as a ListFault that each
// caller turns into its own message. GetRunningModels opens the connection and compares the API
// rev before it requests the table; on success it returns the open socket and a malloc'd list that
// the caller frees. GetAvailableTargets sends its command over a socket that is already open. Once
// a transfer has failed, the socket is closed and the result is -1.
enum class ListFault { None, Count, CountLate, Negative, TooMany, Alloc, Records, RecordsLate };

// Reads an int32 count (into n, as it came) and that many records into a
// new allocation (none for an empty list), each part read as
// tamsel::hubrin::RecvAnswer; a count above the limit is refused (after the line of
// tamsel::hubrin::WithinLimit) before anything is allocated. Only a count taken is
// stored into *count. On a fault nothing stays allocated.
template <class R>
ListFault ReadList(int sd, const char* who, const char* plural, R** out, int* count, int32_t& n) {
    using tamsel::hubrin::Got;
    *out = nullptr;
    n = 0;
    const Got got_count = tamsel::hubrin::RecvAnswer(sd, &n, sizeof n);
    if (got_count != Got::Whole)
        return got_count == Got::Late ? ListFault::CountLate : ListFault::Count;
    // The refused value stays in n, so the caller can print the count exactly as it came.
    if (n < 0) return ListFault::Negative;
    // An empty list is a success with *out null, so callers must go by the count before they touch
    // the list.
    if (n == 0) {
        *count = 0;
        return ListFault::None;
    }
    if (!tamsel::hubrin::WithinLimit(who, n, {plural, kMaxHostListEntries}))
        return ListFault::TooMany;
    R* list = static_cast<R*>(std::malloc(sizeof(R) * static_cast<size_t>(n)));
    if (list == nullptr) {
        // The C standard does not oblige malloc to set errno, so a zero is replaced before the
        // failure is reported.
        if (errno == 0) errno = ENOMEM;
        if (tamsel::DEBUG > 2) tamsel::SysError("malloc");
        return ListFault::Alloc;
    }
    const Got got_records = tamsel::hubrin::RecvAnswer(sd, list, static_cast<int>(sizeof(R)) * n);
    if (got_records != Got::Whole) {
        // *out is still null here, so the partly filled list has no other holder and must be freed
        // on the spot.
        std::free(list);
        return got_records == Got::Late ? ListFault::RecordsLate : ListFault::Records;
    }
    // Runs before the list is handed out, so no caller meets a text field without its zero byte.
    for (int i = 0; i < n; ++i) tamsel::hubrin::Terminate(list[i]);
    *out = list;
    *count = n;
    return ListFault::None;
}

}  // namespace

// Converts the numeric fields in place and leaves the texts alone. The test is made at compile
// time: a little-endian host does nothing, so the wire order is little-endian. A second call on a
// big-endian host would undo the first.
void MTESwap(ModelTableEntry* Entry, int flags) {
    (void)flags;
    if constexpr (!TAMSEL_LITTLE_ENDIAN) {
        for (int32_t* f :
             {&Entry->ShmID, &Entry->LoadTime, &Entry->Mode, &Entry->Healthy, &Entry->VantorPort,
              &Entry->RasketPort, &Entry->QRXPort, &Entry->QRXTestPort})
            bswap_int(reinterpret_cast<int*>(f));
        bswap_double(&Entry->Clock);
    }
}

int GetRunningModels(const char* ServerIP, int Port, int ShmID, ModelTableEntry** Entry,
                     int* Entries) {
    using namespace tamsel::hubrin;
    // Refused before a connection exists, so this is the one early return with nothing to close.
    if (Entry == nullptr || Entries == nullptr) return -1;
    *Entry = nullptr;
    const int sd = ConnectToHubrin(ServerIP, Port, HUBRIN_CLIENT_TAMSEL);
    if (sd == -1) {
        Message("GetRunningModels: Failed to open socket to %s port %d\n",
                ServerIP ? ServerIP : "(null)", Port);
        return -1;
    }
    const char* rev_cmd = "APIRevCheck";
    if (!SendText(sd, rev_cmd)) {
        Message("GetRunningModels: Failed to send %s command to %s port %d\n", rev_cmd, ServerIP,
                Port);
        return Close(sd);
    }
    char rev[kAnswerSize];
    const int got_rev = SockGetSIdle(sd, rev, sizeof rev, HUBRIN_ANSWER_WAIT_MS);
    if (got_rev == -2) {
        Message("GetRunningModels: Timed out waiting for API rev from %s port %d\n", ServerIP,
                Port);
        return Close(sd);
    }
    if (got_rev == -1) {
        Message("GetRunningModels: Failed to read API rev from %s port %d\n", ServerIP, Port);
        return Close(sd);
    }
    // The two revs must match character for character, as the records that follow are read as raw
    // structs. The line prints the master's rev, the one needed.
    if (std::strcmp(rev, TAMSEL_API_REV) != 0) {
        Message("GetRunningModels: Failed Tamsel rev check: rev %s needed\n", rev);
        return Close(sd);
    }
    std::string cmd = "GetModelTable";
    // A negative id asks for the whole table: 7 sends "GetModelTable 7", -1 sends "GetModelTable"
    // alone.
    if (ShmID >= 0) cmd += " " + std::to_string(ShmID);
    if (!SendText(sd, cmd.c_str())) {
        Message("GetRunningModels: Failed to send %s command to %s port %d\n", cmd.c_str(),
                ServerIP, Port);
        return Close(sd);
    }
    int32_t n = 0;
    switch (ReadList(sd, "GetRunningModels", "models", Entry, Entries, n)) {
        case ListFault::None: break;
        // Silent here because WithinLimit has already printed the line.
        case ListFault::TooMany: return Close(sd);
        case ListFault::Count:
            Message("GetRunningModels: Failed to get model count from %s port %d\n", ServerIP,
                    Port);
            return Close(sd);
        case ListFault::CountLate:
            Message("GetRunningModels: Timed out waiting for model count from %s port %d\n",
                    ServerIP, Port);
            return Close(sd);
        case ListFault::Negative:
            Message("GetRunningModels: Hubrin error: Entries: %d\n", n);
            return Close(sd);
        case ListFault::Alloc:
            Message("GetRunningModels: Failed to malloc space for %d model entries\n", n);
            return Close(sd);
        case ListFault::Records:
            Message("GetRunningModels: Failed to read model entries\n");
            return Close(sd);
        case ListFault::RecordsLate:
            Message("GetRunningModels: Timed out waiting for model entries from %s port %d\n",
                    ServerIP, Port);
            return Close(sd);
    }
    // With an empty list *Entry is null, and the zero count keeps the loop from reading it.
    for (int i = 0; i < *Entries; ++i) MTESwap(&(*Entry)[i], 8);
    return sd;
}

// Fetches the list without an id, copies its first record to *First and returns the socket still
// open for the caller. An empty list is no failure: First->ShmID becomes -1 and its other fields
// keep their values. When the fetch fails, *First is not touched.
int GetFirstRunningModel(const char* ServerIP, int Port, ModelTableEntry* First, int* Entries,
                         bool list) {
    ModelTableEntry* models = nullptr;
    const int sd = GetRunningModels(ServerIP, Port, -1, &models, Entries);
    if (sd == -1) return -1;
    if (*Entries == 0) {
        First->ShmID = -1;
    } else {
        if (list) {
            Message("%10s %10s %10s %10s\n", "ShmID", "Model", "User", "Target");
            // Each text is padded to at least 10 columns and cut after 64 characters.
            for (int i = 0; i < *Entries; ++i)
                Message("%10d %10.64s %10.64s %10.64s\n", models[i].ShmID, models[i].Model,
                        models[i].User, models[i].Target);
        }
        *First = models[0];
    }
    // *First holds its own copy of the record, so the list can go; for an empty list this frees
    // null, which does nothing.
    std::free(models);
    return sd;
}

// Null arguments return -1 with the socket left open, but each later failure closes it, so the
// caller must then not use sd again. Success returns the same sd.
int GetAvailableTargets(int sd, TargetTableEntry** Entry, int* Entries) {
    using namespace tamsel::hubrin;
    if (Entry == nullptr || Entries == nullptr) return -1;
    *Entry = nullptr;
    const char* cmd = "GetTargetTable";
    if (!SendText(sd, cmd)) {
        Message("GetAvailableTargets: Failed to send %s command\n", cmd);
        return Close(sd);
    }
    int32_t n = 0;
    switch (ReadList(sd, "GetAvailableTargets", "targets", Entry, Entries, n)) {
        case ListFault::None: return sd;
        case ListFault::TooMany: break;
        case ListFault::Count: Message("GetAvailableTargets: Failed to get target count\n"); break;
        case ListFault::CountLate:
            Message("GetAvailableTargets: Timed out waiting for target count\n");
            break;
        case ListFault::Negative:
            Message("GetAvailableTargets: Hubrin error: Entries: %d\n", n);
            break;
        case ListFault::Alloc:
            Message("GetAvailableTargets: Failed to malloc space for %d target entries\n", n);
            break;
        case ListFault::Records:
            Message("GetAvailableTargets: Failed to read target entries\n");
            break;
        case ListFault::RecordsLate:
            Message("GetAvailableTargets: Timed out waiting for target entries\n");
            break;
    }
    return Close(sd);
}

void PrintModelInfo(const ShmTrackerEntry* ModelInfo) {
    Message("\nModel Info\n");
    if (ModelInfo == nullptr) return;
    // The tracker is shared memory: every text is printed within its field.
    const ModelTableEntry& m = ModelInfo->Local;
    // The reference parameter keeps the array type, so sizeof gives the size of the field and not
    // of a pointer; strnlen then stops at the field's end even without a zero byte.
    auto n = [](const auto& field) { return static_cast<int>(strnlen(field, sizeof field)); };
    Message("  Model: %.*s ShmID: %d User: %.*s (Alias: %.*s) Target: %.*s\n", n(m.Model), m.Model,
            m.ShmID, n(m.User), m.User, n(m.RAlias), m.RAlias, n(m.Target), m.Target);
    // The 32-bit LoadTime is widened into a time_t of its own, because ctime_r takes a pointer to
    // that type.
    const time_t load = m.LoadTime;
    char when[64] = "?\n";
    ctime_r(&load, when);
    // The text from ctime_r ends with its own line feed, as the "?" placeholder does, so the
    // format adds none.
    Message("  LoadTime: %s", when);
    Message("  Clock: %f Mode: %d Healthy: %d\n", m.Clock, m.Mode, m.Healthy);
    Message("  VantorPort: %d RasketPort: %d QRXPort: %d\n", m.VantorPort, m.RasketPort, m.QRXPort);
    Message("\nTracker Info\n");
    Message("  RealIndexTable: %.*s RITCount: %d\n", n(ModelInfo->RealIndexTable),
            ModelInfo->RealIndexTable, ModelInfo->RITCount);
    Message("  DVSIndexTable: %.*s DITCount: %d\n", n(ModelInfo->DVSIndexTable),
            ModelInfo->DVSIndexTable, ModelInfo->DITCount);
    Message("  ProcedureTable: %.*s PTCount: %d\n", n(ModelInfo->ProcedureTable),
            ModelInfo->ProcedureTable, ModelInfo->PTCount);
    Message("  ServerPID: %u ServerPort: %d InUse: %d\n\n",
            static_cast<unsigned>(ModelInfo->ServerPID), ModelInfo->ServerPort, ModelInfo->InUse);
}
