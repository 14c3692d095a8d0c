/*
 * Makes and removes the tests' scratch folders, and supplies file helpers and tables of awkward
 * things to put at a path. A ScratchDir picks its base folder, lets mkdtemp make a unique one and
 * may enter it; its destructor goes back before removing the tree. The tables pair a label with a
 * function that creates the case, so a test can loop over them.
 */
#include "ScratchDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "SystemFacts.h"

namespace fs = std::filesystem;

namespace orven::testing {

namespace {

// Every folder on the way to it, and it, may be entered by every user.
bool EveryUserEnters(const fs::path& dir) {
    std::error_code ec;
    const fs::path full = fs::absolute(dir, ec);
    if (ec) return false;
    // Walks up to the root, which is its own parent: for /var/tmp it checks /var/tmp, /var and /.
    // One folder without the execute bit for others is enough to fail.
    for (fs::path p = full;; p = p.parent_path()) {
        struct stat st {};
        if (stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        if (p == p.parent_path()) return true;
    }
}

}  // namespace

ScratchDir::ScratchDir(const std::string& prefix, Entry entry, Reach reach) {
    const char* env = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string base = env && *env ? env : "/tmp";
    if (reach == kEveryUser && !EveryUserEnters(base)) base = "/tmp";
    const std::string pattern = base + "/" + prefix + ".XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    // When it fails, path_ stays empty and ok() is false.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
    // mkdtemp makes the folder with mode 0700, which shuts other users out.
    if (reach == kEveryUser && ok()) chmod(path_.c_str(), 0755);
    if (entry == kEnter) enter();
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // Goes back first, so that the process is not left in a removed folder.
    if (!old_.empty()) fs::current_path(old_, ec);
    if (!path_.empty() && !std::getenv("ORVEN_KEEP_TMP")) fs::remove_all(path_, ec);
}

void ScratchDir::enter() {
    // A second call must not overwrite old_ with the scratch folder itself, or the way back would
    // be lost.
    if (path_.empty() || !old_.empty()) return;
    std::error_code ec;
    old_ = fs::current_path(ec).string();
    fs::current_path(path_, ec);
}

bool ScratchDir::write(const std::string& relative, const std::string& text) const {
    const fs::path p = fs::path(path_) / relative;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    return WriteFile(p.string(), text);
}

bool ScratchDir::writeAddress(const std::string& address) const {
    return write(MODEL_SERVER_ADDRESS_FILE, address + "\n");
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

const std::vector<Unreadable>& UnreadableKinds() {
    // "missing" creates nothing: its function only reports whether the name is free.
    static const std::vector<Unreadable> kinds = {
        {"missing", [](const std::string& path) { return !Exists(path); }, true},
        {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }, false},
        {"folder", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }, false},
    };
    return kinds;
}

const std::vector<Planted>& PlantedKinds() {
    static const std::vector<Planted> kinds = {
        {"link to a file elsewhere",
         [](const std::string& name, const std::string& elsewhere) {
             return WriteFile(elsewhere, "kept") && symlink(elsewhere.c_str(), name.c_str()) == 0;
         },
         true},
        {"link to nothing yet",
         [](const std::string& name, const std::string& elsewhere) {
             return symlink(elsewhere.c_str(), name.c_str()) == 0;
         },
         true},
        {"FIFO",
         [](const std::string& name, const std::string&) {
             return mkfifo(name.c_str(), 0600) == 0;
         },
         false},
    };
    return kinds;
}

bool LeftAsPlanted(const std::string& elsewhere, bool was) {
    return was ? ReadFile(elsewhere) == "kept" : !Exists(elsewhere);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link and report its target.
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CopyProgram(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
    // Replaces the mode copied from the source with 0755.
    fs::permissions(to,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
    return !ec;
}

}  // namespace orven::testing
