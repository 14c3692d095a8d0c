// Test equipment of the data server tests: a working folder per test, raw
// client channels that speak the local data server protocol by hand, and
// readers of change blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "Tamsel.h"
#include "TamselTables.h"

namespace orven::testing::dataserver {

// A fresh temporary folder made the working directory while it lives
// (segment files live there), with the library's switches set as the relays
// set them; null when no folder could be made.
std::unique_ptr<ScratchDir> EnterTempWorkDir(const std::string& prefix);

// A connected pair of table descriptors over the loopback address.
struct SocketPair {
    int a = -1;
    int b = -1;
};
SocketPair MakeSocketPair();

// One channel opened by hand: the handshake's two answers.
struct RawChannel {
    int fd = -1;
    std::string count;
    std::string revision;
};
RawChannel OpenRawChannel(int port, unsigned pid);

// Reads one whole change block from a data channel (waiting at most
// timeout_ms for its start): the records, terminator included. Empty when
// no block came in time; a record with index -2 on a broken channel.
std::vector<ShortChangedData> ReadBlock(int fd, int timeout_ms);

// A line on a command channel, with its zero byte.
bool SendLine(int fd, const std::string& line);

// The name directory segment of a made-up model in the working directory:
// records in the given order (the caller sorts them). Fills the tracker
// copy's name and count as a connection would.
struct NameRecord {
    std::string name;
    int offset;
    int continuous;
    int io;
};
bool MakeNameDirectory(const std::vector<NameRecord>& names, ShmTrackerEntry* info);

bool FileExists(const std::string& path);

}  // namespace orven::testing::dataserver
