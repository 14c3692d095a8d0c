/*
 * Fits runs of triangles into blocks of fixed vertex counts, and aborts with a message when they
 * do not fit. Pack is greedy and eats its own copy of the runs. PackInOrder and PackAnyOrder share
 * BestCut, which chooses by dynamic programming how many triangles each block takes, and Lay,
 * which builds the strips from that choice. BestCut works from predicted lengths, so StripLengths
 * has to agree with Strip, or Padded aborts on a strip that came out too long. CutToCount and
 * EdgeRuns prepare runs, and PadToTotal evens out finished strips.
 */
#include "pack.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>

namespace orven::scenes::geom {

MeshPrimitive Padded(MeshPrimitive strip, int n) {
    auto& v = strip.vertices;
    // Padding reads the vertex two places back, so at least two must exist: a b c d padded to 6
    // becomes a b c d c d, and the added triangles c d c and d c d have no area.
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
    // Blocks are served in sorted order but stored by their own index, so the result keeps the
    // layout's order.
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
        // From here need counts the blocks still to come, not this one.
        need -= spec.list ? spec.n / 3 : 1;
        if (runs.empty() || runs[longest()].empty()) {
            std::fprintf(stderr, "mesh pack: block %zu has no triangles left\n", idx);
            std::abort();
        }
        std::vector<Tri>& run = runs[longest()];
        if (spec.list) {
            std::vector<Tri> take;
            // The longest run is looked up again for each triangle, and triangles come off its end
            // so that what remains is still an unbroken walk.
            for (int k = 0; k < spec.n / 3; ++k) {
                std::vector<Tri>& from = runs[longest()];
                take.push_back(from.back());
                from.pop_back();
            }
            out[idx] = List(take);
            left -= take.size();
            continue;
        }
        // A strip takes at least one triangle, then grows while enough are left for the later
        // blocks and it still fits. k < run.size() is tested first, so k + 1 never exceeds left
        // and the unsigned subtraction cannot wrap.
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

namespace orven::scenes::geom {
namespace {

// A triangle by the numbers of its corner records, in its winding.
using Corners = std::array<int, 3>;

bool Holds(const Corners& t, int v) { return t[0] == v || t[1] == v || t[2] == v; }

int ThirdOf(const Corners& t, int p, int q) {
    for (int v : t)
        if (v != p && v != q) return v;
    return -1;
}

// The vertices Strip(tris, shape) sends for tris[0, n), n = 1 ... limit,
// by the same rules (out[n]; out[0] unused), until they pass `cap`.
std::vector<int> StripLengths(const Corners* tris, int limit, StripShape shape, int cap) {
    const int close = shape.close_with_repeat ? 1 : 0;
    std::vector<int> out = {0, (shape.open_with_repeat ? 4 : 3) + close};
    // A short result has a meaning: a length without an entry does not fit, and the padding lambda
    // of BestCut reads it so.
    if (limit < 2 || out[1] > cap) return out;
    int x = 0, y = 0;
    for (int r = 0; r < 3; ++r) {
        if (!Holds(tris[1], tris[0][r]) && Holds(tris[1], tris[0][(r + 1) % 3]) &&
            Holds(tris[1], tris[0][(r + 2) % 3])) {
            x = tris[0][(r + 1) % 3];
            y = tris[0][(r + 2) % 3];
        }
    }
    const int last = shape.repeat_before_last ? 2 : 1;
    // Two triangles never open unless told to; more open when the third
    // needs the first edge's other end.
    out.push_back((shape.open_with_repeat ? 4 : 3) + last + close);
    if (limit < 3) return out;
    const bool open =
        shape.open_with_repeat || (Holds(tris[2], x) && Holds(tris[2], ThirdOf(tris[1], x, y)));
    int count = open ? 4 : 3;
    // p and q are the last two vertices sent, the edge by which the next triangle is entered.
    int p = open ? y : x, q = open ? x : y;
    for (int k = 1; k + 1 < limit && out.back() <= cap; ++k) {
        const int z = ThirdOf(tris[k], p, q);
        // On a turn the next triangle hangs on p and z instead of q and z, so p is sent again
        // before z: two vertices, and p stays. Four triangles going straight take 3 + 1 + 1 + 1 =
        // 6 vertices, with a turn at the third 7, before any opening or closing repeats.
        const bool turn = Holds(tris[k + 1], p) && Holds(tris[k + 1], z) && !Holds(tris[k + 1], q);
        count += turn ? 2 : 1;
        if (!turn) p = q;
        q = z;
        out.push_back(count + last + close);  // the strip of tris[0, k + 2)
    }
    return out;
}

// The cheapest cut of the runs, in their order, into the blocks: the
// triangles each block takes (cost -1: none fits).
struct Cut {
    long cost = -1;
    std::vector<Tri> all;
    std::vector<int> takes;
};

Cut BestCut(const std::vector<const std::vector<Tri>*>& runs, const std::vector<BlockSpec>& blocks,
            StripShape shape, StripShape first) {
    Cut cut;
    // A strip must not run over from one run into the next, so the run of each triangle is kept
    // beside the joined list.
    std::vector<int> run_of;
    for (size_t r = 0; r < runs.size(); ++r) {
        cut.all.insert(cut.all.end(), runs[r]->begin(), runs[r]->end());
        run_of.insert(run_of.end(), runs[r]->size(), static_cast<int>(r));
    }
    // Corners count as the same only when all eight floats match, so a crease or a texture seam
    // between two triangles parts them here.
    std::map<std::array<float, 8>, int> ids;
    auto id = [&](const MeshVertex& v) {
        const std::array<float, 8> key = {v.pos[0],    v.pos[1],    v.pos[2], v.normal[0],
                                          v.normal[1], v.normal[2], v.tex[0], v.tex[1]};
        return ids.emplace(key, static_cast<int>(ids.size())).first->second;
    };
    std::vector<Corners> tris;
    for (const Tri& t : cut.all) tris.push_back({id(t.a), id(t.b), id(t.c)});
    const int n = static_cast<int>(tris.size()), count = static_cast<int>(blocks.size());
    constexpr long kNone = -1;
    int cap = 0;
    for (const BlockSpec& spec : blocks) cap = std::max(cap, spec.n);
    // lengths[t][len]: the strip of tris[t, t + len) within t's run; the
    // first block's own.
    std::vector<std::vector<int>> lengths(n);
    auto limit = [&](int t) {
        int l = 0;
        while (t + l < n && run_of[t + l] == run_of[t]) ++l;
        return l;
    };
    for (int t = 0; t < n; ++t) lengths[t] = StripLengths(&tris[t], limit(t), shape, cap);
    const std::vector<int> opening =
        n > 0 ? StripLengths(&tris[0], limit(0), first, cap) : std::vector<int>();
    // The padding of block i taking tris[t, t + len), or kNone.
    auto padding = [&](int i, int t, int len) -> long {
        const BlockSpec& spec = blocks[i];
        if (t + len > n) return kNone;
        // A list may cross from run to run but must take exactly n / 3 triangles.
        if (spec.list) return len == spec.n / 3 ? 0 : kNone;
        const std::vector<int>& length = i == 0 ? opening : lengths[t];
        if (len >= static_cast<int>(length.size()) || length[len] > spec.n) return kNone;
        return spec.n - length[len];
    };
    // cost[i][t]: the least sum of squared paddings with which blocks i ...
    // take exactly the triangles t ....
    std::vector<std::vector<long>> cost(count + 1, std::vector<long>(n + 1, kNone));
    std::vector<std::vector<int>> take(count + 1, std::vector<int>(n + 1, 0));
    // The one finished state: no block and no triangle left. Entries with triangles but no block,
    // or a block but no triangle, stay kNone, so every block takes something and nothing is left
    // over.
    cost[count][n] = 0;
    for (int i = count - 1; i >= 0; --i) {
        for (int t = 0; t < n; ++t) {
            for (int len = 1; len <= blocks[i].n; ++len) {
                const long pad = padding(i, t, len);
                // pad is tested first: it is kNone whenever t + len passes n, which keeps the
                // index into cost in range.
                if (pad == kNone || cost[i + 1][t + len] == kNone) continue;
                // Squares favour even padding: 2 and 2 cost 8, 1 and 3 cost 10. On equal cost the
                // shorter take stays.
                const long c = pad * pad + cost[i + 1][t + len];
                if (cost[i][t] == kNone || c < cost[i][t]) {
                    cost[i][t] = c;
                    take[i][t] = len;
                }
            }
        }
    }
    cut.cost = cost[0][0];
    // t moves on by the take of block i before i is raised; swapping the two steps would read the
    // wrong row.
    for (int i = 0, t = 0; i < count && cut.cost != kNone; t += take[i][t], ++i)
        cut.takes.push_back(take[i][t]);
    return cut;
}

std::vector<MeshPrimitive> Lay(const Cut& cut, const std::vector<BlockSpec>& blocks,
                               StripShape shape, StripShape first) {
    if (cut.cost < 0) {
        int sent = 0;
        for (const BlockSpec& spec : blocks) sent += spec.n;
        std::fprintf(stderr, "mesh pack: %zu triangles do not fit %zu blocks of %d vertices\n",
                     cut.all.size(), blocks.size(), sent);
        std::abort();
    }
    std::vector<MeshPrimitive> out;
    size_t t = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::vector<Tri> part(cut.all.begin() + t, cut.all.begin() + t + cut.takes[i]);
        // The first block must have the shape BestCut measured it in, or its length would differ
        // from the one the cut was chosen by.
        out.push_back(blocks[i].list ? List(part)
                                     : StripOf(part, blocks[i].n, i == 0 ? first : shape));
        t += cut.takes[i];
    }
    return out;
}

}  // namespace

std::vector<MeshPrimitive> PackInOrder(const std::vector<std::vector<Tri>>& runs,
                                       const std::vector<BlockSpec>& blocks, StripShape shape,
                                       StripShape first) {
    std::vector<const std::vector<Tri>*> order;
    for (const auto& run : runs) order.push_back(&run);
    return Lay(BestCut(order, blocks, shape, first), blocks, shape, first);
}

std::vector<MeshPrimitive> PackAnyOrder(const std::vector<std::vector<Tri>>& runs,
                                        const std::vector<BlockSpec>& blocks) {
    std::vector<size_t> index(runs.size());
    // next_permutation reaches every order only when it starts from the sorted one.
    std::iota(index.begin(), index.end(), 0);
    Cut best;
    // The work grows as the factorial of the number of runs: 8 runs mean 40320 cuts. If none fits,
    // best keeps cost -1 and Lay aborts.
    do {
        std::vector<const std::vector<Tri>*> order;
        for (size_t r : index) order.push_back(&runs[r]);
        Cut cut = BestCut(order, blocks, {}, {});
        if (cut.cost >= 0 && (best.cost < 0 || cut.cost < best.cost)) best = std::move(cut);
    } while (std::next_permutation(index.begin(), index.end()));
    return Lay(best, blocks, {}, {});
}

std::vector<BlockSpec> Blocks(const std::vector<int>& counts) {
    std::vector<BlockSpec> out;
    for (int n : counts) out.push_back({n < 0, n < 0 ? -n : n});
    return out;
}

std::vector<std::vector<Tri>> CutToCount(std::vector<std::vector<Tri>> runs, int strips) {
    while (static_cast<int>(runs.size()) < strips) {
        auto longest = std::max_element(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
            return a.size() < b.size();
        });
        if (longest == runs.end() || longest->size() < 2) {
            std::fprintf(stderr, "mesh pack: too few triangles for %d strips\n", strips);
            std::abort();
        }
        // Ten triangles are cut into 4 and 6, seven into 2 and 5. Two or three would give 0, so
        // the cut then falls after the first triangle, which is not an even place.
        const size_t half = std::max<size_t>(longest->size() / 4 * 2, 1);
        std::vector<Tri> second(longest->begin() + static_cast<long>(half), longest->end());
        longest->resize(half);
        // The second part goes right behind the first, so the walk's order holds. insert may move
        // the runs, so longest is not used after it.
        runs.insert(longest + 1, std::move(second));
    }
    return runs;
}

std::vector<std::vector<Tri>> EdgeRuns(const std::vector<Tri>& tris) {
    const size_t n = tris.size();
    std::vector<std::vector<size_t>> next(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (i != j && CommonRecords(tris[i], tris[j]) == 2) next[i].push_back(j);
    std::vector<bool> used(n, false);
    auto free_next = [&](size_t i) {
        int c = 0;
        for (size_t j : next[i]) c += !used[j];
        return c;
    };
    std::vector<std::vector<Tri>> runs;
    for (size_t left = n; left > 0;) {
        size_t at = n;
        for (size_t i = 0; i < n; ++i)
            if (!used[i] && (at == n || free_next(i) < free_next(at))) at = i;
        std::vector<Tri> run;
        while (at != n) {
            // Marked before the neighbours are weighed, so free_next no longer counts this
            // triangle.
            used[at] = true;
            --left;
            run.push_back(tris[at]);
            size_t best = n;
            for (size_t j : next[at])
                if (!used[j] && (best == n || free_next(j) < free_next(best))) best = j;
            at = best;
        }
        runs.push_back(run);
    }
    return runs;
}

void PadToTotal(std::vector<MeshPrimitive>& strips, int vertices) {
    int total = 0;
    for (const MeshPrimitive& s : strips) total += static_cast<int>(s.vertices.size());
    if (total > vertices || strips.empty()) {
        std::fprintf(stderr, "mesh pack: %d vertices do not fit %d\n", total, vertices);
        std::abort();
    }
    // One vertex at a time, the first of equals first: strips of 4 and 6 brought to 13 in all
    // become 7 and 6.
    for (; total < vertices; ++total) {
        auto shortest = std::min_element(
            strips.begin(), strips.end(),
            [](const auto& a, const auto& b) { return a.vertices.size() < b.vertices.size(); });
        *shortest = Padded(*shortest, static_cast<int>(shortest->vertices.size()) + 1);
    }
}

}  // namespace orven::scenes::geom
