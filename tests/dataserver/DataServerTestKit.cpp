/*
 * Sets up the pieces a data server test works with: a scratch folder, socket pairs, hand-driven
 * channels and a name directory segment. Descriptors are handed back open, so closing them falls
 * to the caller. Failures come back as null, false, -1 or marker records, not as test assertions.
 */
#include "DataServerTestKit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace orven::testing::dataserver {

std::unique_ptr<ScratchDir> EnterTempWorkDir(const std::string& prefix) {
    auto dir = std::make_unique<ScratchDir>(prefix, ScratchDir::kEnter);
    if (!dir->ok()) return nullptr;
    tamsel::SocketsInit();
    tamsel::DEBUG.store(0);
    return dir;
}

SocketPair MakeSocketPair() {
    SocketPair p;
    int port = 0;
    const int listener = OpenLocalServerConnection(1, &port);
    if (listener < 0) return p;
    p.a = OpenClientConnection("127.0.0.1", port);
    // One thread can do both ends, since the kernel completes the connection into the listen queue
    // before accept runs.
    if (p.a >= 0) p.b = tamsel::socket_accept(listener, nullptr, nullptr);
    tamsel::socket_close(listener);
    return p;
}

RawChannel OpenRawChannel(int port, unsigned pid) {
    RawChannel c;
    c.fd = OpenClientConnection("127.0.0.1", port);
    if (c.fd < 0) return c;
    char buf[64];
    // For pid 1234 the line sent is "1234 0". If a later step fails, fd stays open and the
    // unanswered strings stay empty.
    if (SockPutS(c.fd, (std::to_string(pid) + " 0").c_str()) <= 0) return c;
    if (SockGetS(c.fd, buf, sizeof buf) > 0) c.count = buf;
    if (SockGetS(c.fd, buf, sizeof buf) > 0) c.revision = buf;
    return c;
}

std::vector<ShortChangedData> ReadBlock(int fd, int timeout_ms) {
    std::vector<ShortChangedData> out;
    if (WaitOnSocket(fd, timeout_ms) != 1) return out;
    char preamble[16];
    if (SockGetS(fd, preamble, sizeof preamble) < 0 || strcmp(preamble, "C") != 0) {
        out.push_back({-2, 0, 0.0});
        return out;
    }
    for (;;) {
        ShortChangedData r{};
        if (SockGet(fd, &r, sizeof r) != static_cast<int>(sizeof r)) {
            // Records read before the break stay in front of the -2 marker, so check the last
            // element.
            out.push_back({-2, 0, 0.0});
            return out;
        }
        out.push_back(r);
        if (r.index == -1) return out;
    }
}

bool SendLine(int fd, const std::string& line) {
    // The expected count includes the zero byte: "abc" must report 4.
    return SockPutS(fd, line.c_str()) == static_cast<int>(line.size()) + 1;
}

bool MakeNameDirectory(const std::vector<NameRecord>& names, ShmTrackerEntry* info) {
    char name[kShmNameMax];
    if (ShmFileGen(name, sizeof name, "testhost", HUBRIN_PORT, 0, NAME_DIRECTORY_SEGMENT) != 0)
        return false;
    const int size = static_cast<int>(names.size() * sizeof(RealIndexTableEntry));
    auto* dir = static_cast<RealIndexTableEntry*>(ShmAttachP(name, tamsel::LIB_O_RDWR, size));
    if (!dir) return false;
    for (size_t i = 0; i < names.size(); ++i) {
        snprintf(dir[i].ModelName, sizeof dir[i].ModelName, "%s", names[i].name.c_str());
        dir[i].Offset = names[i].offset;
        dir[i].Continuous = names[i].continuous;
        dir[i].IO = names[i].io;
    }
    // Clears the whole entry, so anything the caller stored in it earlier is lost.
    memset(info, 0, sizeof *info);
    snprintf(info->RealIndexTable, sizeof info->RealIndexTable, "%s", name);
    info->RITCount = static_cast<int32_t>(names.size());
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace orven::testing::dataserver
