// Byte-order helpers (see bswap.h).
#include "bswap.h"

#include <utility>

// Reverses a number's bytes in place by swapping mirrored pairs.
void bswap_char(char* a, char* b) { std::swap(*a, *b); }

void bswap_int(int* x) {
    char* p = reinterpret_cast<char*>(x);
    bswap_char(p, p + 3);
    bswap_char(p + 1, p + 2);
}

void bswap_double(double* x) {
    char* p = reinterpret_cast<char*>(x);
    // Stops at pair 3 and 4; running i to 7 would swap everything back.
    for (int i = 0; i < 4; ++i) bswap_char(p + i, p + 7 - i);
}
