/*
 * Sweeps a section of points through a list of meridian placements and gives the resulting grid
 * positions, normals and triangle strips. The constructor fills the body points first, then finds
 * the outward sign from them, then the cell normals from that sign; Normal and FaceNormal work in
 * the body frame and apply the outer frame at the end. The walk functions handle grid indices
 * alone: they cut a run of bands into frames, nested levels and a closing column, and the strip
 * functions turn the nodes into vertices.
 */
#include "swept_grid.h"

#include <cstdio>
#include <cstdlib>

#include "half_tube.h"
#include "vertex.h"

namespace orven::scenes::geom {

Affine TurnAbout(Vec3 point, Vec3 axis, double degrees) {
    Affine a = Affine::Rotation(axis, degrees);
    // This shift keeps `point` in place: L p + (p - L p) = p. For a half turn about the vertical
    // through (1, 0, 0), L p is (-1, 0, 0) and the shift is (2, 0, 0).
    a.t = point - a.Linear(point);
    return a;
}

std::vector<Vec3> SectionAboutVertical(Vec3 centre, const std::vector<std::array<double, 2>>& ry) {
    std::vector<Vec3> out;
    // Heights are taken as they stand; centre.y is not added.
    for (const auto& [r, y] : ry) out.push_back({centre.x + r, y, centre.z});
    return out;
}

std::vector<Affine> AzimuthMeridians(Vec3 centre, double from, double step, int count) {
    std::vector<Affine> out;
    // A right-handed turn about +y carries +x toward -z, so azimuth a is a turn by -a.
    for (int k = 0; k < count; ++k) out.push_back(TurnAbout(centre, {0, 1, 0}, -(from + k * step)));
    return out;
}

SweptGrid::SweptGrid(Spec spec, const Affine& frame)
    : points_(static_cast<int>(spec.section.size())),
      meridians_(static_cast<int>(spec.meridians.size())),
      smoothing_(spec.smoothing),
      frame_(frame),
      pole_(spec.section.size(), false),
      crease_(spec.section.size(), false) {
    if (points_ < 2 || meridians_ < 2) {
        std::fprintf(stderr, "swept grid: too few points or meridians\n");
        std::abort();
    }
    // at() throws for a crease index outside the section.
    for (int c : spec.creases) crease_.at(c) = true;
    for (int i = 0; i < points_; ++i) {
        for (int k = 0; k < meridians_; ++k) {
            body_.push_back(spec.meridians[k].Point(spec.section[i]));
            exact_.push_back(frame_.Point(body_.back()));
            stored_.push_back(Round6(exact_.back()));
        }
        // A pole is a point the sweep leaves in place. The first two meridians decide it, which is
        // why at least two are required above.
        pole_[i] = Length(Body(i, 1) - Body(i, 0)) < 1e-12;
    }
    // Cells face out where the section's own turning sense, seen along the
    // sweep, is counter-clockwise.
    outward_ = Dot(Newell(0), Centroid(1) - Centroid(0)) >= 0 ? 1 : -1;
    for (int i = 0; i + 1 < points_; ++i) {
        for (int k = 0; k + 1 < meridians_; ++k) {
            // The cross product of the diagonals still has a direction where one side of the cell
            // has shrunk to a pole, as the product of two sides might not.
            const Vec3 d = Cross(Body(i + 1, k + 1) - Body(i, k), Body(i, k + 1) - Body(i + 1, k));
            cells_.push_back(Normalized(outward_ * d));
        }
    }
}

Vec3 SweptGrid::Normal(int i, int k, int band) const {
    int bands[2] = {band, band};
    // A smooth point takes the bands on both sides and ignores `band`; a crease point takes `band`
    // alone, so the caller must pass one that touches it.
    if (!crease_[i]) bands[0] = i - 1, bands[1] = i;
    Vec3 sum;
    // At a pole the columns of the whole sweep meet. Elsewhere the two beside k count, and those
    // past the first or last meridian are skipped, so an end meridian has a one-sided normal.
    const int columns[2] = {pole_[i] ? 0 : k - 1, pole_[i] ? meridians_ - 2 : k};
    for (int b = bands[0]; b <= bands[1]; ++b) {
        if (b < 0 || b + 1 >= points_) continue;
        for (int c = columns[0]; c <= columns[1]; ++c) {
            if (c < 0 || c + 1 >= meridians_) continue;
            if (smoothing_ == Smoothing::kCells) {
                sum = sum + CellNormal(b, c);
                continue;
            }
            // The cell's triangles (b,c)(b+1,c)(b+1,c+1) and (b,c)(b+1,c+1)(b,c+1)
            // that hold the node, each by its doubled area.
            const Vec3 p = Body(b, c), q = Body(b + 1, c), r = Body(b + 1, c + 1),
                       s = Body(b, c + 1);
            // The first triangle lacks (b, c+1) and the second lacks (b+1, c). Around an inner
            // node the four cells thus give 2 + 1 + 1 + 2 = 6 triangles.
            const bool in_first = !(i == b && k == c + 1);
            const bool in_second = !(i == b + 1 && k == c);
            if (in_first) sum = sum + outward_ * Cross(q - p, r - p);
            if (in_second) sum = sum + outward_ * Cross(r - p, s - p);
        }
    }
    return frame_.Normal(Normalized(sum));
}

Vec3 SweptGrid::Newell(int k) const {
    Vec3 n;
    for (int i = 0; i < points_; ++i) {
        const Vec3 a = Body(i, k), b = Body((i + 1) % points_, k);
        // Over the closed loop this sums to twice the area vector, wherever the origin is: a unit
        // square gives length 2. The length does not matter here, as callers use the sign or
        // normalise.
        n = n + Cross(a, b);
    }
    return n;
}

Vec3 SweptGrid::Centroid(int k) const {
    Vec3 c;
    for (int i = 0; i < points_; ++i) c = c + Body(i, k);
    return (1.0 / points_) * c;
}

Vec3 SweptGrid::FaceNormal(int k) const {
    // The neighbouring meridian shows where the body lies, and the normal is turned away from it.
    // This suits the two end faces of a sweep.
    const int next = k == 0 ? 1 : k - 1;
    const Vec3 n = Normalized(Newell(k));
    return frame_.Normal(Dot(n, Centroid(next) - Centroid(k)) > 0 ? -n : n);
}

MeshVertex SweptGrid::Vertex(int i, int k, int band, double s, double t) const {
    return MakeVertexAt(Normal(i, k, band), s, t, Stored(i, k));
}

MeshVertex SweptGrid::FaceVertex(int i, int k, double s, double t) const {
    return MakeVertexAt(FaceNormal(k), s, t, Stored(i, k));
}

// --- strip walks --------------------------------------------------------

Walk FirstFrame(int f, int l) {
    constexpr int n = kRunColumns;
    // Covers the last band, then column n - 1 down to f. With n columns and a run 0 to 4, that is
    // band 3 and column n - 1 of bands 0 to 2. The repeated {l - 1, n - 1} turns the strip from
    // the band into the column.
    Walk w = {{l - 1, 0}, {l, 0}, {l - 1, 0}};
    for (int k = 1; k < n; ++k) w.insert(w.end(), {{l, k}, {l - 1, k}});
    w.insert(w.end(), {{l, n}, {l - 1, n - 1}, {l - 1, n}});
    if (l - f == 1) return w;
    for (int i = l - 2; i > f; --i) w.insert(w.end(), {{i, n - 1}, {i, n}});
    w.insert(w.end(), {{f, n - 1}, {f + 1, n}, {f, n}});
    return w;
}

Walk SecondFrame(int f, int l) {
    constexpr int n = kRunColumns;
    Walk w;
    // Starts at l - 1 because FirstFrame has drawn the band above. It takes column 0 down to f,
    // then band f as far as column n - 2, which completes the border. A run of one band must not
    // come here, or that band would be drawn twice.
    for (int i = l - 1; i > f; --i) w.insert(w.end(), {{i, 0}, {i, 1}});
    w.insert(w.end(), {{f, 0}, {f + 1, 1}, {f, 1}});
    for (int k = 2; k < n - 1; ++k) w.insert(w.end(), {{f + 1, k}, {f, k}});
    w.insert(w.end(), {{f + 1, n - 1}, {f, n - 2}, {f, n - 1}});
    return w;
}

Walk Level(int f, int l, int m) {
    constexpr int n = kRunColumns;
    Walk w;
    // Level m is an L inside the border: column m down to band f + m, then that band to column n -
    // 2. For a run 0 to 4, level 1 takes column 1 of bands 1 and 2 and the rest of band 1; level 2
    // takes what is left of band 2. It needs m <= l - f - 2.
    for (int i = l - 1; i > f + m; --i) w.insert(w.end(), {{i, m}, {i, m + 1}});
    w.insert(w.end(), {{f + m, m}, {f + m + 1, m + 1}, {f + m, m + 1}});
    for (int k = m + 2; k < n; ++k) w.insert(w.end(), {{f + m + 1, k}, {f + m, k}});
    return w;
}

Walk Closing(int f, int l) {
    // After n - 3 levels, column n - 2 is still open from band f + n - 2 up to band l - 2. This
    // walk draws it upward, and needs at least one such band.
    const int a = f + kRunColumns - 2, b = a + 1, top = kRunColumns - 1;
    Walk w = {{b, top}, {a, top}, {b, top}, {a, top - 1}, {b, top}, {b, top - 1}};
    for (int i = b + 1; i < l; ++i) w.insert(w.end(), {{i, top}, {i, top - 1}});
    return w;
}

Walk Mirrored(Walk walk, int first, int last, Mirror mirror) {
    for (Node& v : walk) {
        // Reversing one index flips the winding of the triangles; reversing both keeps it. In a
        // run 0 to 4, point 1 becomes point 3.
        if (mirror != Mirror::kMeridians) v.i = first + last - v.i;
        if (mirror != Mirror::kSection) v.k = kRunColumns - v.k;
    }
    return walk;
}

std::vector<RunWalk> NestedLevels(const std::vector<std::array<int, 2>>& runs) {
    std::vector<RunWalk> out;
    constexpr int kLevels = kRunColumns - 3;
    // Levels go outside and runs inside, so the blocks come out level by level across the runs,
    // with the closing columns after them. Short runs drop out of the deeper levels.
    for (int m = 1; m <= kLevels; ++m) {
        for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
            const auto [f, l] = runs[r];
            if (m <= l - f - 2) out.push_back({r, Level(f, l, m)});
        }
    }
    for (int r = 0; r < static_cast<int>(runs.size()); ++r) {
        const auto [f, l] = runs[r];
        if (l - f - 2 > kLevels) out.push_back({r, Closing(f, l)});
    }
    return out;
}

