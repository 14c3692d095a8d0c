// A file in memory with a path, so the fuzz targets drive the readers'
// real path-based entry points.
#pragma once

#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace orven::testing {

class MemFile {
  public:
    MemFile() : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {}
    // The path of the file now holding exactly these bytes.
    const char* Hold(const uint8_t* data, size_t size) {
        if (ftruncate(fd_, 0) != 0) return nullptr;
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) return nullptr;
            done += static_cast<size_t>(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
        return path_.c_str();
    }

  private:
    int fd_;
    std::string path_;
};

}  // namespace orven::testing
