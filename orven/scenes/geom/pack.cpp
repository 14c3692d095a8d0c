#include "pack.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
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

std::vector<MeshPrimitive> Pack(std::vector<std::vector<Tri>> runs,
                                const std::vector<BlockSpec>& blocks) {
    std::vector<MeshPrimitive> out(blocks.size());
    std::vector<size_t> order(blocks.size());
    std::iota(order.begin(), order.end(), 0);
    // Strips before lists, longer before shorter.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (blocks[a].list != blocks[b].list) return !blocks[a].list;
        return blocks[a].n > blocks[b].n;
    });
    auto longest = [&]() {
        size_t best = 0;
        for (size_t r = 1; r < runs.size(); ++r)
            if (runs[r].size() > runs[best].size()) best = r;
        return best;
    };
    size_t left = 0;
    for (const auto& run : runs) left += run.size();
    // Triangles the blocks after this one need at least: one a strip, all of
    // a list's.
    size_t need = 0;
    for (const BlockSpec& spec : blocks) need += spec.list ? spec.n / 3 : 1;
    for (size_t idx : order) {
        const BlockSpec& spec = blocks[idx];
        need -= spec.list ? spec.n / 3 : 1;
        if (runs.empty() || runs[longest()].empty()) {
            std::fprintf(stderr, "mesh pack: block %zu has no triangles left\n", idx);
            std::abort();
        }
        std::vector<Tri>& run = runs[longest()];
        if (spec.list) {
            std::vector<Tri> take;
            for (int k = 0; k < spec.n / 3; ++k) {
                std::vector<Tri>& from = runs[longest()];
                take.push_back(from.back());
                from.pop_back();
            }
            out[idx] = List(take);
            left -= take.size();
            continue;
        }
        size_t k = 1;
        while (k < run.size() && left - (k + 1) >= need &&
               Strip({run.begin(), run.begin() + k + 1}).vertices.size() <= size_t(spec.n))
            ++k;
        left -= k;
        out[idx] = StripOf({run.begin(), run.begin() + k}, spec.n);
        run.erase(run.begin(), run.begin() + k);
    }
    for (const auto& run : runs) {
        if (!run.empty()) {
            std::fprintf(stderr, "mesh pack: %zu triangles find no block\n", run.size());
            std::abort();
        }
    }
    return out;
}

}  // namespace orven::scenes::geom
