// An X server of the test program's own, named in DISPLAY, and a scratch
// folder holding a copy of a sample's Data tree (or the whole sample),
// entered: what an in-process console test needs before it builds windows.
#pragma once

#include "ScratchDir.h"
#include "XServer.h"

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

}  // namespace orven::testing
