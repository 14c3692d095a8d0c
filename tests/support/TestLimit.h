// How long a test may run, timed from the moment it holds its address: the
// wait for an address another run of the suite holds has its own bound and
// is not counted. CTest's limit covers both (cmake/Orven.cmake).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace orven::testing {

// The bound of the wait for an address, and the time a test may take once
// it holds it.
constexpr int kAddressWaitMs = ORVEN_ADDRESS_WAIT_S * 1000;
constexpr int kTestLimitMs = ORVEN_TEST_LIMIT_S * 1000;

// A watchdog: when it is still armed `limit_ms` after its making, it ends
// the process (the test) with a line naming the test, `what` it guards and
// the steps (Doing) under way then. Outside a test (a benchmark that uses
// a test kit) it does nothing.
class TestLimit {
  public:
    TestLimit(std::string what, int limit_ms);
    ~TestLimit();  // disarms it
    TestLimit(const TestLimit&) = delete;
    TestLimit& operator=(const TestLimit&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable disarmed_;
    bool done_ = false;
    std::thread watch_;
};

// A step a test or its kit is taking, named in the watchdog's line while it
// lasts; steps under way inside it follow its name. With none under way the
// line names the step that ended last.
class Doing {
  public:
    explicit Doing(std::string step);
    ~Doing();
    // The step goes on as the next one of a sequence, timed from now.
    void Then(std::string step);
    Doing(const Doing&) = delete;
    Doing& operator=(const Doing&) = delete;
};

}  // namespace orven::testing
