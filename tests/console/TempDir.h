// A temporary working directory for one test: made empty, entered, and
// removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/orven_console_XXXXXX";
        path_ = mkdtemp(pattern);
        old_ = std::filesystem::current_path();
    }
    ~TempDir() {
        if (entered_) std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    void Enter() {
        std::filesystem::current_path(path_);
        entered_ = true;
    }
    const std::string& Path() const { return path_; }

    // Writes a file below the directory, making its folders.
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

  private:
    std::string path_;
    std::filesystem::path old_;
    bool entered_ = false;
};
