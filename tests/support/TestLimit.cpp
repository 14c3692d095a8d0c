/*
 * Ends the test process when a test overruns its time limit, with a line that tells what it was
 * doing. Each TestLimit runs a thread that sleeps until its deadline or until the destructor
 * disarms it. Doing objects keep a shared list of named steps under one mutex, and the thread
 * reads that list for its message.
 */
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace orven::testing {

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    // Identifies the entry's owner by address; it is compared but not followed.
    const Doing* doing;
    std::string what;
    Clock::time_point since;
};

std::mutex g_stepsMutex;
std::vector<Step>& Steps() {
    // Allocated and never freed, so the list still exists for steps that end while static objects
    // are being destroyed.
    static std::vector<Step>* steps = new std::vector<Step>;
    return *steps;
}
// The step that ended last, and when; under g_stepsMutex.
Step& LastEnded() {
    static Step* last = new Step{nullptr, "", {}};
    return *last;
}

long long SecondsSince(Clock::time_point since, Clock::time_point now) {
    // Whole seconds, cut and not rounded: 1.9 s gives 1.
    return std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

std::string TestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "the test";
}

std::string StepsNow() {
    std::lock_guard<std::mutex> hold(g_stepsMutex);
    const auto now = Clock::now();
    if (Steps().empty()) {
        const Step& last = LastEnded();
        if (last.what.empty()) return "no named step, none ended before";
        return "no named step, the last (" + last.what + ") ended " +
               std::to_string(SecondsSince(last.since, now)) + " s before";
    }
    std::string all;
    // Steps appear in the order they began, for example "load (for 12 s) > wait (for 3 s)".
    for (const Step& s : Steps())
        all += (all.empty() ? "" : " > ") + s.what + " (for " +
               std::to_string(SecondsSince(s.since, now)) + " s)";
    return all;
}

}  // namespace

TestLimit::TestLimit(std::string what, int limit_ms) {
    // Outside a running test no thread starts, and the destructor then finds nothing to join.
    if (!::testing::UnitTest::GetInstance()->current_test_info()) return;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    watch_ = std::thread([this, what = std::move(what), deadline, limit_ms] {
        std::unique_lock<std::mutex> hold(mutex_);
        // Returns true once done_ is set, even if that happened before the wait began; false means
        // the deadline passed.
        if (disarmed_.wait_until(hold, deadline, [this] { return done_; })) return;
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.1f", limit_ms / 1000.0);
        const std::string line = "TEST LIMIT: " + TestName() + " ran " + limit +
                                 " s since it took " + what + ", doing: " + StepsNow() +
                                 "; ended here\n";
        (void)!write(STDERR_FILENO, line.data(), line.size());
        // Ends the process at once from this thread, without destructors or exit handlers, which
        // could wait on the stuck test.
        _exit(1);
    });
}

TestLimit::~TestLimit() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        done_ = true;
    }
    disarmed_.notify_all();
    if (watch_.joinable()) watch_.join();
}

Doing::Doing(std::string step) {
    std::lock_guard<std::mutex> hold(g_stepsMutex);
    Steps().push_back({this, std::move(step), Clock::now()});
}

Doing::~Doing() {
    std::lock_guard<std::mutex> hold(g_stepsMutex);
    std::vector<Step>& steps = Steps();
    // Found by owner and not taken from the end, because steps on different threads need not end
    // in reverse order.
    const auto mine =
        std::find_if(steps.begin(), steps.end(), [this](const Step& s) { return s.doing == this; });
    if (mine == steps.end()) return;
    LastEnded() = {nullptr, std::move(mine->what), Clock::now()};
    steps.erase(mine);
}

void Doing::Then(std::string step) {
    std::lock_guard<std::mutex> hold(g_stepsMutex);
    // Replaces the step in its place in the list and restarts its time; the old step is not
    // recorded in LastEnded.
    for (Step& s : Steps())
        if (s.doing == this) s = {this, std::move(step), Clock::now()};
}

}  // namespace orven::testing
