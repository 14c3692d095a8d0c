// An X server of the test program's own, named in DISPLAY, and a scratch
// folder holding a copy of a sample's Data tree (or the whole sample),
// entered: what an in-process console test needs before it builds windows.
#pragma once

#include "ScratchDir.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace orven::testing {

class SampleDisplay {
  public:
    enum Copy { kDataTree, kWholeSample };
    SampleDisplay(int width, int height, const std::string& sampleDir, const std::string& prefix,
                  Copy copy = kDataTree);
    bool ok() const;
    const XServer& x() const { return *x_; }
    const ScratchDir& dir() const { return *dir_; }

  private:
    std::unique_ptr<XServer> x_;
    std::unique_ptr<ScratchDir> dir_;
};

// Makes the test program's one SampleDisplay (1280x1024) before its first
// test and ends it after its last: the toolkit keeps its display
// connection for the whole process. `ready` runs once the display is up.
class SampleDisplayEnvironment : public ::testing::Environment {
  public:
    SampleDisplayEnvironment(std::string sampleDir, std::string prefix, SampleDisplay::Copy copy,
                             std::function<void()> ready);
    void SetUp() override;
    void TearDown() override;

  private:
    std::string sampleDir_, prefix_;
    SampleDisplay::Copy copy_;
    std::function<void()> ready_;
};

// The display the environment made; only while it stands.
const SampleDisplay& ProgramDisplay();

}  // namespace orven::testing
