// Built with ThreadSanitizer together with the library's sources: two
// threads, each with its own handles, transform at once; every result must
// equal the one computed before the threads started. Exit status 0 when all
// agree; the sanitizer fails the run on any data race.
#include <cstdio>
#include <thread>
#include <vector>

#include "ZufftTestUtil.h"

namespace orven::testing {

namespace {

using namespace fft;

struct Job {
    int precision, n, direction, inFlags, outFlags, window;
};

template <class T>
std::vector<T> runOnce(ZuFFTHandle h, const Job& job) {
    CallerArrays<T> a(randomSignal(job.n, 7u * job.n, false), job.inFlags);
    ZuFFT(h, a.first.data(), a.second.data());
    std::vector<T> all = a.first;
    all.insert(all.end(), a.second.begin(), a.second.end());
    return all;
}

// Runs the job's transform `rounds` times on one handle; true when every
// result equals the first.
template <class T>
bool repeat(const Job& job, int rounds) {
    Handle h =
        makeHandle(job.precision, job.n, job.direction, job.inFlags, job.outFlags, job.window);
    if (!h) return false;
    const auto want = runOnce<T>(h.get(), job);
    bool same = true;
    for (int r = 0; r < rounds; ++r) same = same && runOnce<T>(h.get(), job) == want;
    return same;
}

}  // namespace

}  // namespace orven::testing

int main() {
    using namespace orven::testing;
    const Job a = {2, 128, -1, 0x0a, 0x82, 0};  // the console's handle
    const Job b = {1, 100, 1, 0x06, 0x50, 7};  // direct, in the caller's array
    bool okA = false, okB = false, okC = false;
    std::thread ta([&] { okA = repeat<float>(a, 200); });
    std::thread tb([&] { okB = repeat<double>(b, 50); });
    okC = repeat<float>(a, 100);
    ta.join();
    tb.join();
    if (!(okA && okB && okC)) {
        std::fprintf(stderr, "results differ between runs: %d %d %d\n", okA, okB, okC);
        return 1;
    }
    std::puts("two handles in two threads: results agree");
    return 0;
}
