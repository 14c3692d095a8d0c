// Every way the relays Noxel and Pilvar end: the end, the exit status it
// ends with and the line that says why. A relay reads both from this one
// table; a relay that works never ends by itself (it relays until the
// console stops it), so every end here is a failure and none ends with 0.
#pragma once

#include <string>
#include <string_view>

#include "win.h"

namespace tamsel {

enum class RelayEnd {
    // Both relays.
    kNotThisConsolesRelay,  // beside a console that did not start it
    kNoAddressFile,  // the model host's address file cannot be read
    kNoHostToken,  // the address file names no host
    kStateFileUnwritable,  // the state file cannot be put in place
    // Noxel.
    kNoModel,  // no running model (or no master to ask)
    kNamesFileRefused,  // the names file: missing, unreadable, no regular file, over its bytes
    kTooManyNames,  // more names than the model may announce
    kDataChannelNotOpened,  // the first ConnectToModel failed
    kCommandChannelNotOpened,  // the second ConnectToModel failed
    kServedByAnother,  // another data server holds the model
    kCannotAttach,  // a segment named in the tracker cannot be attached
    kDataChannelFailed,  // the data channel failed (the data server ended)
    // Pilvar.
    kVantorLinkFailed,  // the command link to the model terminal
    kTrackerMissing,  // no tracker (Noxel has not made it) or none whole
};

struct RelayEndRow {
    RelayEnd end;
    int status;
    // The line, every "%s" a detail the relay fills in.
    const char* line;
};

inline constexpr RelayEndRow kRelayEnds[] = {
    {RelayEnd::kNotThisConsolesRelay, 1, "%s\n"},
    {RelayEnd::kNoAddressFile, 1, "Error opening modelserveraddress File\n%s: %s\n"},
    {RelayEnd::kNoHostToken, 1,
     "Cannot read the modelserveraddress file to retrieve IP address of host\n"},
    {RelayEnd::kStateFileUnwritable, 1,
     "Error opening %s OUTPUT file!\n%s: %s\nPress ENTER to continue...\n"},
    {RelayEnd::kNoModel, 1, "Choose a model first!\n"},
    {RelayEnd::kNamesFileRefused, 1, "%s: fopen: %s\n"},
    {RelayEnd::kTooManyNames, 1, "%s: more than %s names, the most the model may announce\n"},
    {RelayEnd::kDataChannelNotOpened, 1,
     "\nError  ConnectToModel for Data socket descriptor returned: %s\n"},
    {RelayEnd::kCommandChannelNotOpened, 1,
     "\nError   ConnectToModel for Command socket descriptor returned: %s\n"},
    {RelayEnd::kServedByAnother, 1,
     "waitforchanges: Model %s is already served by another data server\n"},
    {RelayEnd::kCannotAttach, 1, "waitforchanges: Cannot attach %s\n"},
    {RelayEnd::kDataChannelFailed, 1, "waitforchanges: the data channel has failed\n"},
    {RelayEnd::kVantorLinkFailed, 1, "\n\n\nERROR.... OpenVantorPort Failed\n\n\n"},
    {RelayEnd::kTrackerMissing, 1, "ConnectToModel: ShmAttachP: Failed to create tracker: %s\n"},
};

constexpr const RelayEndRow& EndRow(RelayEnd end) {
    for (const RelayEndRow& row : kRelayEnds)
        if (row.end == end) return row;
    throw "every end has its row";  // a constant expression fails to compile here
}

constexpr int EndStatus(RelayEnd end) { return EndRow(end).status; }

// How many details a line takes.
constexpr int EndDetails(std::string_view line) {
    int n = 0;
    for (size_t at = line.find("%s"); at != std::string_view::npos; at = line.find("%s", at + 2))
        ++n;
    return n;
}

// The line of `end` with its details in order.
inline std::string FillEndLine(std::string_view line, const std::string_view* details) {
    std::string out;
    for (size_t at = 0;;) {
        const size_t next = line.find("%s", at);
        out += line.substr(at, next - at);
        if (next == std::string_view::npos) return out;
        out += *details++;
        at = next + 2;
    }
}

template <RelayEnd end, class... Detail>
std::string EndLine(const Detail&... details) {
    static_assert(sizeof...(details) == EndDetails(EndRow(end).line),
                  "one detail for each %s of the end's line");
    const std::string_view each[] = {std::string_view(details)..., {}};
    return FillEndLine(EndRow(end).line, each);
}

// Prints the line of `end` with its details.
template <RelayEnd end, class... Detail>
void SayEnd(const Detail&... details) {
    Message("%s", EndLine<end>(details...).c_str());
}

}  // namespace tamsel
