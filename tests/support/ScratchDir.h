// Scratch folders and small file helpers of the tests.
#pragma once

#include <string>
#include <vector>

namespace orven::testing {

// A fresh folder below $TMPDIR (or /tmp) for one test, removed with everything
// in it when the object goes (kept when ORVEN_KEEP_TMP is set). Entered, it is
// the current directory until the object goes: segment files are files of the
// current directory.
class ScratchDir {
  public:
    enum Entry { kStay, kEnter };
    // kEveryUser: a folder that programs run as another user can enter and
    // read (mode 0755), below $TMPDIR only when every user can reach it
    // there, else below /tmp.
    enum Reach { kOwner, kEveryUser };
    explicit ScratchDir(const std::string& prefix = "orven", Entry entry = kStay,
                        Reach reach = kOwner);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& relative) const { return path_ + "/" + relative; }
    // Writes a file below the folder, making its folders.
    bool write(const std::string& relative, const std::string& text) const;
    // "modelserveraddress" holding `address`.
    bool writeAddress(const std::string& address) const;
    // Makes the folder the current directory until the object goes.
    void enter();

  private:
    std::string path_;
    std::string old_;  // the current directory before enter()
};

// The whole file, "" when it cannot be read.
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& text);
bool Exists(const std::string& path);

// What a reader of a file by name must refuse at once, never wait on:
// nothing at the name, a FIFO, a folder. `make` puts it at the path and says
// whether it could.
struct Unreadable {
    const char* what;
    bool (*make)(const std::string& path);
    bool regular;  // false: something stands at the name that is no regular file
};
const std::vector<Unreadable>& UnreadableKinds();

// What may be planted at a name that a program writes: a link to a file
// elsewhere (`plant` writes "kept" there first), a link to nothing yet, a
// FIFO. `plant` puts it at `name` and says whether it could.
struct Planted {
    const char* what;
    bool (*plant)(const std::string& name, const std::string& elsewhere);
    bool link;  // a symbolic link, else a FIFO
};
const std::vector<Planted>& PlantedKinds();

// The file a planted link names is as `plant` left it: holding "kept" when
// it was there (`was`), else still missing.
bool LeftAsPlanted(const std::string& elsewhere, bool was);

// A regular file, not a link to one, stands at the name.
bool IsRegularFile(const std::string& path);

// Copies the program at `from` to `to`, runnable by every user; false when
// it cannot.
bool CopyProgram(const std::string& from, const std::string& to);

}  // namespace orven::testing
