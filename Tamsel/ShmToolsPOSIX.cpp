// Named shared segments over files of the working directory.
//
// A segment in use may be neither removed nor created anew, by this process
// or any other. Open-file-description locks carry that rule: an open record
// and every view hold a shared lock on the file; removal and create-anew take
// an exclusive lock without waiting and leave the file alone when they cannot
// get it. So a file is never truncated under someone's mapping.
#include "ShmToolsPOSIX.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#include "SystemFacts.h"

namespace tamsel {
namespace {

// One open segment: the file, and the length a view of it maps (0: no view
// can be made, as for an empty file opened without a size).
struct ShmRecord {
    int fh;
    size_t length;
};

// One mapped view: its length, whether it is writable, and a descriptor of
// the file's open description that keeps the shared lock for the view's life.
struct ShmView {
    size_t length;
    bool writable;
    int lockfd;
};

std::mutex g_mu;
std::map<int, ShmRecord> g_records;
std::map<const void*, ShmView> g_views;
int g_nextId = 1;

// A locked file may be between an unlink and its last close, or be replaced
// meanwhile; a few retries ride over such a moment.
constexpr int kOpenTries = 200;

bool TryLock(int fd, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;  // the whole file
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether the path still names the file that fd holds open.
bool StillNamed(int fd, const char* path) {
    struct stat a {
    }, b{};
    if (fstat(fd, &a) != 0 || stat(path, &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Segment files live in the working directory: a name is a plain file name.
bool PlainName(const char* name) { return strchr(name, '/') == nullptr; }

// Opens the backing file holding a shared lock; with `create` the file is
// made anew (emptied, then grown to `size`) under an exclusive lock that is
// refused at once while anybody holds the file. -1 on failure (errno set).
int OpenLocked(const char* path, bool create, off_t size) {
    for (int tries = 0; tries < kOpenTries; ++tries) {
        int fd = open(path, O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (fd < 0) return -1;
        if (!TryLock(fd, create ? F_WRLCK : F_RDLCK)) {
            int err = errno;
            close(fd);
            if (create || (err != EAGAIN && err != EACCES)) {
                errno = create ? EBUSY : err;
                return -1;
            }
            usleep(1000);
            continue;
        }
        if (!StillNamed(fd, path)) {  // removed or replaced since the open
            close(fd);
            continue;
        }
        if (create) {
            if (ftruncate(fd, 0) != 0 || ftruncate(fd, size) != 0 || !TryLock(fd, F_RDLCK)) {
                int err = errno;
                close(fd);
                errno = err;
                return -1;
            }
        }
        return fd;
    }
    errno = EBUSY;
    return -1;
}

}  // namespace

int shm_open2(char* name, int oflag, int /*mode*/, int size) {
    if (size < 0 || name == nullptr || name[0] == '\0') return -1;
    name[0] = SEGMENT_FILE_MARK;
    bool create = (oflag & LIB_O_CREAT) != 0;
    int fd = PlainName(name) ? OpenLocked(name, create, size) : -1;
    if (fd < 0 && !PlainName(name)) errno = EINVAL;
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            close(fd);
            fd = -1;
        } else if (size > st.st_size && ftruncate(fd, size) != 0) {
            close(fd);
            fd = -1;
        } else {
            size_t length = size > 0 ? size_t(size) : size_t(st.st_size);
            std::lock_guard<std::mutex> lock(g_mu);
            int id = g_nextId;
            while (g_records.count(id) != 0) id = id == INT_MAX ? 1 : id + 1;
            g_nextId = id == INT_MAX ? 1 : id + 1;
            g_records[id] = ShmRecord{fd, length};
            return id;
        }
    }
    if (DEBUG > 5) {
        if (masterdebugflag) Message("shm_open2-createfile: ");
        DisplayError();
    }
    return -1;
}

int shm_unlink2(char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    name[0] = SEGMENT_FILE_MARK;
    if (!PlainName(name)) return 0;
    int fd = open(name, O_RDWR | O_CLOEXEC);
    if (fd < 0) return 0;
    // Only a file that nobody holds goes away.
    if (TryLock(fd, F_WRLCK) && StillNamed(fd, name)) unlink(name);
    close(fd);
    return 0;
}

void* shm_mmap(void* addr, int /*size*/, int prot, int shared, int id, int offset) {
    if (addr != nullptr || SystemMapFlags(shared) == -1 || offset != 0) {
        errno = EINVAL;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_records.find(id);
    if (it == g_records.end() || it->second.length == 0) {
        errno = EINVAL;
        return nullptr;
    }
    bool writable = (SystemProt(prot) & PROT_WRITE) != 0;
    size_t length = it->second.length;
    void* view = mmap(nullptr, length, SystemProt(prot), SystemMapFlags(shared), it->second.fh, 0);
    if (view == MAP_FAILED) return nullptr;
    int lockfd = fcntl(it->second.fh, F_DUPFD_CLOEXEC, 3);
    if (lockfd < 0) {
        int err = errno;
        munmap(view, length);
        errno = err;
        return nullptr;
    }
    g_views[view] = ShmView{length, writable, lockfd};
    return view;
}

int shm_munmap(void* addr, int /*size*/) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_views.find(addr);
    if (it == g_views.end()) return -1;
    int rc = munmap(addr, it->second.length);
    if (it->second.lockfd >= 0) close(it->second.lockfd);
    g_views.erase(it);
    return rc == 0 ? 0 : -1;
}

void shm_let_go_of_all() {
    std::lock_guard<std::mutex> lock(g_mu);
    for (auto& [addr, view] : g_views) {
        // The copy is moved over the view in one step, so a reader on
        // another thread sees the view or its copy, never a hole.
        void* view_at = const_cast<void*>(addr);
        void* copy =
            mmap(nullptr, view.length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (copy == MAP_FAILED) continue;  // keeps its lock: the file stays held
        std::memcpy(copy, view_at, view.length);
        if (mremap(copy, view.length, view.length, MREMAP_MAYMOVE | MREMAP_FIXED, view_at) ==
            MAP_FAILED) {
            munmap(copy, view.length);
            continue;
        }
        close(view.lockfd);
        view.lockfd = -1;
    }
    for (auto& [id, record] : g_records) close(record.fh);
    g_records.clear();
}

int shm_fstat(int id, struct stat* buf) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_records.find(id);
    if (it == g_records.end() || buf == nullptr) return -1;
    return fstat(it->second.fh, buf) == 0 ? 0 : -1;
}

int shm_close(int id) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_records.find(id);
    if (it == g_records.end()) return -1;
    close(it->second.fh);
    g_records.erase(it);
    return 0;
}

// The writable length of a live view at `addr`, 0 when there is none.
static size_t WritableViewLength(const void* addr) {
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_views.find(addr);
    return it != g_views.end() && it->second.writable ? it->second.length : 0;
}

}  // namespace tamsel

// ---------------------------------------------------------------------------
// The attach list.

shm_attached* attach_list = nullptr;

namespace {
std::mutex g_listMu;
}

int AddShmToList(const char* name, void* shmaddr, int size) {
    if (shmaddr == nullptr || size < 1) {
        tamsel::Message("AddShmToList: Bad parameters: 0x%p %d\n", shmaddr, size);
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_listMu);
    if (attach_list == nullptr) {
        attach_list = static_cast<shm_attached*>(calloc(1, sizeof(shm_attached)));
        if (attach_list == nullptr) {
            tamsel::SysError("AddShmToList: First calloc");
            return -1;
        }
    }
    shm_attached* free_node = nullptr;
    shm_attached* last = nullptr;
    for (shm_attached* n = attach_list; n != nullptr; n = n->next) {
        if (n->shmaddr == shmaddr) return -1;
        if (n->shmaddr == nullptr && free_node == nullptr) free_node = n;
        last = n;
    }
    if (free_node == nullptr) {
        free_node = static_cast<shm_attached*>(calloc(1, sizeof(shm_attached)));
        if (free_node == nullptr) {
            tamsel::SysError("AddShmToList: calloc");
            return -1;
        }
        last->next = free_node;
    }
    free_node->shmaddr = shmaddr;
    free_node->size = size;
    free_node->useCount = 1;
    snprintf(free_node->full_name, sizeof free_node->full_name, "%s", name != nullptr ? name : "");
    return 0;
}

shm_attached* GetShmFromList(const void* shmaddr) {
    std::lock_guard<std::mutex> lock(g_listMu);
    for (shm_attached* n = attach_list; n != nullptr; n = n->next)
        if (n->shmaddr == shmaddr) return n;
    return nullptr;
}

shm_attached* IsMember(const char* name) {
    if (name == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(g_listMu);
    for (shm_attached* n = attach_list; n != nullptr; n = n->next)
        if (strcmp(n->full_name, name) == 0) return n;
    return nullptr;
}

void ClearShmEntry(shm_attached* node) {
    if (node == nullptr) return;
    std::lock_guard<std::mutex> lock(g_listMu);
    node->shmaddr = nullptr;
    node->size = 0;
}

// ---------------------------------------------------------------------------
// The calls the programs use.

// A system error reported from a debug level above `level` on.
static void SysErrorAbove(int level, const char* prefix) {
    if (tamsel::DEBUG > level) tamsel::SysError(prefix);
}

static int DecimalWidth(int v) { return snprintf(nullptr, 0, "%d", v); }

int ShmFileGen(char* shmfile, int shmfilelen, const char* server, int port, int shmid,
               const char* extension) {
    if (server == nullptr || extension == nullptr || shmfile == nullptr) return -1;
    size_t needed =
        6 + strlen(server) + DecimalWidth(port) + DecimalWidth(shmid) + strlen(extension);
    int shown = needed > INT_MAX ? INT_MAX : int(needed);
    if (needed > size_t(kShmNameMax)) {
        tamsel::Message("ShmFileGen: shmfile size (%d) is greater than defined max (%d)\n", shown,
                        kShmNameMax);
        return -1;
    }
    if (shmfilelen < shown) {
        tamsel::Message("ShmFileGen: shmfilelen too small: %d (Min needed: %d)\n", shmfilelen,
                        shown);
        return -1;
    }
    snprintf(shmfile, size_t(shmfilelen), "/_%s_%d_%d_%s", server, port, shmid, extension);
    return 0;
}

void* ShmAttachP(char* shmfile, int flags, int size) {
    using namespace tamsel;
    if (shmfile == nullptr) return nullptr;
    bool creating = size > 0;
    int oflag = creating ? (LIB_O_RDWR | LIB_O_CREAT | LIB_O_EXCL) : flags;
    bool writable = creating || (flags & LIB_O_RDWR) != 0;
    int prot = writable ? (LIB_PROT_READ | LIB_PROT_WRITE) : LIB_PROT_READ;

    int id = shm_open2(shmfile, oflag, 0, creating ? size : 0);
    if (id == -1) {
        SysErrorAbove(2, "ShmAttachP: shm_open2");
        return nullptr;
    }
    int recorded = size;
    if (!creating) {
        struct stat st {};
        recorded = shm_fstat(id, &st) == 0 && st.st_size > 0
                       ? (st.st_size > INT_MAX ? INT_MAX : int(st.st_size))
                       : 1;
    }
    void* view = shm_mmap(nullptr, recorded, prot, LIB_MAP_SHARED, id, 0);
    if (view == nullptr) {
        SysErrorAbove(2, "ShmAttachP: mmap");
    } else {
        if (DEBUG > 5 && masterdebugflag)
            Message("ShmAttachP: %s address: 0x%p size:%d\n", shmfile, view, recorded);
        if (AddShmToList(shmfile, view, recorded) != 0) {
            if (shm_munmap(view, recorded) != 0) SysErrorAbove(2, "ShmAttachP: munmap");
            view = nullptr;
        }
    }
    shm_close(id);
    // A failed create or writable attach takes its file away again, unless
    // somebody else holds it.
    if (view == nullptr && writable) shm_unlink2(shmfile);
    return view;
}

int ShmDetachP(void* shmaddr) {
    shm_attached* node = GetShmFromList(shmaddr);
    if (node == nullptr) {
        tamsel::Message("ShmDetachP: GetShmFromList: Shm segment 0x%p not found\n", shmaddr);
        return -1;
    }
    ClearShmEntry(node);
    return 0;
}

int ShmReleaseP(void* shmaddr) {
    const int rc = ShmDetachP(shmaddr);
    return tamsel::shm_munmap(shmaddr, 0) == 0 ? rc : -1;
}

int ShmZeroP(void* shmaddr) {
    shm_attached* node = GetShmFromList(shmaddr);
    // The view must still be mapped, and writable, to be zeroed.
    size_t length = node != nullptr ? tamsel::WritableViewLength(shmaddr) : 0;
    if (length == 0) {
        tamsel::Message("ShmZeroP: GetShmFromList: Shm segment 0x%p not found\n", shmaddr);
        return -1;
    }
    size_t n = size_t(node->size) < length ? size_t(node->size) : length;
    memset(shmaddr, 0, n);
    return 0;
}

int ShmRemoveP(char* shmfile) {
    if (tamsel::DEBUG > 2)
        tamsel::Message("ShmRemoveP: %s\n", shmfile != nullptr ? shmfile : "(null)");
    if (tamsel::shm_unlink2(shmfile) == -1) {
        errno = EINVAL;
        SysErrorAbove(2, "ShmRemoveP: shm_unlink2");
        return -1;
    }
    return 0;
}

void* ShmAttachEnv(int /*shmid*/, const char* extension, int flags, int size) {
    static char hostname[256];
    static bool have_host = false;
    static int port = -1;
    static char shmfile[kShmNameMax];

    if (!have_host) {
        if (gethostname(hostname, sizeof hostname) != 0) {
            tamsel::SysError("ShmAttachEnv: gethostname");
            return nullptr;
        }
        hostname[sizeof hostname - 1] = '\0';
        have_host = true;
    }
    if (port == -1) {
        const char* env = getenv("SIM_PORT");
        if (env == nullptr) {
            tamsel::ErrorMessage("ShmAttachEnv: Environment variable not set: %s\n", "SIM_PORT");
            return nullptr;
        }
        port = int(strtol(env, nullptr, 10));
    }
    if (ShmFileGen(shmfile, sizeof shmfile, hostname, port, 0, extension) != 0) return nullptr;
    void* view = ShmAttachP(shmfile, flags, size);
    if (view == nullptr) tamsel::ErrorMessage("ShmAttachEnv: Failed to attach to %s\n", shmfile);
    return view;
}
