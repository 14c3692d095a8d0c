#include "TestLimit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace orven::testing {

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    const Doing* doing;
    std::string what;
    Clock::time_point since;
};

std::mutex g_stepsMutex;
std::vector<Step>& Steps() {
    static std::vector<Step>* steps = new std::vector<Step>;
    return *steps;
}

std::string TestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : "the test";
}

std::string StepsNow() {
    std::lock_guard<std::mutex> hold(g_stepsMutex);
    if (Steps().empty()) return "no step of the kit";
    std::string all;
    const auto now = Clock::now();
    for (const Step& s : Steps()) {
        const long long s_ago =
            std::chrono::duration_cast<std::chrono::seconds>(now - s.since).count();
        all += (all.empty() ? "" : " > ") + s.what + " (for " + std::to_string(s_ago) + " s)";
    }
    return all;
}

}  // namespace

TestLimit::TestLimit(std::string what, int limit_ms) {
    if (!::testing::UnitTest::GetInstance()->current_test_info()) return;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    watch_ = std::thread([this, what = std::move(what), deadline, limit_ms] {
        std::unique_lock<std::mutex> hold(mutex_);
        if (disarmed_.wait_until(hold, deadline, [this] { return done_; })) return;
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.1f", limit_ms / 1000.0);
        const std::string line = "TEST LIMIT: " + TestName() + " ran " + limit +
                                 " s since it took " + what + ", doing: " + StepsNow() +
                                 "; ended here\n";
        (void)!write(STDERR_FILENO, line.data(), line.size());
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
    std::erase_if(Steps(), [this](const Step& s) { return s.doing == this; });
}

}  // namespace orven::testing
