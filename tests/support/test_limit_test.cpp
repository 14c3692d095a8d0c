// A test's time limit starts once it holds its address: a wait for an
// address another run's test holds is not counted, and a test that then
// runs past its limit is ended with a line naming it and what it was doing.
#include "ModelHostProcess.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A test process of its own running `body` (from this single-threaded
// process, so nothing is held by a thread fork leaves behind), its
// standard error into `errors`.
ChildProcess Fork(const std::function<void()>& body, const std::string& errors = "/dev/null") {
    return ChildProcess::Fork([&] {
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) dup2(fd, STDERR_FILENO);
        body();
    });
}

// The child's exit status once it ends, within `ms`; -1 when it did not.
int Ended(ChildProcess& child, int ms) {
    const int status = child.wait(ms);
    if (status == -1) child.stop(0);
    return status;
}

// The lock's files of a name of this test, gone with it.
struct Address {
    Address() : name("test-limit-" + std::to_string(getpid())) {}
    ~Address() {
        unlink(AddressLock::FilePath(name).c_str());
        unlink(AddressLock::QueuePath(name).c_str());
    }
    std::string name;
};

TEST(TestLimit, StartsOnceTheAddressIsHeld) {
    const Address address;
    constexpr int kLimitMs = 2000, kHeldByOtherMs = 4000;
    int held[2], waited[2];
    ASSERT_EQ(pipe2(held, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(waited, O_CLOEXEC), 0);
    // Another run's test holds the address twice as long as this one's limit.
    ChildProcess other = Fork([&] {
        const AddressLock lock(address.name);
        (void)!write(held[1], "x", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(kHeldByOtherMs));
    });
    ASSERT_TRUE(other.started());
    close(held[1]);
    char c;
    ASSERT_EQ(read(held[0], &c, 1), 1);
    const std::string errors = ::testing::TempDir() + "test-limit-waiter.err";
    ChildProcess waiter = Fork(
        [&] {
            const auto start = Clock::now();
            const AddressLock lock(address.name, 20000, kLimitMs);
            const int ms = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                    .count());
            (void)!write(waited[1], &ms, sizeof ms);
            // Most of its limit, once held.
            std::this_thread::sleep_for(std::chrono::milliseconds(kLimitMs / 2));
        },
        errors);
    ASSERT_TRUE(waiter.started());
    close(waited[1]);
    const int waiterStatus = Ended(waiter, 30000);
    EXPECT_EQ(Ended(other, 30000), 0);
    int ms = 0;
    ASSERT_EQ(read(waited[0], &ms, sizeof ms), static_cast<ssize_t>(sizeof ms))
        << "the waiter never held the address: " << ReadFile(errors);
    EXPECT_GT(ms, kLimitMs) << "it waited no longer than its limit";
    EXPECT_EQ(waiterStatus, 0) << "status " << waiterStatus << ": " << ReadFile(errors);
    close(held[0]);
    close(waited[0]);
}

// The line's text with each run of digits as "#".
std::string DigitsAsHash(const std::string& line) {
    std::string out;
    for (char c : line)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            out += c;
        else if (out.empty() || out.back() != '#')
            out += '#';
    return out;
}

// What a test past its limit was doing, as its line names it.
struct Overrun {
    const char* what;
    std::function<void(const std::function<void()>& sleep)> body;
    std::string doing;  // seconds as "#"
};
const Overrun kOverruns[] = {
    {"a step under way",
     [](const auto& sleep) {
         const Doing step("sleeping past the limit");
         sleep();
     },
     "sleeping past the limit (for # s)"},
    {"a step inside another",
     [](const auto& sleep) {
         const Doing outer("checking a console");
         const Doing inner("waiting for its window");
         sleep();
     },
     "checking a console (for # s) > waiting for its window (for # s)"},
    {"the second step of a sequence",
     [](const auto& sleep) {
         Doing step("the first check");
         step.Then("the second check");
         sleep();
     },
     "the second check (for # s)"},
    {"no step under way after one ended",
     [](const auto& sleep) {
         { const Doing step("a wait that ended"); }
         sleep();
     },
     "no named step, the last (a wait that ended) ended # s before"},
    {"no step at all", [](const auto& sleep) { sleep(); }, "no named step, none ended before"},
};

TEST(TestLimit, EndsATestThatRunsPastItWithALineNamingIt) {
    constexpr int kLimitMs = 1000;
    for (const Overrun& o : kOverruns) {
        const Address address;
        const std::string errors = ::testing::TempDir() + "test-limit-overrun.err";
        const auto start = Clock::now();
        ChildProcess test = Fork(
            [&] {
                const AddressLock lock(address.name, 20000, kLimitMs);
                o.body([] { std::this_thread::sleep_for(30s); });
            },
            errors);
        ASSERT_TRUE(test.started()) << o.what;
        const int status = Ended(test, 20000);
        const auto ran = Clock::now() - start;
        EXPECT_EQ(status, 1) << o.what;
        EXPECT_GE(ran, std::chrono::milliseconds(kLimitMs)) << o.what;
        EXPECT_EQ(DigitsAsHash(ReadFile(errors)),
                  DigitsAsHash("TEST LIMIT: TestLimit.EndsATestThatRunsPastItWithALineNamingIt "
                               "ran 1.0 s since it took the address " +
                               address.name + ", doing: ") +
                      o.doing + "; ended here\n")
            << o.what;
    }
}

}  // namespace

}  // namespace orven::testing
