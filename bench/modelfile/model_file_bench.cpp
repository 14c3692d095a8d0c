// Times what a user runs, the whole validation of a sample directory (the
// validator asks the emulated host for the model's verdict and its series):
// the sample as generated within 3 s; a copy whose countdown lists 100,000
// holds within twice the sample's time; a follow chain of 1,048,575 links
// and one timer of 100,000 holds within 10 s; each in 1 GB. The validation
// refuses the chain at its head (it is no model of the sample's indexes), so
// the validator's reading of the host's verdict on it, every variable, is
// timed on its own, against the same goals; beside them, the host's own time
// for its verdict.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ModelHostProcess.h"
#include "ScratchDir.h"

namespace orven::bench {

namespace {

namespace fs = std::filesystem;
using namespace orven::testing;

constexpr double kSampleSeconds = 3;
constexpr double kLargeSeconds = 10;
constexpr long kGoalKb = 1 << 20;
constexpr int kRuns = 3;
const char* const kModel = "/SkyraneModel.def";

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

// The sample's model with its countdown's holds named again and again, to
// `holds` in all.
std::string ManyHolds(const std::string& model, int holds) {
    std::istringstream in(model);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.size() > 7 && w[0] == "var" && w[5] == "timer") {
            const std::vector<std::string> own(w.begin() + 7, w.end());
            for (int k = static_cast<int>(own.size()); k < holds; ++k)
                line += " " + own[static_cast<std::size_t>(k) % own.size()];
        }
        out << line << "\n";
    }
    return out.str();
}

// The slowest of kRuns runs of `argv`, which must end as `want` says
// (status and a line of its output); a negative time when one does not.
double Slowest(const std::vector<std::string>& argv, int status, const std::string& line) {
    double worst = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = RunToEnd(Launch(argv), 120000);
        worst = std::max(
            worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (r.status != status || r.output.find(line) == std::string::npos) {
            std::printf("%s: unexpected end (status %d):\n%s\n", argv[1].c_str(), r.status,
                        r.output.substr(0, 2000).c_str());
            return -1;
        }
    }
    return worst;
}

// The whole validation of `dir`.
double Validate(const std::string& dir, int status, const std::string& line) {
    return Slowest({ORVEN_PYTHON, std::string(ORVEN_DATAGEN_DIR) + "/validate.py", dir, "--host",
                    ModelHostProcess::binary()},
                   status, line);
}

// The validator's reading of the host's verdict on the model of `dir`,
// which the validation leaves out for a model of other indexes than the
// sample's (verdict_bench.py); it must read `vars` variables.
double ReadVerdict(const std::string& dir, const std::string& vars) {
    return Slowest(
        {ORVEN_PYTHON, ORVEN_VERDICT_BENCH, ORVEN_DATAGEN_DIR, dir, ModelHostProcess::binary()}, 0,
        vars + " variables read");
}

// The slowest of kRuns verdicts of the host alone on `model` (its own part
// of a validation, for comparison); a negative time when one fails.
double HostAlone(const std::string& model) {
    double worst = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const RunResult r =
            RunToEnd(Launch({"/bin/sh", "-c", "exec \"$0\" --check \"$1\" >/dev/null",
                             ModelHostProcess::binary(), model}),
                     120000);
        worst = std::max(
            worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (r.status != 0) {
            std::printf("%s: the host's verdict ends with status %d:\n%s\n", model.c_str(),
                        r.status, r.output.substr(0, 2000).c_str());
            return -1;
        }
    }
    return worst;
}

// Prints a figure against its goals; false when it misses one.
bool Report(const char* what, double seconds, double goal) {
    rusage use{};
    getrusage(RUSAGE_CHILDREN, &use);  // the largest child so far
    const bool met = seconds >= 0 && seconds <= goal && use.ru_maxrss <= kGoalKb;
    std::printf("%-40s slowest of %d: %6.2f s (goal %.2f s), peak %7ld KB (goal %ld KB): %s\n",
                what, kRuns, seconds, goal, use.ru_maxrss, kGoalKb, met ? "met" : "MISSED");
    return met;
}

}  // namespace

}  // namespace orven::bench

int main() {
    using namespace orven::bench;
    const ScratchDir dir("model-file-bench");
    if (!dir.ok()) return 2;
    const std::string sample = dir.file("sample");
    fs::copy(ORVEN_SAMPLE_DIR, sample, fs::copy_options::recursive);
    const std::string meets = "meets every rule";
    const double base = Validate(sample, 0, meets);
    bool met = Report("the sample", base, kSampleSeconds);

    const std::string model = ReadFile(sample + kModel);
    if (!WriteFile(sample + kModel, ManyHolds(model, 100000))) return 2;
    met = Report("the sample, its countdown of 100,000 holds", Validate(sample, 0, meets),
                 2 * base) &&
          met;

    const std::string breach = "needs \"model NAME\"";  // no model of the sample: one breach
    if (!WriteFile(sample + kModel, Timer(100000))) return 2;
    met = Report("timer of 100,000 holds", Validate(sample, 1, breach), kLargeSeconds) && met;
    if (!WriteFile(sample + kModel, Chain(1048575))) return 2;
    met = Report("follow chain of 1,048,575 links", Validate(sample, 1, breach), kLargeSeconds) &&
          met;
    met = Report("  its verdict read, every variable", ReadVerdict(sample, "1048575"),
                 kLargeSeconds) &&
          met;
    std::printf("%-40s slowest of %d: %6.2f s\n", "  of it the host alone", kRuns,
                HostAlone(sample + kModel));
    return met ? 0 : 1;
}
