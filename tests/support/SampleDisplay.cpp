#include "SampleDisplay.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orven::testing {

SampleDisplay::SampleDisplay(int width, int height, const std::string& sampleDir,
                             const std::string& prefix, Copy copy)
    : x_(std::make_unique<XServer>(width, height)), dir_(std::make_unique<ScratchDir>(prefix)) {
    if (!ok()) return;
    setenv("DISPLAY", x_->display().c_str(), 1);
    std::error_code ec;
    const std::string part = copy == kDataTree ? "/Data" : "";
    std::filesystem::copy(sampleDir + part, dir_->path() + part,
                          std::filesystem::copy_options::recursive, ec);
    dir_->enter();
}

bool SampleDisplay::ok() const { return x_->ok() && dir_->ok(); }

}  // namespace orven::testing
