/*
 * Sets up an X server and a scratch copy of a sample, then points DISPLAY and the current
 * directory at them. The gtest environment keeps one such object in a global between SetUp and
 * TearDown, and ProgramDisplay() dereferences it unchecked.
 */
#include "SampleDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace orven::testing {

SampleDisplay::SampleDisplay(int width, int height, const std::string& sampleDir,
                             const std::string& prefix, Copy copy)
    : x_(std::make_unique<XServer>(width, height)), dir_(std::make_unique<ScratchDir>(prefix)) {
    // Without both a server and a folder, DISPLAY and the current directory stay as they were.
    if (!ok()) return;
    setenv("DISPLAY", x_->display().c_str(), 1);
    std::error_code ec;
    // The same suffix goes on both sides, so <sample>/Data lands in <scratch>/Data.
    const std::string part = copy == kDataTree ? "/Data" : "";
    std::filesystem::copy(sampleDir + part, dir_->path() + part,
                          std::filesystem::copy_options::recursive, ec);
    dir_->enter();
}

bool SampleDisplay::ok() const { return x_->ok() && dir_->ok(); }

namespace {
std::unique_ptr<SampleDisplay> g_programDisplay;
}

SampleDisplayEnvironment::SampleDisplayEnvironment(std::string sampleDir, std::string prefix,
                                                   SampleDisplay::Copy copy,
                                                   std::function<void()> ready)
    : sampleDir_(std::move(sampleDir)),
      prefix_(std::move(prefix)),
      copy_(copy),
      ready_(std::move(ready)) {}

void SampleDisplayEnvironment::SetUp() {
    g_programDisplay = std::make_unique<SampleDisplay>(1280, 1024, sampleDir_, prefix_, copy_);
    // A failed assertion returns from SetUp, so ready_ is not run.
    ASSERT_TRUE(g_programDisplay->ok());
    if (ready_) ready_();
}

void SampleDisplayEnvironment::TearDown() { g_programDisplay.reset(); }

const SampleDisplay& ProgramDisplay() { return *g_programDisplay; }

}  // namespace orven::testing
