/*
 * Samples a placed torus once into an n x n table and serves strips from it by grid index. A
 * GridWalk collects the points of a strip in drawing order, and Strip turns each into a vertex
 * through At, which wraps the index and fills in the texture left unset in the table.
 */
#include "torus_grid.h"

#include "vertex.h"

namespace orven::scenes::geom {

namespace {

// k from `from` to `to`, either way.
template <class Visit>
void Range(int from, int to, Visit visit) {
    const int step = to >= from ? 1 : -1;
    // Both ends are visited, so from == to gives one visit, and 3 to 1 gives 3, 2, 1.
    for (int k = from; k != to + step; k += step) visit(k);
}

}  // namespace

GridWalk& GridWalk::PairsAlongJ(int ia, int ib, int j0, int j1) {
    Range(j0, j1, [&](int j) { Add(ia, j).Add(ib, j); });
    return *this;
}

GridWalk& GridWalk::PairsAlongI(int ja, int jb, int i0, int i1) {
    Range(i0, i1, [&](int i) { Add(i, ja).Add(i, jb); });
    return *this;
}

TorusGrid::TorusGrid(int n, double big, double small, const Affine& placement) : n_(n) {
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double theta = 2 * kPi * i / n, psi = 2 * kPi * j / n;
            const double rim = big + small * std::sin(psi);
            const Vec3 local{rim * std::cos(theta), rim * std::sin(theta), -small * std::cos(psi)};
            const Vec3 normal{std::sin(psi) * std::cos(theta), std::sin(psi) * std::sin(theta),
                              -std::cos(psi)};
            cells_.push_back(MakeVertex(placement.Normal(normal), placement.Point(local)));
        }
    }
}

MeshVertex TorusGrid::At(int i, int j) const {
    // Position and normal use the wrapped index but the texture the index as given: with n = 16, i
    // = 16 reads row 0 yet gets 1 rather than 0. Indices must not be negative.
    MeshVertex v = cells_[(i % n_) * n_ + j % n_];
    v.tex[0] = Round6(double(i) / n_);
    v.tex[1] = Round6(double(j) / n_);
    return v;
}

MeshPrimitive TorusGrid::Strip(const std::vector<GridPoint>& points) const {
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    for (const auto& [i, j] : points) block.vertices.push_back(At(i, j));
    return block;
}

}  // namespace orven::scenes::geom
