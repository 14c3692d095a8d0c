// Name lookups: an ordered search of the name directory in place.
#include "TamselTables.h"
#include "TamselUtil.h"
#include "win.h"

#include <cstring>

namespace {

constexpr int kNameField = int(sizeof(RealIndexTableEntry::ModelName));

unsigned char ReadColon(unsigned char c) { return c == ':' ? '_' : c; }

// The search key: upper case, ':' as '_'. False for a name longer than any
// directory name can be.
bool MakeKey(const char* name, char (&key)[kModelNameMax + 1]) {
    size_t n = strnlen(name, kModelNameMax + 1);
    if (n > size_t(kModelNameMax)) return false;
    memcpy(key, name, n);
    key[n] = '\0';
    SToU(key);
    CToU(key);
    return true;
}

// Compares the key with a directory name as unsigned bytes, the name read
// with ':' as '_' and never beyond its field, terminated or not.
int Compare(const char* key, const char* name) {
    for (int i = 0; i < kNameField; ++i) {
        unsigned char a = static_cast<unsigned char>(key[i]);
        unsigned char b = ReadColon(static_cast<unsigned char>(name[i]));
        if (a != b) return a < b ? -1 : 1;
        if (a == '\0') return 0;
    }
    // The key never has more than kModelNameMax characters, so it ended above.
    return -1;
}

int Search(const char* ModelName, const RealIndexTableEntry* rite, int ritsize) {
    if (ModelName == nullptr || rite == nullptr || ritsize < 0) return -1;
    char key[kModelNameMax + 1];
    if (!MakeKey(ModelName, key)) return -1;
    int lo = 0, hi = ritsize;
    for (;;) {
        if (lo == hi && Compare(key, rite[lo].ModelName) != 0) return -1;
        int mid = lo + (hi - lo) / 2;
        int c = Compare(key, rite[mid].ModelName);
        if (c == 0) return mid;
        if (c > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
}

}  // namespace

int FindRealIndexByNameQuiet(const char* ModelName, const RealIndexTableEntry* rite, int ritsize) {
    return Search(ModelName, rite, ritsize);
}

int FindRealIndexByName(const char* ModelName, const RealIndexTableEntry* rite, int ritsize) {
    int at = Search(ModelName, rite, ritsize);
    if (at < 0 && ModelName != nullptr && rite != nullptr)
        tamsel::Message("FindRealIndexByName: Name not found: \"%s\"\n", ModelName);
    return at;
}

int FindDVSIndexByName(const char* ModelName, const RealIndexTableEntry* rite, int ritsize) {
    int at = Search(ModelName, rite, ritsize);
    if (at < 0) {
        if (ModelName != nullptr && rite != nullptr)
            tamsel::Message("FindDVSIndexByName: Name not found: \"%s\"\n", ModelName);
        return -1;
    }
    return rite[at].Offset;
}
