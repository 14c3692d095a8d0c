// Talking to the emulated host's master, terminal and control connection as
// a plain peer would (link orven_peer_kit).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ModelHostProcess.h"
#include "Records.h"
#include "TestSocket.h"

namespace orven::testing {

using modelhost::WireBlockHeader;
using modelhost::WireChange;
using modelhost::WireModelEntry;
using modelhost::WireNameEntry;

// Tests that need not show port 2525 let the system choose the master port,
// so that they never meet another test run on the same machine.
constexpr int kAnyPort = 0;

// A master connection that has been greeted and has consumed the prompt.
inline int GreetedMaster(const ModelHostProcess& host) {
    int fd = ConnectTo(host.address(), host.masterPort());
    std::string accept, prompt;
    if (fd < 0 || !SendAll(fd, std::string("Tamsel testhost tester", 23)) ||
        !RecvString(fd, accept) || accept != "\x01" || !RecvString(fd, prompt) ||
        prompt != "sim> ") {
        CloseFd(fd);
        return -1;
    }
    return fd;
}

inline bool SendCommand(int fd, const std::string& text) {
    return SendAll(fd, text.c_str(), text.size() + 1);
}

inline bool RecvInt(int fd, int32_t& v) { return RecvExact(fd, &v, sizeof v); }

// The strings of a text answer up to (not including) the prompt.
inline std::vector<std::string> TextAnswer(int fd) {
    std::vector<std::string> lines;
    std::string s;
    while (RecvString(fd, s)) {
        if (s == "sim> ") return lines;
        lines.push_back(s);
    }
    lines.push_back("<no prompt>");
    return lines;
}

template <class R>
std::vector<R> RecvRecords(int fd, int count) {
    std::vector<R> out;
    for (int i = 0; i < count; ++i) {
        R r{};
        if (!RecvExact(fd, &r, sizeof r)) break;
        out.push_back(r);
    }
    return out;
}

struct Block {
    std::string text;  // a text line other than GUIDATA, if that came
    WireBlockHeader head{};
    std::vector<WireChange> recs;
};

// Reads the next item of a data link: a change block or a text line.
inline bool RecvBlock(int fd, Block& b, int ms = 3000) {
    b = Block{};
    std::string s;
    if (!RecvString(fd, s, ms)) return false;
    if (s != "GUIDATA") {
        b.text = s.empty() ? "<empty>" : s;
        return true;
    }
    if (!RecvExact(fd, &b.head, sizeof b.head, ms)) return false;
    for (int i = 0; i < b.head.count; ++i) {
        WireChange c{};
        if (!RecvExact(fd, &c, sizeof c, ms)) return false;
        b.recs.push_back(c);
    }
    return true;
}

// A registration block as the data server sends it.
inline bool Register(int fd, int kind, const std::vector<int32_t>& idx) {
    std::string line = "IMAGUI " + std::to_string(kind) + " " + std::to_string(idx.size()) + "\n";
    std::string bytes =
        line + std::string(reinterpret_cast<const char*>(idx.data()), idx.size() * 4);
    return SendAll(fd, bytes);
}

inline const WireChange* Find(const Block& b, int index) {
    for (auto& c : b.recs)
        if (c.index == index) return &c;
    return nullptr;
}

// A value as the control connection's `get` gives it (-99999 for none).
inline double Value(const ModelHostProcess& host, const std::string& name, int* failed = nullptr) {
    std::string r = host.control("get " + name);
    if (r.rfind("OK ", 0) != 0) return -99999;
    char* end = nullptr;
    double v = std::strtod(r.c_str() + 3, &end);
    if (failed) *failed = std::atoi(end);
    return v;
}

// Reads blocks until one satisfies `pred` (bounded).
template <class P>
bool BlockWhere(int fd, Block& b, P pred, int ms = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              end - std::chrono::steady_clock::now())
                                              .count());
        if (RecvBlock(fd, b, std::max(left, 1)) && pred(b)) return true;
    }
    return false;
}

// What a data link has shown: each change block moves the values it
// carries; the clock is the last block's.
struct LinkValues {
    std::map<int, double> value;
    double clock = -1;

    bool next(int fd, int ms = 3000) {
        Block b;
        if (!RecvBlock(fd, b, ms)) return false;
        if (!b.text.empty()) return true;
        clock = b.head.clock;
        for (const auto& c : b.recs) value[c.index] = c.value;
        return true;
    }
};

// Reads a data link up to its first block at or after the model time of
// now, so that every later block shows what the commands given before did.
inline bool CatchUp(const ModelHostProcess& host, int fd, LinkValues& v, int ms = 3000) {
    const std::string r = host.control("clock");
    if (r.rfind("OK ", 0) != 0) return false;
    const double now = std::strtod(r.c_str() + 3, nullptr);
    while (v.clock < now)
        if (!v.next(fd, ms)) return false;
    return true;
}

// Reads a data link's blocks until `done` holds of what the link has shown,
// calling `each` after every block; false when the link fails or `ms` of
// wall time pass first.
template <class D, class F>
bool ReadUntil(int fd, LinkValues& v, D done, F each, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done(v)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !v.next(fd, static_cast<int>(left))) return false;
        each(v);
    }
    return true;
}

// The same until the model clock reaches `until`.
template <class F>
bool WatchUntil(int fd, LinkValues& v, double until, F each, int ms) {
    return ReadUntil(
        fd, v, [until](const LinkValues& x) { return x.clock >= until; }, each, ms);
}

}  // namespace orven::testing
