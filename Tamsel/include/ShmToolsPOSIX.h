// Named shared segments: a segment is a file of the working directory, named
// from the model host, port, id and suffix, mapped shared into every process
// that attaches it.
#pragma once

#include "win.h"

#include <sys/stat.h>

// Size of a segment name buffer, including the terminating zero.
constexpr int kShmNameMax = 128;

namespace tamsel {

// The file-and-mapping layer, with the library's flag values (LIB_O_*,
// LIB_PROT_*, LIB_MAP_SHARED of win.h); shm_open2 looks only at LIB_O_CREAT.
// Record ids and view addresses are looked up in registries, so a closed id or
// an unmapped view gives -1 and nothing else.
int shm_open2(char* name, int oflag, int mode, int size);
int shm_unlink2(char* name);
void* shm_mmap(void* addr, int size, int prot, int shared, int id, int offset);
int shm_munmap(void* addr, int size);
int shm_fstat(int id, struct stat* buf);
int shm_close(int id);
// Lets go of every segment file this process holds, for a process whose
// session is over but which still runs a while: each view becomes a private
// copy of what it showed, at the same address, and every file's lock goes, so
// another process may remove or make anew the files while this one reads on.
void shm_let_go_of_all();

}  // namespace tamsel

// One attached segment of this process.
struct shm_attached {
    shm_attached* next;
    char full_name[260];
    void* shmaddr;  // null: a free node
    int size;
    int useCount;
};

// The process's attach list; nodes are never freed.
extern shm_attached* attach_list;

int ShmFileGen(char* shmfile, int shmfilelen, const char* server, int port, int shmid,
               const char* extension);
void* ShmAttachP(char* shmfile, int flags, int size);
int ShmDetachP(void* shmaddr);
// Forgets a view of this process, as ShmDetachP, and unmaps it, so that it
// holds its segment no longer (a segment in use cannot be removed). 0, or -1.
int ShmReleaseP(void* shmaddr);
int ShmZeroP(void* shmaddr);
int ShmRemoveP(char* shmfile);
void* ShmAttachEnv(int shmid, const char* extension, int flags, int size);

int AddShmToList(const char* name, void* shmaddr, int size);
shm_attached* GetShmFromList(const void* shmaddr);
shm_attached* IsMember(const char* name);
void ClearShmEntry(shm_attached* node);
