#include "left_rear_pipe.h"

#include <algorithm>
#include <cmath>

#include "../geom/capped_tube.h"
#include "../geom/nested_walk.h"
#include "../geom/pack.h"
#include "../geom/swept_tube.h"
#include "../geom/vertex.h"
#include "engine_materials.h"

namespace orven::scenes {
namespace {

using geom::Tri;
using geom::TubeGrid;
using geom::Vec3;

// The pipe's model frame: its rings are circles there, and it is drawn with
// every y multiplied by this.
constexpr double kYFactor = 1.0495;
// Grid rings: stations 0 to 28, the end collar's fifteen inner rings, then
// station 29 (end B). Row j lies between rings j and j+1.
constexpr int kStations = 30;
constexpr int kCollarRow = 28;
constexpr int kRings = kCollarRow + 17;
// The required strips (besides two one-triangle lists) and vertices.
constexpr int kStrips = 181;
constexpr int kVertices = 2276;

// Station centres as drawn and ring normals (toward end B) in the model frame.
struct Station {
    Vec3 centre, normal;
};
const Station kStation[kStations] = {
    {{-6.508, 0.746, 1.382}, {-0.996197, 0, -0.0871343}},  // end A, cut obliquely
    {{-6.600, 0.746, 1.330}, {-0.866, 0, -0.500}},
    {{-7.034, 0.746, 1.080}, {-0.866, 0, -0.500}},  // bend 1
    {{-7.178, 0.746, 0.937}, {-0.707, 0, -0.707}},
    {{-7.280, 0.746, 0.761}, {-0.500, 0, -0.866}},
    {{-7.333, 0.746, 0.564}, {-0.259, 0, -0.966}},
    {{-7.335, 0.746, 0.361}, {-0.005, 0, -1.000}},  // lower run
    {{-7.347, 0.746, -2.139}, {-0.005, 0, -1.000}},  // bend 2 (radial ring planes)
    {{-7.348, 0.768, -2.307}, {-0.004, 0.259, -0.966}},
    {{-7.348, 0.834, -2.463}, {-0.002, 0.500, -0.866}},
    {{-7.348, 0.941, -2.598}, {-0.001, 0.707, -0.707}},
    {{-7.349, 1.081, -2.702}, {0, 0.866, -0.500}},
    {{-7.348, 1.244, -2.768}, {0, 0.966, -0.259}},
    {{-7.348, 1.420, -2.763}, {0, 1.000, -0.001}},  // riser
    {{-7.349, 3.204, -2.765}, {0, 1.000, -0.001}},  // bend 3
    {{-7.297, 3.407, -2.765}, {0.259, 0.966, 0}},
    {{-7.197, 3.589, -2.765}, {0.500, 0.866, 0}},
    {{-7.056, 3.738, -2.765}, {0.707, 0.707, 0.001}},
    {{-6.883, 3.844, -2.765}, {0.866, 0.500, 0.001}},
    {{-6.689, 3.899, -2.765}, {0.966, 0.259, 0.001}},
    {{-6.488, 3.897, -2.764}, {1.000, 0, 0.002}},  // short runs
    {{-6.288, 3.897, -2.764}, {1.000, 0, 0.002}},
    {{-6.088, 3.897, -2.764}, {1.000, 0, 0.002}},  // upper run
    {{-3.595, 3.952, -2.760}, {0.966, 0.259, 0.001}},  // bend 4
    {{-3.421, 4.057, -2.760}, {0.866, 0.500, 0.001}},
    {{-3.280, 4.205, -2.760}, {0.707, 0.707, 0.001}},
    {{-3.180, 4.387, -2.760}, {0.500, 0.866, 0}},
    {{-3.128, 4.590, -2.760}, {0.259, 0.966, 0}},  // top stub
    // The end collar, square to cap B's normal (0, 1, -0.000849) as drawn.
    {{-3.128, 4.800, -2.760}, {0, kYFactor, -0.000849}},
    {{-3.128, 4.957, -2.760}, {0, kYFactor, -0.000849}}};  // end B

Vec3 Model(Vec3 drawn) { return {drawn.x, drawn.y / kYFactor, drawn.z}; }

// Radii along the facet-0 direction and across it: slightly oval up to the
// riser's top, round again by the end of bend 3; the end-A ring is a circle.
std::pair<double, double> Radii(int ring) {
    constexpr double kAlong = 0.14963, kAcross = 0.14995, kRound = 0.15;
    if (ring == 0 || ring >= 20) return {kRound, kRound};
    const double f = ring <= 14 ? 0 : (ring - 14) / 6.0;
    return {kAlong + f * (kRound - kAlong), kAcross + f * (kRound - kAcross)};
}

// Rings in the model frame. Facet 0 lies on +x on the riser (the inner side
// of bends 1 and 3), carried both ways along the centreline without twist;
// vertex k lies 22.5 k degrees from it toward t x e1.
std::vector<geom::TubeRing> Rings() {
    std::vector<Vec3> c(kRings), t(kRings), e(kRings);
    for (int s = 0; s <= kCollarRow; ++s) {
        c[s] = Model(kStation[s].centre);
        t[s] = geom::Normalized(kStation[s].normal);
    }
    const Vec3 end_b = Model(kStation[kStations - 1].centre);
    for (int m = 1; m <= 16; ++m) {
        c[kCollarRow + m] = c[kCollarRow] + (m / 16.0) * (end_b - c[kCollarRow]);
        t[kCollarRow + m] = t[kCollarRow];
    }
    auto square = [](Vec3 v, Vec3 n) { return geom::Normalized(v - geom::Dot(v, n) * n); };
    constexpr int kRiser = 13;
    e[kRiser] = square({1, 0, 0}, t[kRiser]);
    for (int r = kRiser - 1; r >= 0; --r)
        e[r] = square(geom::Transported(e[r + 1], t[r + 1], t[r]), t[r]);
    for (int r = kRiser + 1; r < kRings; ++r)
        e[r] = square(geom::Transported(e[r - 1], t[r - 1], t[r]), t[r]);
    std::vector<geom::TubeRing> rings;
    for (int r = 0; r < kRings; ++r) {
        const auto [along, across] = Radii(r);
        rings.push_back({c[r], along * e[r], across * geom::Cross(t[r], e[r])});
    }
    return rings;
}

// Along the top and bottom lines of the level parts each quad carries its
// own normals: facet lines 4 and 12 up to bend 2's first band, 0 and 8 from
// the top of bend 3 to the first step of bend 4. Row j's crease lines, if any.
std::vector<int> CreaseLines(int j) {
    if (j <= 7) return {4, 12};
    if (j >= 18 && j <= 23) return {0, 8};
    return {};
}

// Quad (i, j) lies beside a crease line of its row.
bool OwnNormals(int i, int j) {
    for (int line : CreaseLines(j))
        if (i == line || i == (line + 15) % 16) return true;
    return false;
}

TubeGrid Grid() {
    geom::TubeShading shading;
    shading.own_corner = [](int, int qj, int ci, int) {
        const std::vector<int> lines = CreaseLines(qj);
        return std::find(lines.begin(), lines.end(), ci) != lines.end();
    };
    shading.frame = geom::Affine::Scale(1, kYFactor, 1);
    return TubeGrid(Rings(), {}, shading);
}

// The lines of a piece's wall, in the order of the ring's vertices: a vertex
// (k0 = k1), or the midpoint of the facet edge k0-k1. The rings of pieces 1
// to 5 carry midpoints on the edges 1-2 and 14-15 (33.75 degrees either side
// of facet 0).
struct Line {
    int k0, k1;
};
std::vector<Line> Lines(bool midpoints) {
    std::vector<Line> lines;
    for (int k = 0; k < TubeGrid::kSides; ++k) {
        lines.push_back({k, k});
        if (midpoints && (k == 1 || k == 14)) lines.push_back({k, k + 1});
    }
    return lines;
}

// A texture piece: its rows, its lines, the u of each line (growing from the
// seam line toward falling k, so that u x v faces out), v of each ring.
struct Piece {
    int first_row, last_row;
    std::vector<Line> lines;
    int seam;
    std::vector<double> u;
    std::vector<double> v;  // rings first_row .. last_row + 1
};

// u of each line: the running length of the outline from the seam toward
// falling k, the ring's polygon stretched by `stretch` along facet 0 (axis
// 0) or across it (axis 1); equal steps per facet for stretch 1.
std::vector<double> OutlineU(const std::vector<Line>& lines, int seam, int axis, double stretch) {
    const int n = static_cast<int>(lines.size());
    auto point = [&](int p) {
        double x = 0, y = 0;
        for (int k : {lines[p].k0, lines[p].k1}) {
            const double a = geom::Radians(22.5 * k);
            x += std::cos(a) / 2;
            y += std::sin(a) / 2;
        }
        return axis == 0 ? std::array<double, 2>{stretch * x, y}
                         : std::array<double, 2>{x, stretch * y};
    };
    std::vector<double> length(n + 1, 0);
    for (int m = 1; m <= n; ++m) {
        const auto a = point(((seam - (m - 1)) % n + n) % n);
        const auto b = point(((seam - m) % n + n) % n);
        length[m] = length[m - 1] + std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    std::vector<double> u(n);
    for (int m = 0; m < n; ++m) u[((seam - m) % n + n) % n] = length[m] / length[n];
    return u;
}

Piece MakePiece(int first_row, int last_row, bool midpoints, Line seam, int axis, double stretch,
                std::vector<double> v) {
    Piece p{first_row, last_row, Lines(midpoints), 0, {}, std::move(v)};
    for (int l = 0; l < static_cast<int>(p.lines.size()); ++l)
        if (p.lines[l].k0 == seam.k0 && p.lines[l].k1 == seam.k1) p.seam = l;
    p.u = OutlineU(p.lines, p.seam, axis, stretch);
    return p;
}

// Pieces 1 to 9 (the collar, piece 10, is drawn by the tube-side walk).
std::vector<Piece> Pieces() {
    constexpr int kEqual = 0;
    // The seam on the lower midpoint line, then on the top vertex line.
    const Line mid{1, 2}, top{8, 8};
    std::vector<double> first = {39, 38, 33, 31, 29, 27, 25, 0};
    for (double& v : first) v /= 39;
    return {
        MakePiece(0, 6, true, mid, 1, 2.0, first),
        MakePiece(7, 12, true, mid, kEqual, 1, {1, 0.83309, 0.66618, 0.49927, 0.33236, 0.16545, 0}),
        MakePiece(13, 13, true, mid, kEqual, 1, {1, 0}),
        MakePiece(14, 18, true, top, 0, 2.0, {1, 0.8, 0.6, 0.4, 0.2, 0}),
        MakePiece(19, 19, true, top, 0, 2.0, {1, 0}),
        MakePiece(20, 20, false, top, 0, 2.0, {1, 0}),
        MakePiece(21, 21, false, top, 0, 2.0, {1, 0}),
        MakePiece(22, 26, false, top, 0, 1.096, {1, 0.242887, 0.182165, 0.121443, 0.060721, 0}),
        MakePiece(27, 27, false, top, kEqual, 1, {1, 0}),
    };
}

// A point of a piece's wall: on line `line` of ring `ring`, or half-way to
// the next ring.
struct Point {
    int line, ring;
    bool half = false;
};

class Wall {
  public:
    Wall(const TubeGrid& grid, const Piece& piece) : g_(grid), p_(piece) {}

    int Lines() const { return static_cast<int>(p_.lines.size()); }

    // The record of point `pt` in the cell between lines `cell` and
    // `cell`+1 of row `row`: the normal it has in its grid quad, the u of
    // its line (the seam line's 1 in the cell beyond it).
    MeshVertex Record(const Point& pt, int cell, int row) const {
        const int n = Lines();
        const int line = ((pt.line % n) + n) % n;
        const Line l = p_.lines[line];
        const int qi = p_.lines[cell].k0, qj = row;
        Vec3 pos, normal;
        int count = 0;
        for (int ring = pt.ring; ring <= pt.ring + (pt.half ? 1 : 0); ++ring) {
            for (int k : {l.k0, l.k1}) {
                pos = pos + g_.Position(k, ring);
                normal = normal + g_.SideNormal(k, ring, qi, qj);
                ++count;
            }
        }
        const double u = line == p_.seam && cell == p_.seam ? 1 : p_.u[line];
        const int r = pt.ring - p_.first_row;
        const double v = pt.half ? (p_.v[r] + p_.v[r + 1]) / 2 : p_.v[r];
        return geom::MakeVertex(geom::Normalized(normal), u, v, (1.0 / count) * pos);
    }

    // The triangles of cell `cell` of row `row`, a strip's worth in the
    // order that runs up its column or along its row: the half with the
    // bottom and near side first. Lines in `half_way` carry a point half-way
    // up the row; such a cell is a fan about one of them.
    std::vector<Tri> Cell(int cell, int row, const std::vector<int>& half_way = {}) const {
        auto rec = [&](int line, int ring, bool half = false) {
            return Record({line, ring, half}, cell, row);
        };
        const MeshVertex bl = rec(cell, row), br = rec(cell + 1, row);
        const MeshVertex tl = rec(cell, row + 1), tr = rec(cell + 1, row + 1);
        auto has = [&](int line) {
            return std::find(half_way.begin(), half_way.end(),
                             ((line % Lines()) + Lines()) % Lines()) != half_way.end();
        };
        const bool left = has(cell), right = has(cell + 1);
        if (!left && !right) return {{bl, br, tl}, {br, tr, tl}};
        if (!left) {
            const MeshVertex mr = rec(cell + 1, row, true);
            return {{bl, br, mr}, {bl, mr, tr}, {bl, tr, tl}};
        }
        const MeshVertex ml = rec(cell, row, true);
        std::vector<Tri> fan = {{ml, bl, br}};
        if (right) {
            const MeshVertex mr = rec(cell + 1, row, true);
            fan.push_back({ml, br, mr});
            fan.push_back({ml, mr, tr});
        } else {
            fan.push_back({ml, br, tr});
        }
        fan.push_back({ml, tr, tl});
        return fan;
    }

    // The cells of line `cell`'s column over rows from..to, upward.
    std::vector<Tri> Column(int cell, int from, int to) const {
        std::vector<Tri> out;
        for (int row = from; row <= to; ++row) {
            const std::vector<Tri> c = Cell(cell, row);
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    }

    bool Own(int cell, int row) const { return OwnNormals(p_.lines[cell].k0, row); }

  private:
    const TubeGrid& g_;
    const Piece& p_;
};

// Cap A: the flat face of the end ring's 18 points with one fixed normal,
// fanned from vertex 0 round the other way.
MeshPrimitive CapA(const TubeGrid& g, const Piece& first) {
    std::vector<MeshVertex> points;
    for (const Line& l : first.lines) {
        const Vec3 p = 0.5 * (g.Position(l.k0, 0) + g.Position(l.k1, 0));
        points.push_back(geom::MakeVertex({0.996197, 0, 0.0871343}, 0, 0, p));
    }
    std::vector<MeshVertex> rim(points.rbegin(), points.rend() - 1);
    return geom::Fan(points[0], rim);
}

// A one-band piece: its cells with normals of their own one by one, the
// rest along the row from the seam; cells beside the half-way points as
// fans of their own.
void BandRuns(const Wall& w, int row, int seam, const std::vector<int>& half_way,
              std::vector<std::vector<Tri>>& runs) {
    auto beside = [&](int cell) {
        for (int line : {cell, (cell + 1) % w.Lines()})
            if (std::count(half_way.begin(), half_way.end(), line)) return true;
        return false;
    };
    std::vector<Tri> along;
    auto flush = [&] {
        if (!along.empty()) runs.push_back(along);
        along.clear();
    };
    for (int m = 0; m < w.Lines(); ++m) {
        const int cell = (seam + m) % w.Lines();
        if (w.Own(cell, row) || beside(cell)) {
            flush();
            runs.push_back(w.Cell(cell, row, half_way));
            continue;
        }
        const std::vector<Tri> c = w.Cell(cell, row);
        along.insert(along.end(), c.begin(), c.end());
    }
    flush();
}

// A piece of several bands: the cells with normals of their own one by one,
// the column stretches between them; the triangle of cell `list[0]` of row
// `list[1]` with its top side goes to `lists`, ending the strip below it.
void ColumnRuns(const Wall& w, int first_row, int last_row, std::array<int, 2> list,
                std::vector<std::vector<Tri>>& runs, std::vector<Tri>& lists) {
    for (int cell = 0; cell < w.Lines(); ++cell) {
        std::vector<Tri> column;
        auto flush = [&] {
            if (!column.empty()) runs.push_back(column);
            column.clear();
        };
        for (int row = first_row; row <= last_row; ++row) {
            if (w.Own(cell, row)) {
                flush();
                runs.push_back(w.Cell(cell, row));
                continue;
            }
            const std::vector<Tri> c = w.Cell(cell, row);
            column.insert(column.end(), c.begin(), c.end());
            if (cell == list[0] && row == list[1]) {
                lists.push_back(column.back());
                column.pop_back();
                flush();
            }
        }
        flush();
    }
}

ModelMesh Build() {
    const TubeGrid g = Grid();
    const std::vector<Piece> pieces = Pieces();
    // Piece 5's half-way points: on the lines of vertices 14, 15, 0 and 1 and
    // the two chord midpoints between them.
    const std::vector<int> half_way = {15, 16, 17, 0, 1, 2};
    std::vector<std::vector<Tri>> runs;
    std::vector<Tri> lists;
    for (size_t n = 0; n < pieces.size(); ++n) {
        const Piece& p = pieces[n];
        const Wall w(g, p);
        if (p.first_row == p.last_row) {
            BandRuns(w, p.first_row, p.seam, n == 4 ? half_way : std::vector<int>{}, runs);
            continue;
        }
        // Bends 2 and 4 send one triangle of their band between the 30 and
        // 45 degree stations as a list.
        const std::array<int, 2> list = n == 1   ? std::array<int, 2>{0, 9}
                                        : n == 7 ? std::array<int, 2>{4, 24}
                                                 : std::array<int, 2>{-1, -1};
        ColumnRuns(w, p.first_row, p.last_row, list, runs, lists);
    }
    // The collar: the tube side's walk, its seam on the -x line (grid line 8).
    auto collar = [&](const std::vector<std::array<int, 2>>& walk) {
        MeshPrimitive b{GL_TRIANGLE_STRIP, {}};
        for (const auto& [c, j] : walk)
            b.vertices.push_back(g.SideVertex(c + 8, kCollarRow + j, c / 16.0, j / 16.0));
        return b;
    };
    const geom::TubeSideWalk side = geom::BorderedTubeSide();
    std::vector<MeshPrimitive> end;
    for (const Tri& t : lists) end.push_back(geom::List({t}));
    for (const auto* walk : {&side.last_corner, &side.first_corner, &side.border})
        end.push_back(collar(*walk));
    for (const auto& walk : side.nested) end.push_back(collar(walk));
    end.push_back(geom::EndFan(g, true, 8, 1));
    const MeshPrimitive cap_a = CapA(g, pieces[0]);
    // The wall's strips are ours, cut and lengthened to the required counts.
    int fixed = static_cast<int>(cap_a.vertices.size());
    int fixed_strips = 1;
    for (const MeshPrimitive& b : end) {
        fixed += static_cast<int>(b.vertices.size());
        fixed_strips += b.mode == GL_TRIANGLE_STRIP ? 1 : 0;
    }
    std::vector<MeshPrimitive> wall;
    for (const auto& run : geom::CutToCount(runs, kStrips - fixed_strips))
        wall.push_back(geom::Strip(run));
    geom::PadToTotal(wall, kVertices - fixed);
    std::vector<MeshPrimitive> blocks = {cap_a};
    blocks.insert(blocks.end(), wall.begin(), wall.end());
    blocks.insert(blocks.end(), end.begin(), end.end());
    return {true, {{kEngineMagenta, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& LeftRearPipe() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
