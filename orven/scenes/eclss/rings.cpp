// The two rings of the life-support scene, each a torus grid of 32 x 32
// quads placed by an affine map: the torus ring at the front left and the
// flat elliptical ring. Their strips peel the grid: a lone triangle, the
// border, L-shaped bands of a column and a row, and the last quad.
#include "../geom/torus_grid.h"
#include "records.h"

namespace orven::scenes::eclss {
namespace {

using geom::GridWalk;
using geom::Vec3;

// Column c from the top row down to row c, then row c from column c + 1 to
// column `last`.
GridWalk Band(int c, int last) {
    GridWalk w;
    w.Add(c + 1, 31).PairsAlongJ(c, c + 1, 31, c + 1);
    w.Add(c, c).Add(c + 1, c + 1).Add(c + 1, c);
    w.PairsAlongI(c + 1, c, c + 2, last);
    return w;
}

// The upper triangle of quad (0, 31), alone.
GridWalk FirstTriangle() { return GridWalk().Add(0, 31).Add(1, 32).Add(0, 31).Add(0, 32); }

// Quad (30, 30).
GridWalk LastQuad() { return GridWalk().Add(31, 30).Add(31, 31).Add(30, 30).Add(30, 31); }

ModelMesh Ring(const geom::TorusGrid& grid, const std::vector<GridWalk>& walks,
               const MeshMaterial& material) {
    std::vector<MeshPrimitive> blocks;
    for (const GridWalk& w : walks) blocks.push_back(grid.Strip(w.Points()));
    return {true, {{material, std::move(blocks)}}};
}

}  // namespace

// Tube radius a third of the ring radius; the map is nearly orthogonal.
ModelMesh TorusRingMesh() {
    const auto place = geom::Affine::FromRows({{-1.028294, -0.005556, -0.000777},
                                               {-0.004726, 0.997007, -0.798111},
                                               {0.002604, -0.453066, -1.756294}},
                                              {-6.294686, 1.432629, -2.200875});
    const geom::TorusGrid grid(32, 1, 1.0 / 3, place);

    // The border: up column 31, back along row 31, down column 0, along row 0.
    GridWalk border;
    border.Add(31, 0).PairsAlongJ(32, 31, 0, 31).Add(32, 32);
    border.PairsAlongI(31, 32, 31, 1);
    border.Add(1, 31).PairsAlongJ(0, 1, 31, 1).Add(0, 0);
    border.PairsAlongI(1, 0, 1, 30).Add(31, 1).Add(30, 0).Add(31, 0);

    std::vector<GridWalk> walks = {FirstTriangle(), border};
    for (int c = 1; c <= 29; ++c) walks.push_back(Band(c, 31));
    walks.push_back(LastQuad());
    return Ring(grid, walks, {15, 0.267294f, 0.44549f, 0.71f, 0.29f, 0.29f, 0.29f});
}

// Ring radius 3 and tube radius 1, scaled along the axes of the tilted frame
// turned a further 0.1 degree; ring index 0 lies toward -x''.
ModelMesh EllipticRingMesh() {
    const Vec3 x{0.999998, 0.001582, -0.000738}, y{-0.001745, 0.906306, -0.422618},
        z{0, 0.422618, 0.906308};
    const auto place = geom::Affine::FromColumns(-0.25382 * x, -0.25688 * y, 0.32601 * z,
                                                 {1.63878, 1.22442, -2.06089});
    const geom::TorusGrid grid(32, 3, 1, place);

    // The border from row 7 of column 31 round to row 0; rows 0 to 6 of
    // column 31 belong to the first bands.
    GridWalk border;
    border.Add(31, 7).Add(32, 7).Add(31, 7).PairsAlongJ(32, 31, 8, 31).Add(32, 32);
    border.PairsAlongI(31, 32, 31, 1);
    border.Add(1, 31).Add(0, 31).Add(1, 31).PairsAlongJ(0, 1, 30, 1);
    border.Add(0, 0).Add(1, 1).Add(1, 0);
    border.PairsAlongI(1, 0, 2, 31).Add(32, 1).Add(31, 0).Add(32, 0);

    std::vector<GridWalk> walks = {FirstTriangle(), border};
    for (int c = 1; c <= 6; ++c) walks.push_back(Band(c, 32));
    walks.push_back(Band(7, 30).Add(31, 8).Add(30, 7).Add(31, 7));
    for (int c = 8; c <= 29; ++c) walks.push_back(Band(c, 31));
    walks.push_back(LastQuad());
    return Ring(grid, walks, Plain(0.352941f, 0.628235f, 0.338824f));
}

}  // namespace orven::scenes::eclss
