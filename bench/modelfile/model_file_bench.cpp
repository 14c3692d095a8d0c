// Times the validator (which asks the emulated host for the model's verdict)
// on a follow chain of 1,048,575 links and on one timer of 100,000 holds:
// each must be validated within 10 s in 1 GB, as the sample's build runs it.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "ModelHostProcess.h"
#include "ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using namespace orven::testing;

constexpr double kGoalSeconds = 10;
constexpr long kGoalKb = 1 << 20;
constexpr int kRuns = 3;

// Each variable follows the next; the last stands.
std::string Chain(int n) {
    std::ostringstream out;
    out << "model M\nindexes " << n << "\n";
    for (int i = 0; i + 1 < n; ++i)
        out << "var " << i << " V" << i << " 1 0 follow V" << i + 1 << "\n";
    out << "var " << n - 1 << " V" << n - 1 << " 1 7 const\n";
    return out.str();
}

std::string Timer(int holds) {
    std::ostringstream out;
    out << "model M\nvar 0 T 1 0 timer 1";
    for (int i = 1; i <= holds; ++i) out << " H" << i;
    out << "\n";
    for (int i = 1; i <= holds; ++i) out << "var " << i << " H" << i << " 0 1 const\n";
    return out.str();
}

// Runs the validator on `model` kRuns times; false when a run misses a goal.
bool Measure(const ScratchDir& dir, const char* what, const std::string& model) {
    const std::string sample = dir.file("sample");
    if (!WriteFile(sample + "/SkyraneModel.def", model)) return false;
    double worst = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const RunResult r =
            RunToEnd(Launch({ORVEN_PYTHON, std::string(ORVEN_DATAGEN_DIR) + "/validate.py", sample,
                             "--host", ModelHostProcess::binary(), "--no-decode"}),
                     120000);
        worst = std::max(
            worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // the model is no model of the sample: one breach says so
        if (r.status != 1 || r.output.find("needs \"model NAME\"") == std::string::npos) {
            std::printf("%s: unexpected verdict (status %d):\n%s\n", what, r.status,
                        r.output.c_str());
            return false;
        }
    }
    rusage use{};
    getrusage(RUSAGE_CHILDREN, &use);  // the largest child so far
    const bool met = worst <= kGoalSeconds && use.ru_maxrss <= kGoalKb;
    std::printf("%-32s slowest of %d: %6.2f s (goal %.0f s), peak %7ld KB (goal %ld KB): %s\n",
                what, kRuns, worst, kGoalSeconds, use.ru_maxrss, kGoalKb, met ? "met" : "MISSED");
    return met;
}

}  // namespace

int main() {
    const ScratchDir dir("model-file-bench");
    if (!dir.ok()) return 2;
    fs::copy(ORVEN_SAMPLE_DIR, dir.file("sample"), fs::copy_options::recursive);
    bool met = Measure(dir, "timer of 100,000 holds", Timer(100000));
    met = Measure(dir, "follow chain of 1,048,575 links", Chain(1048575)) && met;
    return met ? 0 : 1;
}
