// The fast transform for any x86-64 (or other) processor.
#include <cstdint>
#include <cstring>

#include "kernels.h"

#define ZUFFT_ISA generic
#define ZUFFT_ISA_TAG GenericIsa
#include "fast_transform.h"
