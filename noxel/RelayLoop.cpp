// Noxel's registration and relay loop: the names file, the two channels to
// the local data server, the registrations, the ready announcement and the
// copy of every value change into the tracker's from-model ring.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "FileFacts.h"
#include "Noxel.h"
#include "RegularFile.h"

namespace orven::noxel {

using tamsel::Message;
using tamsel::masterdebugflag;
using tamsel::RelayEnd;
using tamsel::SayEnd;
using tamsel::SharedStore;

namespace {

constexpr int kChangeMax = 250;  // records the change buffer holds
constexpr int kLineMax = files::kNames.line;  // characters of a names file line
constexpr int kBlankName = 30;  // a line without a name registers this many blanks

// The most the names file may hold: every name the model may announce, each
// on a line of the longest length kept, as the refusal line says.
constexpr size_t kMaxNamesFileBytes = files::kNames.bytes;
static_assert(kMaxNamesFileBytes == size_t(kMaxModelNames) * (kLineMax + 1),
              "data/readers.tsv: the names reader's bytes are kMaxModelNames lines of its line and "
              "a line end");

// Moves the next line of the names file's text `rest` into `line`: 1 for a
// line, 0 at the end of the list (end of the file, or a last line without a
// line end). Characters past kLineMax belong to the same line and are
// dropped.
int ReadLine(std::string_view& rest, char* line) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) return 0;
    const size_t n = std::min(end, size_t(kLineMax));
    std::memcpy(line, rest.data(), n);
    line[n] = '\0';
    rest.remove_prefix(end + 1);
    return 1;
}

enum class LineKind { Skip, End, Name };

LineKind Classify(const char* line) {
    if (line[0] == '#') return LineKind::Skip;
    if (line[0] == ' ') return LineKind::End;
    return LineKind::Name;
}

// Moves the next counted line of the names file's text into `line`: false
// at the end of the list.
bool NextName(std::string_view& rest, char* line) {
    while (ReadLine(rest, line)) {
        const LineKind kind = Classify(line);
        if (kind != LineKind::Skip) return kind == LineKind::Name;
    }
    return false;
}

// The fields of a counted line; a missing name stays a run of blanks. A name
// longer than a variable name can be is kept whole, so that the lookup
// refuses it rather than finding a shorter name.
struct NameLine {
    char fdidx[kLineMax + 1];
    char name[kLineMax + 1];
};

// The scan of a counted line's four fields, each as wide as the line:
// "%511s %511s %511s %511s" for a line of 511 characters.
struct ScanFormat {
    char text[4 * 13] = {};
    constexpr ScanFormat() {
        char width[12] = {};
        int digits = 0;
        for (int w = kLineMax; w > 0; w /= 10) width[digits++] = char('0' + w % 10);
        int at = 0;
        for (int f = 0; f < 4; ++f) {
            if (f > 0) text[at++] = ' ';
            text[at++] = '%';
            for (int i = digits; i-- > 0;) text[at++] = width[i];
            text[at++] = 's';
        }
    }
};
constexpr ScanFormat kScanFormat;

