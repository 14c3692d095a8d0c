// A second process for the segment and ring tests. It reads one request a
// line on standard input and answers with one line on standard output that
// begins with "= " (the library's own lines may come in between):
//   attach NAME FLAGS SIZE   -> ok | fail     (the view becomes current)
//   read OFF                 -> the byte at OFF of the current view
//   write OFF VALUE          -> ok
//   remove NAME              -> the result of ShmRemoveP
//   serve COUNT REPLY POLLUS -> ok COUNT | bad ... | timeout
//     takes COUNT commands "S<n>" from the current view as a tracker, with n
//     rising by one from the first; with REPLY 1 stores "R<n>" for each;
//     sleeps POLLUS microseconds whenever the ring is empty.
// End of input ends the process.
#include "ShmToolsPOSIX.h"
#include "TamselRings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace orven::testing {

namespace {

std::string Serve(ShmTrackerEntry& t, long count, bool reply, long pollus) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    long expected = -1;
    char text[kCommandTextSize];
    uint32_t thr = 0;
    for (long taken = 0; taken < count;) {
        if (tamsel::RingTakeCommand(t, text, &thr) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return "timeout";
            if (pollus > 0) usleep(useconds_t(pollus));
            continue;
        }
        long n = text[0] == 'S' ? strtol(text + 1, nullptr, 10) : -2;
        if (expected >= 0 && n != expected)
            return "bad expected " + std::to_string(expected) + " got " + text;
        expected = n + 1;
        if (reply) {
            char r[32];
            snprintf(r, sizeof r, "R%ld", n);
            tamsel::RingStoreReply(t, r, thr);
        }
        ++taken;
    }
    return "ok " + std::to_string(count);
}

}  // namespace

}  // namespace orven::testing

int main() {
    using namespace orven::testing;
    unsigned char* view = nullptr;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string op;
        in >> op;
        std::string answer = "unknown";
        if (op == "attach") {
            std::string name;
            int flags = 0, size = 0;
            in >> name >> flags >> size;
            char buf[kShmNameMax];
            snprintf(buf, sizeof buf, "%s", name.c_str());
            void* v = ShmAttachP(buf, flags, size);
            if (v != nullptr) view = static_cast<unsigned char*>(v);
            answer = v != nullptr ? "ok" : "fail";
        } else if (op == "read" && view != nullptr) {
            long off = 0;
            in >> off;
            answer = std::to_string(int(view[off]));
        } else if (op == "write" && view != nullptr) {
            long off = 0;
            int value = 0;
            in >> off >> value;
            view[off] = static_cast<unsigned char>(value);
            answer = "ok";
        } else if (op == "remove") {
            std::string name;
            in >> name;
            char buf[kShmNameMax];
            snprintf(buf, sizeof buf, "%s", name.c_str());
            answer = std::to_string(ShmRemoveP(buf));
        } else if (op == "serve" && view != nullptr) {
            long count = 0, reply = 0, pollus = 0;
            in >> count >> reply >> pollus;
            answer = Serve(*reinterpret_cast<ShmTrackerEntry*>(view), count, reply != 0, pollus);
        }
        std::cout << "= " << answer << std::endl;
    }
    return 0;
}
