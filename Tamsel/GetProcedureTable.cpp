// A model's procedure table, fetched straight into its segment.
#include "Hubrin.h"
#include "HubrinWire.h"
#include "ShmToolsPOSIX.h"

using tamsel::Message;

namespace tamsel::hubrin {

// Asks the model server for a procedure table, takes the checked count, reads the records into a
// new segment and ends their text fields. The fetch hands the view to its caller, while the plain
// call releases it before returning.
int FetchProcedureTable(int sd, int ShmID, char* shmfile, int* Entries, void** view) {
    *view = nullptr;
    if (Entries == nullptr) return -1;
    if (!SendTableCommand(sd, "GetProcedureTable", "GetProcedureTable", ShmID)) return -1;

    if (!RecvTableCount(sd, "GetProcedureTable", "proc", "Entries",
                        {"procedures", kMaxModelProcedures}, Entries))
        return -1;
    const int n = *Entries;
    // An empty table is a success without a segment: *view stays null and GetProcedureTable has
    // nothing to release.
    if (n == 0) return 0;

    auto* pt = static_cast<ProcedureTableEntry*>(
        ReadTableSegment(sd, "GetProcedureTable", "proc", shmfile, n, sizeof(ProcedureTableEntry)));
    if (pt == nullptr) return -1;
    for (int i = 0; i < n; ++i) Terminate(pt[i]);
    *view = pt;
    return 0;
}

}  // namespace tamsel::hubrin

int GetProcedureTable(int sd, int ShmID, char* shmfile, int* Entries) {
    void* view;
    if (tamsel::hubrin::FetchProcedureTable(sd, ShmID, shmfile, Entries, &view) != 0) return -1;
    if (view) ShmReleaseP(view);
    return 0;
}