void SplitLine(const char* line, NameLine& out) {
    char pri[kLineMax + 1], sec[kLineMax + 1];
    out.fdidx[0] = '\0';
    std::memset(out.name, ' ', kBlankName);
    out.name[kBlankName] = '\0';
    std::sscanf(line, kScanFormat.text, out.fdidx, pri, sec, out.name);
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

// What the relay holds while it runs: its two channels to the data server,
// the segments that name records and the change buffer (held, not
// allocated: no allocation can fail on the way). Close gives back whatever
// is held, so every path of the relay ends through it.
struct Session {
    int dsd = -1;  // data channel
    int csd = -1;  // command channel
    Naming naming;
    ShortChangedData buffer[kChangeMax] = {};

    void Close() {
        if (naming.dit) ShmDetachP(const_cast<DVSIndexTableEntry*>(naming.dit));
        if (naming.rit) ShmDetachP(const_cast<RealIndexTableEntry*>(naming.rit));
        if (csd >= 0) tamsel::socket_close(csd);
        if (dsd >= 0) tamsel::socket_close(dsd);
    }
};

// Stores n records of a block into the tracker's from-model ring, with the
// diagnostic lines of the registration drain or of the relay loop.
enum class Listing { Drain, Relay };

void StoreBlock(ShmTrackerEntry& t, const ShortChangedData* buffer, int n, const Naming& naming,
                Listing listing) {
    if (n > kChangeMax) n = kChangeMax;
    if (masterdebugflag) {
        if (listing == Listing::Drain)
            Message("%-40s %12s %20s\n", "Name", "Index", "Value");
        else
            Message("%-30s %12s %20s\n", "       Name", "Index", "Value");
    }
    for (int i = 0; i < n; ++i) {
        const ShortChangedData& c = buffer[i];
        tamsel::RingAppendChange(t, c.index, c.value);
        if (!masterdebugflag) continue;
        char nb[kModelNameMax + 1];
        const char* name = naming.Name(c.index, nb, sizeof nb);
        if (listing == Listing::Drain)
            Message("%-40s %12ld %20.6g\n", name, long(c.index), c.value);
        else
            Message(" %u  %-30s %12ld %20.6g\n", tamsel::SharedLoad(t.FromModelFifoIn), name,
                    long(c.index), c.value);
    }
}

// Stores the change records already waiting, without blocking; 0 once none
// is left, -1 when the data channel failed.
int Drain(ShmTrackerEntry& t, Session& s) {
    for (;;) {
        timeval polltv{0, 0};
        int n = WaitForChanges(s.dsd, &polltv, s.buffer, kChangeMax);
        if (n == 0) return 0;
        if (masterdebugflag) Message("WaitForChanges returned %d\n", n);
        if (n < 0) return -1;
        StoreBlock(t, s.buffer, n, s.naming, Listing::Drain);
    }
}

// Reads the names file's text; on failure says why and returns none.
std::optional<std::string> ReadNamesFile(const char* file) {
    if (masterdebugflag) Message("File of names to register [%s]: ", file);
    bool over = false;
    Result<std::string> text = ReadRegularFile(file, kMaxNamesFileBytes, &over);
    if (text && !over) return std::move(*text);
    SayEnd<RelayEnd::kNamesFileRefused>(
        file, text ? "larger than " + std::to_string(kMaxNamesFileBytes) + " bytes, the most " +
                         std::to_string(kMaxModelNames) + " names of " +
                         std::to_string(kLineMax + 1) + " characters can fill"
                   : text.failure().Words());
    return std::nullopt;
}

// First pass: counts the names in the file's text, no further than one
// past the most the model may announce; -1, after the refusal line, for a
// file that holds more. Nothing is listed before the count is known good.
int CountNames(const char* file, std::string_view text, char* line) {
    int names = 0;
    std::string_view rest = text;
    while (names <= kMaxModelNames && NextName(rest, line)) ++names;
    if (names > kMaxModelNames) {
        SayEnd<RelayEnd::kTooManyNames>(file, std::to_string(kMaxModelNames));
        return -1;
    }
    if (masterdebugflag) {
        rest = text;
        while (NextName(rest, line)) {
            NameLine nl;
            SplitLine(line, nl);
            Message("Fdid = %s, Name= %s\n", nl.fdidx, nl.name);
        }
        Message("END OF FILE REACHED, total model names = %d\n", names);
    }
    if (names == 0) Message("Found no names in %s\n", file);
    if (masterdebugflag) Message("%s contains %d names to be registered.\n", file, names);
    return names;
}

// How long each wait of the relay loop for changes lasts.
timeval RelayTimeout() {
    timeval timeout{0, 50000};
    if (masterdebugflag) {
        Message("Timeout value for WaitForChanges [%f]: ",
                double(timeout.tv_sec) + double(timeout.tv_usec) / 1e6);
        Message("WaitForChanges timeout = { %ld, %ld }\n", long(timeout.tv_sec),
                long(timeout.tv_usec));
    }
    return timeout;
}

// The data and the command channel to the model's data server; the first
// connection of the process creates the tracker and starts the server. The
// end met, once said, when they cannot be had.
std::optional<RelayEnd> OpenChannels(const ModelTableEntry& model, const char* server, int port,
                                     ShmTrackerEntry* info, Session& s) {
    s.dsd = ConnectToModel(model.ShmID, server, port, info);
    if (s.dsd < 0) {
        SayEnd<RelayEnd::kDataChannelNotOpened>(std::to_string(s.dsd));
        return RelayEnd::kDataChannelNotOpened;
    }
    // Another data server holds this model: its tracker is not ours to write.
    if (trk == nullptr) {
        SayEnd<RelayEnd::kServedByAnother>(
            std::string(model.Model, strnlen(model.Model, sizeof model.Model)));
        return RelayEnd::kServedByAnother;
    }
    s.csd = ConnectToModel(model.ShmID, server, port, info);
    if (s.csd < 0) {
        SayEnd<RelayEnd::kCommandChannelNotOpened>(std::to_string(s.csd));
        return RelayEnd::kCommandChannelNotOpened;
    }
    return std::nullopt;
}

// Attaches a segment named in the tracker copy, read-only.
const void* AttachNamed(const char* stored) {
    char name[kSegmentNameSize];
    std::snprintf(name, sizeof name, "%s", stored);
    const void* view = ShmAttachP(name, 0, 0);
    if (view == nullptr) SayEnd<RelayEnd::kCannotAttach>(stored);
    return view;
}

// The segments that name records; without them no record can be named, and
// the relay ends before it announces readiness.
bool AttachNaming(const ShmTrackerEntry& info, Naming& naming) {
    naming.dit = static_cast<const DVSIndexTableEntry*>(AttachNamed(info.DVSIndexTable));
    naming.rit = static_cast<const RealIndexTableEntry*>(AttachNamed(info.RealIndexTable));
    naming.ditcount = info.DITCount;
    naming.ritcount = info.RITCount;
    return naming.dit != nullptr && naming.rit != nullptr;
}

// Marks the tracker not ready, empties the from-model ring and stores the
// model's name count.
void ResetTracker(ShmTrackerEntry& t, int model_names) {
    SharedStore(t.ServerReady, 0u);
    SharedStore(t.FromModelFifoIn, 0u);
    for (uint32_t& out : t.FromModelFifoOut) SharedStore(out, 0u);
    SharedStore(t.tot_model_names, int32_t(model_names));
}

// Second pass: registers every name of the file, looking for changes before
// each; then asks the data server to send the collected registrations at
// once. False when the data channel failed.
bool RegisterNames(std::string_view rest, char* line, ShmTrackerEntry& t, ShmTrackerEntry* info,
                   Session& s) {
    NameLine nl;
    char last[sizeof nl.name] = "";
    char last_found[sizeof nl.name] = "";
    bool ok = true;
    while (NextName(rest, line)) {
        SplitLine(line, nl);
        if (Drain(t, s) < 0) {
            ok = false;
            break;
        }
        std::memcpy(last, nl.name, sizeof last);
        if (RegisterName(nl.name, kRegister, info, s.csd) >= 0)
            std::memcpy(last_found, nl.name, sizeof last_found);
    }
    if (!ok) return false;
    // The flush goes with a name the model knows: with an unknown one it
    // would be refused and the last registrations would never be sent.
    RegisterName(last_found[0] != '\0' ? last_found : last, kRegister | kFlush, info, s.csd);
    return true;
}

// Writes the state file for the console, then sets the ready flags in the
// tracker.
void AnnounceReady(ShmTrackerEntry& t) {
    WriteRelayState(NOXEL_STATE_FILE, NOXEL_STATE_TOKEN);
    for (uint32_t& ready : t.ClientReady) SharedStore(ready, 0u);
    SharedStore(t.num_threads_active, 1);
    SharedStore(t.ServerReady, 1u);
    if (masterdebugflag) {
        Message("\nClientReady flag = %u       Waiting for Changes:\n",
                tamsel::SharedLoad(t.ClientReady[0]));
        SleepSeconds(3);
    }
}

// Copies every change block into the from-model ring until the data channel
// fails.
void RelayChanges(ShmTrackerEntry& t, Session& s, timeval timeout) {
    for (;;) {
        int n = WaitForChanges(s.dsd, &timeout, s.buffer, kChangeMax);
        if (n == -1) return;
        nsec_sleep(10000000);
        if (n > 0) StoreBlock(t, s.buffer, n, s.naming, Listing::Relay);
    }
}

}  // namespace

