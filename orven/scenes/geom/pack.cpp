#include "pack.h"

#include <cstdio>
#include <cstdlib>

namespace orven::scenes::geom {

MeshPrimitive Padded(MeshPrimitive strip, int n) {
    auto& v = strip.vertices;
    if (static_cast<int>(v.size()) > n || v.size() < 2) {
        std::fprintf(stderr, "mesh strip: %zu vertices do not fit a block of %d\n", v.size(), n);
        std::abort();
    }
    while (static_cast<int>(v.size()) < n) v.push_back(v[v.size() - 2]);
    return strip;
}

MeshPrimitive StripOf(const std::vector<Tri>& tris, int n, StripShape shape) {
    return Padded(Strip(tris, shape), n);
}

}  // namespace orven::scenes::geom
