// A test against the emulated model host: its own working folder, the host
// on the test's own loopback address, and the library connected to it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DataServerTestKit.h"
#include "ModelHostProcess.h"

namespace orven::testing::dataserver {

// Value indexes of the test model.
constexpr int kConstIndex = 0;  // CONST_A, 42.5, never moves
constexpr int kSwitchIndex = 1;  // SWITCH_B, discrete
constexpr int kFirstNoise = 2;  // N0000..N1199 change on every step
constexpr int kNoiseCount = 1200;
constexpr int kFirstQuiet = kFirstNoise + kNoiseCount;  // Q0000..Q0099
constexpr int kQuietCount = 100;
constexpr int kIndexCount = 1310;  // DITCount
constexpr int kNameCount = 2 + kNoiseCount + kQuietCount;
constexpr int kShmId = 1;

inline std::string Numbered(char prefix, int n) {
    char buf[16];
    snprintf(buf, sizeof buf, "%c%04d", prefix, n);
    return buf;
}
inline std::string NoiseName(int n) { return Numbered('N', n); }
inline std::string QuietName(int n) { return Numbered('Q', n); }

inline std::string WriteTestModel(const std::string& dir) {
    const std::string path = dir + "/model.def";
    std::ofstream out(path);
    out << "model DSTEST\nindexes " << kIndexCount << "\n";
    out << "var " << kConstIndex << " CONST_A 1 42.5 const\n";
    out << "var " << kSwitchIndex << " SWITCH_B 0 0 const\n";
    for (int i = 0; i < kNoiseCount; ++i)
        out << "var " << kFirstNoise + i << " " << NoiseName(i) << " 1 100 noise 5\n";
    for (int i = 0; i < kQuietCount; ++i)
        out << "var " << kFirstQuiet + i << " " << QuietName(i) << " 1 " << i << " const\n";
    return path;
}

class ModelHostCase : public ::testing::Test {
  protected:
    // address must be a literal: the data server keeps the pointer.
    // False when the host did not come up.
    bool StartHost(const char* address, int period_ms = 50,
                   const std::vector<std::string>& more_args = {}) {
        address_ = address;
        work_ = EnterTempWorkDir("dse2e");
        if (!work_) return false;
        ModelHostOptions o;
        o.address = address;
        // A system-chosen port, so that test runs side by side never meet.
        o.port = 0;
        o.model_file = WriteTestModel(work_->path());
        o.args = {"--period", std::to_string(period_ms), "--shmid", std::to_string(kShmId)};
        o.args.insert(o.args.end(), more_args.begin(), more_args.end());
        host_ = std::make_unique<ModelHostProcess>(o);
        if (!host_->ok()) ADD_FAILURE() << host_->error();
        port_ = host_->masterPort();
        return host_->ok();
    }
    // The channels go back to the library's table, which a run of many
    // tests in one process would fill otherwise.
    void TearDown() override {
        for (int fd : {dsd_, csd_})
            if (fd >= 0) tamsel::socket_close(fd);
        if (host_) host_->stop();
    }

    int Connect(ShmTrackerEntry* info) { return ConnectToModel(kShmId, address_, port_, info); }

    // Data and command channel of this process.
    void ConnectBoth() {
        dsd_ = Connect(&info_);
        ASSERT_GE(dsd_, 3);
        csd_ = Connect(&info_);
        ASSERT_GE(csd_, 3);
    }

    // Log lines of the host that begin with prefix.
    std::vector<std::string> LogLines(const std::string& prefix) const {
        std::vector<std::string> out;
        std::istringstream in(host_->log());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // Waits (bounded) until the host has logged `count` lines with prefix.
    std::vector<std::string> WaitLogLines(const std::string& prefix, size_t count,
                                          int timeout_ms = 5000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::vector<std::string> lines;
        while ((lines = LogLines(prefix)).size() < count &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return lines;
    }

    // Reads blocks until one holds a record of index (with that value, when
    // one is given), or the time is up.
    std::vector<ShortChangedData> BlockWith(int fd, int index, int timeout_ms = 5000,
                                            std::optional<double> value = std::nullopt) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < until) {
            auto b = ReadBlock(fd, 500);
            for (const auto& r : b)
                if (r.index == index && (!value || r.value == *value)) return b;
        }
        return {};
    }

    // Registers a name with a flush on the command channel and gives the
    // first block that carries its value (empty when none came).
    std::vector<ShortChangedData> Stream(const std::string& name, int index) {
        if (RegisterName(name.c_str(), kRegister | kFlush, &info_, csd_) != index) return {};
        return BlockWith(dsd_, index);
    }

    // The value table named in the tracker copy.
    const DVSIndexTableEntry* ValueTable() {
        char name[kShmNameMax];
        snprintf(name, sizeof name, "%s", info_.DVSIndexTable);
        return static_cast<const DVSIndexTableEntry*>(ShmAttachP(name, 0, 0));
    }

    std::string SegmentFile(const char* suffix) const {
        const std::string name =
            "_" + std::string(address_) + "_" + std::to_string(port_) + "_0_" + suffix;
        return work_->file(SEGMENT_FILE_MARK + name);
    }

    const char* address_ = nullptr;
    int port_ = 0;  // the master's
    std::unique_ptr<ScratchDir> work_;
    std::unique_ptr<ModelHostProcess> host_;
    ShmTrackerEntry info_{};
    int dsd_ = -1;
    int csd_ = -1;
};

}  // namespace orven::testing::dataserver
