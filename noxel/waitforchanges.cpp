// Noxel's registration and relay loop: the names file, the two channels to
// the local data server, the registrations, the ready announcement and the
// copy of every value change into the tracker's from-model ring.
#include "Noxel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using tamsel::Message;
using tamsel::masterdebugflag;
using tamsel::SharedStore;

namespace {

constexpr int kChangeMax = 250;  // records the change buffer holds
constexpr int kLineMax = 511;  // characters of a names file line
constexpr int kNameMax = 64;  // characters of a variable name
constexpr int kBlankName = 30;  // a line without a name registers this many blanks

// One line of the names file into `line`: 1 for a line, 0 at the end of the
// list (end of the file, or a last line without a line end). Characters past
// kLineMax belong to the same line and are dropped.
int ReadLine(FILE* f) {
    size_t n = 0;
    for (;;) {
        const int c = std::fgetc(f);
        if (c == EOF) return 0;
        if (c == '\n') break;
        if (n < size_t(kLineMax)) line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    return 1;
}

enum class LineKind { Skip, End, Name };

LineKind Classify() {
    if (line[0] == '#') return LineKind::Skip;
    if (line[0] == ' ') return LineKind::End;
    return LineKind::Name;
}

// The fields of a counted line; a missing name stays a run of blanks. A name
// longer than a variable name can be is kept whole, so that the lookup
// refuses it rather than finding a shorter name.
struct NameLine {
    char fdidx[kLineMax + 1];
    char name[kLineMax + 1];
};

void SplitLine(NameLine& out) {
    char pri[kLineMax + 1], sec[kLineMax + 1];
    out.fdidx[0] = '\0';
    std::memset(out.name, ' ', kBlankName);
    out.name[kBlankName] = '\0';
    std::sscanf(line, "%511s %511s %511s %511s", out.fdidx, pri, sec, out.name);
}

// The value table and the name directory, only to name records in the
// diagnostic lines.
struct Naming {
    const DVSIndexTableEntry* dit = nullptr;
    const RealIndexTableEntry* rit = nullptr;
    int ditcount = 0;
    int ritcount = 0;

    const char* Name(int index, char* buf, size_t n) const {
        if (index < 0) return "TERMINATOR";
        if (index == ditcount) return "CLOCK";
        if (index > ditcount) return "?";
        const int ri = dit[index].FirstRealIndex;
        if (ri < 0 || ri >= ritcount) return "?";
        std::snprintf(buf, n, "%.64s", rit[ri].ModelName);
        return buf;
    }
};

// Stores n records of a block into the from-model ring, with the diagnostic
// lines of the registration drain or of the relay loop.
enum class Listing { Drain, Relay };

void StoreBlock(const ShortChangedData* buffer, int n, const Naming& naming, Listing listing) {
    if (n > kChangeMax) n = kChangeMax;
    if (masterdebugflag) {
        if (listing == Listing::Drain)
            Message("%-40s %12s %20s\n", "Name", "Index", "Value");
        else
            Message("%-30s %12s %20s\n", "       Name", "Index", "Value");
    }
    for (int i = 0; i < n; ++i) {
        const ShortChangedData& c = buffer[i];
        tamsel::RingAppendChange(*trk, c.index, c.value);
        if (!masterdebugflag) continue;
        char nb[kNameMax + 1];
        const char* name = naming.Name(c.index, nb, sizeof nb);
        if (listing == Listing::Drain)
            Message("%-40s %12ld %20.6g\n", name, long(c.index), c.value);
        else
            Message(" %u  %-30s %12ld %20.6g\n", tamsel::SharedLoad(trk->FromModelFifoIn), name,
                    long(c.index), c.value);
    }
}

// Looks once for change records waiting: stores them, 0 when none waited,
// -1 when the data channel failed.
int Drain(int dsd, ShortChangedData* buffer, const Naming& naming) {
    for (;;) {
        timeval polltv{0, 0};
        int n = WaitForChanges(dsd, &polltv, buffer, kChangeMax);
        if (n == 0) return 0;
        if (masterdebugflag) Message("WaitForChanges returned %d\n", n);
        if (n < 0) return -1;
        StoreBlock(buffer, n, naming, Listing::Drain);
    }
}

// Counts the names of the file (first pass).
int CountNames(FILE* f) {
    int names = 0;
    while (ReadLine(f)) {
        const LineKind kind = Classify();
        if (kind == LineKind::Skip) continue;
        if (kind == LineKind::End) break;
        ++names;
        if (masterdebugflag) {
            NameLine nl;
            SplitLine(nl);
            Message("Fdid = %s, Name= %s\n", nl.fdidx, nl.name);
        }
    }
    if (masterdebugflag) Message("END OF FILE REACHED, total model names = %d\n", names);
    return names;
}

// Registers every name of the file (second pass), looking for changes before
// each; then asks the data server to send the collected registrations at
// once. -1 when the data channel failed.
int RegisterNames(int dsd, int csd, ShortChangedData* buffer, const Naming& naming) {
    FILE* f = std::fopen(namesfile, "r");
    if (f == nullptr) {
        Message("%s: ", namesfile);
        std::fflush(stdout);
        tamsel::SysError("fopen");
        return 0;
    }
    NameLine nl;
    char last[sizeof nl.name] = "";
    char last_found[sizeof nl.name] = "";
    while (ReadLine(f)) {
        const LineKind kind = Classify();
        if (kind == LineKind::Skip) continue;
        if (kind == LineKind::End) break;
        SplitLine(nl);
        if (Drain(dsd, buffer, naming) < 0) {
            std::fclose(f);
            return -1;
        }
        std::memcpy(last, nl.name, sizeof last);
        if (RegisterName(nl.name, kRegister, &conmodel, csd) >= 0)
            std::memcpy(last_found, nl.name, sizeof last_found);
    }
    std::fclose(f);
    // The flush goes with a name the model knows: with an unknown one it
    // would be refused and the last registrations would never be sent.
    RegisterName(last_found[0] != '\0' ? last_found : last, kRegister | kFlush, &conmodel, csd);
    return 0;
}

// Attaches a segment named in the tracker copy, read-only.
const void* AttachNamed(const char* stored) {
    char name[kSegmentNameSize];
    std::snprintf(name, sizeof name, "%s", stored);
    const void* view = ShmAttachP(name, 0, 0);
    if (view == nullptr) Message("waitforchanges: Cannot attach %s\n", stored);
    return view;
}

}  // namespace

void waitforchanges() {
    if (curmodel.ShmID == -1) {
        Message("Choose a model first!\n");
        return;
    }
    std::snprintf(namesfile, sizeof namesfile, "%s", kNamesFile);
    if (masterdebugflag) Message("File of names to register [%s]: ", namesfile);

    FILE* f = std::fopen(namesfile, "r");
    if (f == nullptr) {
        Message("%s: ", namesfile);
        std::fflush(stdout);
        tamsel::SysError("fopen");
        return;
    }
    const int names = CountNames(f);
    std::fclose(f);
    if (names == 0) Message("Found no names in %s\n", namesfile);
    if (masterdebugflag) Message("%s contains %d names to be registered.\n", namesfile, names);

    timeval timeout{0, 50000};
    if (masterdebugflag) {
        Message("Timeout value for WaitForChanges [%f]: ",
                double(timeout.tv_sec) + double(timeout.tv_usec) / 1e6);
        Message("WaitForChanges timeout = { %ld, %ld }\n", long(timeout.tv_sec),
                long(timeout.tv_usec));
    }

    const int dsd = ConnectToModel(curmodel.ShmID, hbserver, hbport, &conmodel);
    if (dsd < 0) {
        Message("\nError  ConnectToModel for Data socket descriptor returned: %d\n", dsd);
        return;
    }
    // Another data server holds this model: its tracker is not ours to write.
    if (trk == nullptr) {
        Message("waitforchanges: Model %.64s is already served by another data server\n",
                curmodel.Model);
        tamsel::socket_close(dsd);
        return;
    }
    const int csd = ConnectToModel(curmodel.ShmID, hbserver, hbport, &conmodel);
    if (csd < 0) {
        Message("\nError   ConnectToModel for Command socket descriptor returned: %d\n", csd);
        tamsel::socket_close(dsd);
        return;
    }

    Naming naming;
    naming.dit = static_cast<const DVSIndexTableEntry*>(AttachNamed(conmodel.DVSIndexTable));
    naming.rit = static_cast<const RealIndexTableEntry*>(AttachNamed(conmodel.RealIndexTable));
    naming.ditcount = conmodel.DITCount;
    naming.ritcount = conmodel.RITCount;
    // Without them no record can be named: end before announcing readiness.
    if (naming.dit == nullptr || naming.rit == nullptr) {
        if (naming.dit) ShmDetachP(const_cast<DVSIndexTableEntry*>(naming.dit));
        if (naming.rit) ShmDetachP(const_cast<RealIndexTableEntry*>(naming.rit));
        tamsel::socket_close(csd);
        tamsel::socket_close(dsd);
        return;
    }

    SharedStore(trk->ServerReady, 0u);
    SharedStore(trk->FromModelFifoIn, 0u);
    for (uint32_t& out : trk->FromModelFifoOut) SharedStore(out, 0u);
    SharedStore(trk->tot_model_names, int32_t(Total_Model_Names));

    auto* buffer =
        static_cast<ShortChangedData*>(std::calloc(kChangeMax, sizeof(ShortChangedData)));
    auto finish = [&] {
        ShmDetachP(const_cast<DVSIndexTableEntry*>(naming.dit));
        ShmDetachP(const_cast<RealIndexTableEntry*>(naming.rit));
        std::free(buffer);
        tamsel::socket_close(csd);
        tamsel::socket_close(dsd);
    };
    if (buffer == nullptr) {
        tamsel::SysError("change list calloc");
        finish();
        return;
    }

    if (names > 0) {
        if (masterdebugflag) Message("\nRegistering %d names:\n", names);
        if (RegisterNames(dsd, csd, buffer, naming) < 0) {
            finish();
            return;
        }
    }
    if (masterdebugflag) Message("\nWaiting for Client. Initial buffer of model data loaded:\n");

    WriteRelayState(NOXEL_STATE_FILE, NOXEL_STATE_TOKEN);

    for (uint32_t& ready : trk->ClientReady) SharedStore(ready, 0u);
    SharedStore(trk->num_threads_active, 1);
    SharedStore(trk->ServerReady, 1u);
    if (masterdebugflag) {
        Message("\nClientReady flag = %u       Waiting for Changes:\n",
                tamsel::SharedLoad(trk->ClientReady[0]));
        WaitSeconds(3);
    }

    for (;;) {
        int n = WaitForChanges(dsd, &timeout, buffer, kChangeMax);
        if (n == -1) break;
        nsec_sleep(10000000);
        if (n > 0) StoreBlock(buffer, n, naming, Listing::Relay);
    }
    finish();
}
