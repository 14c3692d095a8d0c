// Memory use of the library, seen through this program's own malloc: no
// allocation inside ZuFFT, the error codes of failed allocations, and nothing
// left behind by a failed ZuFFTInit or by ZuFFTClose. The sanitizers own
// malloc in their builds, so there these tests are skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "ZufftTestUtil.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZUFFT_COUNTING 0
#else
#define ZUFFT_COUNTING 1
#endif

namespace orven::testing {

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> releases{0};
std::atomic<long> failAt{0};  // the allocation number that fails, 0 for none
// The sizes of the first allocations counted.
constexpr long kSizesKept = 8;
std::atomic<size_t> sizes[kSizesKept];

// Starts counting; the allocation number `fail` (1 = the next) returns null.
void startCounting(long fail = 0) {
    allocations = 0;
    releases = 0;
    failAt = fail;
    counting = true;
}
void stopCounting() { counting = false; }

[[maybe_unused]] bool failThisOne(size_t bytes) {
    if (!counting) return false;
    const long n = ++allocations;
    if (n <= kSizesKept) sizes[n - 1] = bytes;
    return n == failAt;
}

}  // namespace

}  // namespace orven::testing

// The counting malloc replaces the C library's, so it stays a global C
// function.
#if ZUFFT_COUNTING
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) { return orven::testing::failThisOne(n) ? nullptr : __libc_malloc(n); }
void* calloc(size_t n, size_t size) {
    return orven::testing::failThisOne(n * size) ? nullptr : __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    return orven::testing::failThisOne(n) ? nullptr : __libc_realloc(p, n);
}
void free(void* p) {
    if (p && orven::testing::counting) ++orven::testing::releases;
    __libc_free(p);
}
}
#endif

namespace orven::testing {

namespace {

using namespace fft;

#define SKIP_WITHOUT_COUNTING() \
    if (!ZUFFT_COUNTING) GTEST_SKIP() << "the sanitizer owns malloc in this build"

template <class T>
void checkNoAllocation(int n) {
    const int precision = sizeof(T) == sizeof(double) ? 1 : 2;
    const auto x = randomSignal(n, 11, false);
    for (int in : {0x01, 0x0a, 0x06}) {
        for (int out : {0x82, 0x42, 0x04, 0x08, 0x10, 0x50, 0x182}) {
            for (int window : {0, 5}) {
                SCOPED_TRACE("N " + std::to_string(n) + ", in " + std::to_string(in) + ", out " +
                             std::to_string(out) + ", window " + std::to_string(window));
                Handle h = makeHandle(precision, n, 1, in, out, window);
                ASSERT_TRUE(h);
                CallerArrays<T> a(x, in);
                startCounting();
                const int done = ZuFFT(h.get(), a.first.data(), a.second.data());
                stopCounting();
                EXPECT_EQ(done, 1);
                EXPECT_EQ(allocations.load(), 0);
                EXPECT_EQ(releases.load(), 0);
            }
        }
    }
}

TEST(Memory, NoAllocationInsideTheTransform) {
    SKIP_WITHOUT_COUNTING();
    for (int n : {128, 100, 1}) {
        checkNoAllocation<double>(n);
        checkNoAllocation<float>(n);
    }
}

struct FailureCase {
    const char* name;
    int precision, n, windowType, inFlags;
    std::vector<int> errors;  // the code when allocation 1, 2, ... fails
};

TEST(Memory, FailedAllocationsGiveTheirCodeAndLeaveNothing) {
    SKIP_WITHOUT_COUNTING();
    float callers[100] = {};
    const FailureCase cases[] = {
        {"direct, generated window", 1, 100, 5, 0x0a, {5, 6, 7, 8}},
        {"fast, no window", 2, 128, 0, 0x01, {5, 7}},
        {"fast, interleaved, no window", 2, 128, 0, 0x06, {5}},
        {"direct, interleaved, caller's window", 2, 100, 1, 0x06, {5, 8}},
        {"Dolph-Chebyshev scratch counts as the window", 1, 64, 15, 0x0a, {5, 6, 6, 6, 7}},
    };
    for (const FailureCase& c : cases) {
        for (size_t k = 0; k <= c.errors.size(); ++k) {
            SCOPED_TRACE(std::string(c.name) + ", allocation " + std::to_string(k + 1) + " fails");
            int error = -1;
            startCounting(static_cast<long>(k + 1));
            ZuFFTHandle h = ZuFFTInit(c.precision, c.n, 1, c.windowType, callers, c.inFlags, 0x82,
                                      nullptr, 0, &error);
            const long made = allocations - (k < c.errors.size() ? 1 : 0);
            const long freed = releases;
            stopCounting();
            if (k < c.errors.size()) {
                EXPECT_EQ(h, nullptr);
                EXPECT_EQ(error, c.errors[k]);
                EXPECT_EQ(made, freed) << "allocations left behind";
            } else {  // every allocation succeeded: that many, all freed by close
                ASSERT_NE(h, nullptr);
                EXPECT_EQ(error, 0);
                EXPECT_EQ(allocations, static_cast<long>(c.errors.size()));
                startCounting();
                ZuFFTClose(h);
                stopCounting();
                EXPECT_EQ(releases, made - freed);
            }
        }
    }
}

TEST(Memory, BuffersHaveTheirRequestedSizes) {
    SKIP_WITHOUT_COUNTING();
    // ZuFFT.h states the order (handle, window, work buffer, DFT buffer)
    // and the sizes: the window N values, the work and DFT buffers 128
    // bytes a point in double precision, 32 in single.
    struct SizeCase {
        int precision;
        size_t windowBytes, bufferBytes;
    };
    constexpr size_t n = 100;
    for (const SizeCase& c : {SizeCase{1, 8 * n, 128 * n}, SizeCase{2, 4 * n, 32 * n}}) {
        SCOPED_TRACE("precision " + std::to_string(c.precision));
        startCounting();
        ZuFFTHandle h = ZuFFTInit(c.precision, n, 1, 5, nullptr, 0x0a, 0x82, nullptr, 0, nullptr);
        stopCounting();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(allocations, 4);
        EXPECT_EQ(sizes[1], c.windowBytes);
        EXPECT_EQ(sizes[2], c.bufferBytes);
        EXPECT_EQ(sizes[3], c.bufferBytes);
        ZuFFTClose(h);
    }
}

}  // namespace

}  // namespace orven::testing
