// The fast transform for processors with AVX2 and FMA, chosen at run time.
// Every header is included before the target switch, so nothing but this
// file's own namespace is compiled for those instructions.
#include <cstdint>
#include <cstring>

#include "kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC target("avx2,fma")
#endif

#define ZUFFT_ISA avx2
#define ZUFFT_ISA_TAG Avx2Isa
#include "fast_transform.h"