std::array<int, 2> RunHolding(const std::vector<std::array<int, 2>>& runs, const Walk& walk) {
    for (const auto& run : runs) {
        bool holds = true;
        // Both ends are included, since a crease point belongs to the runs on either side. If a
        // walk fits two runs, the first one is returned.
        for (const Node& n : walk) holds = holds && n.i >= run[0] && n.i <= run[1];
        if (holds) return run;
    }
    std::fprintf(stderr, "swept grid: a walk crosses a crease\n");
    std::abort();
}

Walk OnMeridian(const std::vector<int>& points, int k) {
    Walk w;
    for (int i : points) w.push_back({i, k});
    return w;
}

std::vector<Node> LegCells(const std::vector<Leg>& legs) {
    std::vector<Node> cells;
    for (const Leg& leg : legs) {
        // Both ends of a leg are included, so from = to gives one cell. A corner cell named by two
        // legs would be listed twice.
        const int step = leg.to >= leg.from ? 1 : -1;
        for (int at = leg.from; at != leg.to + step; at += step)
            cells.push_back(leg.kind == Leg::kColumn ? Node{at, leg.at} : Node{leg.at, at});
    }
    return cells;
}

std::vector<Tri> LegTriangles(const std::vector<Leg>& legs,
                              const std::function<MeshVertex(int i, int k)>& corner) {
    const std::vector<Node> cells = LegCells(legs);
    // A cell's first triangle holds its low edges (on i and on k), the second
    // its high ones; a strip leaves a cell toward its next one through the
    // triangle it draws last.
    auto higher = [](Node a, Node b) { return b.i + b.k > a.i + a.k; };
    std::vector<Tri> out;
    for (size_t c = 0; c < cells.size(); ++c) {
        const auto [i, k] = cells[c];
        const Tri low = Oriented({corner(i, k), corner(i + 1, k), corner(i, k + 1)});
        const Tri high = Oriented({corner(i + 1, k), corner(i + 1, k + 1), corner(i, k + 1)});
        // A step to i + 1 or k + 1 crosses a high edge, so the high triangle goes last; a step
        // down puts the low one last. The final cell follows the step that reached it, and a
        // single cell starts low.
        const bool low_first = c + 1 < cells.size() ? higher(cells[c], cells[c + 1])
                                                    : c == 0 || higher(cells[c - 1], cells[c]);
        out.push_back(low_first ? low : high);
        out.push_back(low_first ? high : low);
    }
    return out;
}