RelayEnd waitforchanges(RunState& run) {
    if (run.curmodel.ShmID == -1) {
        SayEnd<RelayEnd::kNoModel>();
        return RelayEnd::kNoModel;
    }
    std::snprintf(run.namesfile, sizeof run.namesfile, "%s", files::kNames.path);
    // Read once: both passes take the same names.
    const std::optional<std::string> text = ReadNamesFile(run.namesfile);
    if (!text) return RelayEnd::kNamesFileRefused;
    const int names = CountNames(run.namesfile, *text, run.line);
    if (names < 0) return RelayEnd::kTooManyNames;
    const timeval timeout = RelayTimeout();

    Session s;
    std::optional<RelayEnd> end =
        OpenChannels(run.curmodel, run.hbserver, run.hbport, &run.conmodel, s);
    if (!end && !AttachNaming(run.conmodel, s.naming)) end = RelayEnd::kCannotAttach;
    if (!end) {
        ResetTracker(*trk, Total_Model_Names);
        if (masterdebugflag && names > 0) Message("\nRegistering %d names:\n", names);
        if (names == 0 || RegisterNames(*text, run.line, *trk, &run.conmodel, s)) {
            if (masterdebugflag)
                Message("\nWaiting for Client. Initial buffer of model data loaded:\n");
            AnnounceReady(*trk);
            RelayChanges(*trk, s, timeout);
        }
        SayEnd<RelayEnd::kDataChannelFailed>();
        end = RelayEnd::kDataChannelFailed;
    }
    s.Close();
    return *end;
}

}  // namespace orven::noxel
