// Times what a user runs, the whole validation of a sample directory (the
// validator asks the emulated host for the model's verdict and its series):
// the sample as generated within 3 s; a copy whose countdown lists 100,000
// holds within twice the sample's time; a follow chain of 1,048,575 links
// and one timer of 100,000 holds within 10 s; each in 1 GB. The validation
// refuses the chain at its head (it is no model of the sample's indexes), so
// the validator's reading of the host's verdict on it, every variable, is
// timed on its own, within twice the host's own time and memory for its
// verdict; beside the sample and the chain, the host's own --check.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The slowest and the median of kRuns runs of a program, and the peak
// memory of the largest process of any of them.
struct Figures {
    double slowest = -1, median = -1;  // negative: a run did not end as it must
    long peakKb = 0;
};

// One run of `argv` to its end, from a process of its own, so that the peak
// memory read is that of this run's processes alone: its time, exit status,
// output, and the largest resident size of the run's processes.
struct OneRun {
    double seconds = -1;
    int status = -1;
    long peakKb = 0;
    std::string output;
};

OneRun RunOnce(const std::vector<std::string>& argv) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        return {};
    }
    if (pid == 0) {
        close(ends[0]);
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = RunToEnd(Launch(argv), 120000);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage use{};
        getrusage(RUSAGE_CHILDREN, &use);
        const std::string report = std::to_string(seconds) + " " + std::to_string(r.status) + " " +
                                   std::to_string(use.ru_maxrss) + "\n" + r.output;
        for (size_t at = 0; at < report.size();) {
            const ssize_t n = write(ends[1], report.data() + at, report.size() - at);
            if (n <= 0) _exit(1);
            at += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(ends[1]);
    std::string report;
    char buf[65536];
    for (ssize_t n; (n = read(ends[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    OneRun run;
    std::istringstream head(report.substr(0, report.find('\n')));
    if (!(head >> run.seconds >> run.status >> run.peakKb)) return {};
    run.output = report.substr(report.find('\n') + 1);
    return run;
}

// kRuns runs of `argv`, each of which must end as `status` and a line of its
// output say.
Figures Measure(const std::vector<std::string>& argv, int status, const std::string& line) {
    Figures f;
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const OneRun r = RunOnce(argv);
        if (r.seconds < 0 || r.status != status || r.output.find(line) == std::string::npos) {
            std::printf("%s: unexpected end (status %d):\n%s\n", argv[1].c_str(), r.status,
                        r.output.substr(0, 2000).c_str());
            return {};
        }
        times.push_back(r.seconds);
        f.peakKb = std::max(f.peakKb, r.peakKb);
    }
    std::sort(times.begin(), times.end());
    f.slowest = times.back();
    f.median = times[times.size() / 2];
    return f;
}

// The whole validation of `dir`.
Figures Validate(const std::string& dir, int status, const std::string& line) {
    return Measure({ORVEN_PYTHON, std::string(ORVEN_DATAGEN_DIR) + "/validate.py", dir, "--host",
                    ModelHostProcess::binary()},
                   status, line);
}

// The validator's reading of the host's verdict on the model of `dir`,
// which the validation leaves out for a model of other indexes than the
// sample's (verdict_bench.py); it must read `vars` variables.
Figures ReadVerdict(const std::string& dir, const std::string& vars) {
    return Measure(
        {ORVEN_PYTHON, ORVEN_VERDICT_BENCH, ORVEN_DATAGEN_DIR, dir, ModelHostProcess::binary()}, 0,
        vars + " variables read");
}

// The host's own verdict on `model` (its own part of a validation, for
// comparison).
Figures HostAlone(const std::string& model) {
    return Measure({"/bin/sh", "-c", "\"$0\" --check \"$1\" >/dev/null; echo verdict $?",
                    ModelHostProcess::binary(), model},
                   0, "verdict 0");
}

// Prints a figure against its goals; false when it misses one.
bool Report(const char* what, const Figures& f, double goalSeconds, long goalKb = kGoalKb) {
    const bool met = f.slowest >= 0 && f.slowest <= goalSeconds && f.peakKb <= goalKb;
    std::printf(
        "%-42s slowest of %d: %6.2f s, median %6.2f s (goal %.2f s), peak %7ld KB (goal %ld KB): "
        "%s\n",
        what, kRuns, f.slowest, f.median, goalSeconds, f.peakKb, goalKb, met ? "met" : "MISSED");
    return met;
}

// Prints the host's own figure beside the rows that include it.
void ReportHost(const Figures& f) {
    std::printf("%-42s slowest of %d: %6.2f s, median %6.2f s, peak %7ld KB\n",
                "  of it the host's own --check", kRuns, f.slowest, f.median, f.peakKb);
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
    const Figures base = Validate(sample, 0, meets);
    bool met = Report("the sample", base, kSampleSeconds);
    ReportHost(HostAlone(sample + kModel));

    const std::string model = ReadFile(sample + kModel);
    if (!WriteFile(sample + kModel, ManyHolds(model, 100000))) return 2;
    met = Report("the sample, its countdown of 100,000 holds", Validate(sample, 0, meets),
                 2 * base.slowest) &&
          met;

    const std::string breach = "needs \"model NAME\"";  // no model of the sample: one breach
    if (!WriteFile(sample + kModel, Timer(100000))) return 2;
    met = Report("timer of 100,000 holds", Validate(sample, 1, breach), kLargeSeconds) && met;
    if (!WriteFile(sample + kModel, Chain(1048575))) return 2;
    met = Report("follow chain of 1,048,575 links", Validate(sample, 1, breach), kLargeSeconds) &&
          met;
    // Its verdict read, within twice the host's own time and memory.
    const Figures host = HostAlone(sample + kModel);
    const Figures read = ReadVerdict(sample, "1048575");
    met = Report("  its verdict read, every variable", read,
                 host.slowest < 0 ? -1 : std::min(kLargeSeconds, 2 * host.slowest),
                 std::min(kGoalKb, 2 * host.peakKb)) &&
          met;
    ReportHost(host);
    return met ? 0 : 1;
}