MeshPrimitive RunStrip(const SweptGrid& grid, const Walk& walk, int last) {
    return WalkStrip(walk, [&](Node n) { return grid.Vertex(n.i, n.k, RunBand(n.i, last), 0, 0); });
}

MeshPrimitive FaceStrip(const SweptGrid& grid, const std::vector<int>& points, int k) {
    return WalkStrip(OnMeridian(points, k),
                     [&](Node n) { return grid.FaceVertex(n.i, n.k, 0, 0); });
}

std::vector<MeshPrimitive> TwoSectorStrips(
    const TwoSectorBody& body, const std::function<MeshVertex(Node n, int sector, int band)>& wall,
    const std::function<MeshVertex(int i, int k)>& face) {
    std::vector<MeshPrimitive> blocks;
    auto run = [&](const Walk& w, int sector, int last) {
        blocks.push_back(WalkStrip(w, [&](Node n) { return wall(n, sector, RunBand(n.i, last)); }));
    };
    auto faces = [&](const std::vector<std::vector<int>>& strips, int k) {
        for (const auto& points : strips)
            blocks.push_back(
                WalkStrip(OnMeridian(points, k), [&](Node n) { return face(n.i, n.k); }));
    };
    auto frames = [&](int sector) {
        for (const auto& [f, l] : body.runs) {
            auto put = [&](const Walk& w) {
                // Mirroring both ways keeps the winding and maps the run's border onto itself, so
                // the unmirrored nested levels still fit inside the frames of sector 1.
                run(sector == 1 ? Mirrored(w, f, l, Mirror::kBoth) : w, sector, l);
            };
            put(FirstFrame(f, l));
            if (l - f > 1) put(SecondFrame(f, l));
        }
    };
    auto nested = [&](int sector) {
        for (const RunWalk& w : NestedLevels(body.runs)) run(w.walk, sector, body.runs[w.run][1]);
    };
    // The order of these calls is the order of the returned blocks. Wall nodes count columns from
    // 0 within their sector, while face nodes use meridians of the whole body, hence 2 *
    // kRunColumns for the far end.
    faces(body.last_face, 2 * kRunColumns);
    frames(1);
    faces(body.first_face, 0);
    frames(0);
    nested(0);
    nested(1);
    return blocks;
}

}  // namespace orven::scenes::geom
