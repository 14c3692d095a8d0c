/*
 * Checks sub-assembly meshes against expected table rows, single known vertices and one another,
 * reporting through gtest expectations. A row check goes from materials and block layout to the
 * analysed triangles, where near-flat slivers are found first and taken out of the counts, and
 * ends with the calls the entry point sends. The copy checks walk two meshes in step under an
 * affine map and gather the worst error before judging it. A separate edge count handles surfaces
 * whose triangles meet at T-junctions.
 */
#include "SubassemblyKit.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <cmath>

#include "MeshChecks.h"
#include "scenes/testing/gl_recorder.h"

namespace orven::scenes::subtest {

std::vector<Block> Strips(std::initializer_list<int> n) {
    std::vector<Block> out;
    for (int k : n) out.push_back({false, k});
    return out;
}

std::vector<Block> Layout(std::initializer_list<int> n) {
    std::vector<Block> out;
    // The sign picks the mode and the size gives the vertices: {4, -3} becomes a strip of 4 and a
    // list of 3, which is one triangle.
    for (int k : n) out.push_back({k < 0, k < 0 ? -k : k});
    return out;
}

std::vector<Block> Join(std::initializer_list<std::vector<Block>> parts) {
    std::vector<Block> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

geom::Vec3 P(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }
geom::Vec3 N(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// The tolerance applies to each axis, not to the distance. A position sent several times comes
// back once per record, so callers see each normal it carries.
std::vector<MeshVertex> At(const ModelMesh& m, geom::Vec3 p, double tol) {
    std::vector<MeshVertex> out;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices)
                if (std::abs(v.pos[0] - p.x) <= tol && std::abs(v.pos[1] - p.y) <= tol &&
                    std::abs(v.pos[2] - p.z) <= tol)
                    out.push_back(v);
    return out;
}

void ExpectTelling(const ModelMesh& m, const Telling& t) {
    const auto recs = At(m, t.pos, t.pos_tol);
    // With no record in reach, the failure tells how far off the nearest vertex is, by the largest
    // axis difference, the measure At uses. Returning here keeps the test of best from failing a
    // second time.
    if (recs.empty()) {
        double nearest = 1e9;
        for (const auto& run : m.runs)
            for (const auto& b : run.blocks)
                for (const auto& v : b.vertices) {
                    const geom::Vec3 d = P(v) - t.pos;
                    nearest =
                        std::min(nearest, std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}));
                }
        ADD_FAILURE() << t.what << ": nearest vertex " << nearest << " away";
        return;
    }
    // One single record has to fit: its distance is the normal's error, and a wrong texture
    // coordinate raises it to 1e9 so that a good normal cannot save it. Without an expected normal
    // the distance stays 0 and the position, with any texture given, decides.
    double best = 1e9;
    for (const auto& v : recs) {
        double d = 0;
        if (t.normal) d = geom::Length(N(v) - *t.normal);
        if (t.tex &&
            (std::abs(v.tex[0] - (*t.tex)[0]) > 1e-6f || std::abs(v.tex[1] - (*t.tex)[1]) > 1e-6f))
            d = 1e9;
        best = std::min(best, d);
    }
    EXPECT_LE(best, t.normal_tol) << t.what;
}

void ExpectRow(const Row& row) {
    const ModelMesh& m = row.mesh();
    EXPECT_EQ(m.textured, row.textured);
    // The sizes are asserted because the loops index the row by the mesh's own counts. A failed
    // assertion leaves this function only; the calling test goes on.
    ASSERT_EQ(m.runs.size(), row.runs.size());
    for (size_t r = 0; r < m.runs.size(); ++r) {
        const MeshMaterial& got = m.runs[r].material;
        const MeshMaterial& want = row.runs[r].material;
        EXPECT_EQ(got.shininess, want.shininess) << r;
        EXPECT_EQ(got.r, want.r) << r;
        EXPECT_EQ(got.g, want.g) << r;
        EXPECT_EQ(got.b, want.b) << r;
        EXPECT_EQ(got.sr, want.sr) << r;
        EXPECT_EQ(got.sg, want.sg) << r;
        EXPECT_EQ(got.sb, want.sb) << r;
        const auto& blocks = m.runs[r].blocks;
        ASSERT_EQ(blocks.size(), row.runs[r].blocks.size()) << "run " << r;
        for (size_t b = 0; b < blocks.size(); ++b) {
            const Block& want_b = row.runs[r].blocks[b];
            EXPECT_EQ(blocks[b].mode,
                      want_b.list ? GLenum(GL_TRIANGLES) : GLenum(GL_TRIANGLE_STRIP))
                << "run " << r << " block " << b;
            EXPECT_EQ(int(blocks[b].vertices.size()), want_b.n) << "run " << r << " block " << b;
        }
    }
    const testing::MeshAnalysis a = testing::Analyse(m);
    const Slivers slivers = FindSlivers(a);
    // The analysis counts slivers as drawn, so they come off before the comparison with the row.
    if (row.drawn >= 0) { EXPECT_EQ(int(a.drawn.size()) - slivers.count, row.drawn); }
    if (row.positions >= 0) { EXPECT_EQ(a.distinct_positions, row.positions); }
    const double lo[3] = {row.min.x, row.min.y, row.min.z};
    const double hi[3] = {row.max.x, row.max.y, row.max.z};
    testing::ExpectBox(a.min, a.max, lo, hi, row.bound_tolerance);
    // Triangle level: winding against the normals, unit normals, no stray
    // zero-area triangles.
    EXPECT_EQ(a.winding_faults - slivers.against, row.wound_against);
    EXPECT_EQ(a.duplicate_triangles, 0);
    EXPECT_LT(a.worst_normal_length_error, 1.5e-6);
    // A connected closed surface has V - E + F of at most 2: 2 for a sphere, 0 for a ring such as
    // the bead. A row with a larger value skips both closure checks.
    if (row.euler <= 2) {
        EXPECT_EQ(a.unpaired_edges, 0);
        EXPECT_EQ(a.euler, row.euler);
    }
    // The entry point sends exactly the record by the mesh convention.
    testing::GlRecorder rec;
    row.entry();
    EXPECT_EQ(rec.Calls(), testing::ConventionCalls(m));
}

int UnpairedSplitEdges(const ModelMesh& m) {
    const testing::MeshAnalysis a = testing::Analyse(m);
    using Pos = std::array<float, 3>;
    // Positions are matched by exact float value. The set also drops repeats, which would
    // otherwise split an edge into a piece of zero length that never cancels.
    std::set<Pos> all;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices) all.insert({v.pos[0], v.pos[1], v.pos[2]});
    const std::vector<Pos> points(all.begin(), all.end());
    auto vec = [](const Pos& p) { return geom::Vec3{p[0], p[1], p[2]}; };
    std::map<std::pair<Pos, Pos>, int> use;  // forward minus backward
    // Only triangles with area take part; the division by the squared edge length below needs
    // corners that differ.
    for (const auto& t : a.drawn) {
        const Pos c[3] = {{t.a.pos[0], t.a.pos[1], t.a.pos[2]},
                          {t.b.pos[0], t.b.pos[1], t.b.pos[2]},
                          {t.c.pos[0], t.c.pos[1], t.c.pos[2]}};
        for (int k = 0; k < 3; ++k) {
            const geom::Vec3 p = vec(c[k]), q = vec(c[(k + 1) % 3]);
            const double len = geom::Length(q - p);
            // Each point is kept with its fraction along the edge, from 0 at the start corner to 1
            // at the end corner.
            std::vector<std::pair<double, Pos>> on = {{0, c[k]}, {1, c[(k + 1) % 3]}};
            for (const Pos& x : points) {
                const geom::Vec3 d = vec(x) - p;
                const double f = geom::Dot(d, q - p) / (len * len);
                // The two corners are already in the list, so points at or beyond either end are
                // passed over.
                if (f <= 1e-9 || f >= 1 - 1e-9) continue;
                // Taking the part along the edge from d leaves the perpendicular offset, which
                // must be within rounding distance for the point to split the edge.
                if (geom::Length(d - f * (q - p)) < 1.2e-5) on.push_back({f, x});
            }
            // Sorting by fraction puts the points in walking order. An edge p to q with x at 0.5
            // becomes p-x and x-q, which can then cancel against two shorter edges on the other
            // side.
            std::sort(on.begin(), on.end());
            for (size_t i = 0; i + 1 < on.size(); ++i) {
                const Pos& u = on[i].second;
                const Pos& w = on[i + 1].second;
                // The key puts the smaller position first, so both directions share one entry: +1
                // when walked from smaller to larger, -1 the other way. Two neighbours with
                // consistent winding sum to 0.
                use[u < w ? std::make_pair(u, w) : std::make_pair(w, u)] += u < w ? 1 : -1;
            }
        }
    }
    int unpaired = 0;
    // An unbalanced sub-edge counts once, however large its sum.
    for (const auto& [edge, n] : use) unpaired += n != 0;
    return unpaired;
}

namespace {

struct Worst {
    double pos = 0, normal = 0;  // the largest error in a component
};

// One block of the copy against the original's under the map.
void CompareBlock(const MeshPrimitive& c, const MeshPrimitive& o, const geom::Affine& map,
                  Worst& worst) {
    // These assertions end only this block's comparison; the caller carries on with the next block
    // and keeps the errors gathered so far.
    ASSERT_EQ(c.mode, o.mode);
    ASSERT_EQ(c.vertices.size(), o.vertices.size());
    for (size_t j = 0; j < c.vertices.size(); ++j) {
        const MeshVertex &cv = c.vertices[j], &ov = o.vertices[j];
        // Normals go through the map's own normal rule, since the translation and scale of a
        // position must not reach them.
        const geom::Vec3 dp = P(cv) - map.Point(P(ov)), dn = N(cv) - map.Normal(N(ov));
        worst.pos = std::max({worst.pos, std::abs(dp.x), std::abs(dp.y), std::abs(dp.z)});
        worst.normal = std::max({worst.normal, std::abs(dn.x), std::abs(dn.y), std::abs(dn.z)});
        EXPECT_EQ(cv.tex[0], ov.tex[0]) << j;
        EXPECT_EQ(cv.tex[1], ov.tex[1]) << j;
    }
}

}  // namespace

// Materials are not compared, as copies may differ there: the beads' red shells have different
// specular values. Each row checks its own.
void ExpectCopy(const ModelMesh& copy, const ModelMesh& original, const geom::Affine& map,
                double pos_tol, double normal_tol) {
    EXPECT_EQ(copy.textured, original.textured);
    ASSERT_EQ(copy.runs.size(), original.runs.size());
    // One record gathers the errors of all blocks, so a mesh that is off gives one failure with
    // its largest error instead of one per vertex.
    Worst worst;
    for (size_t r = 0; r < copy.runs.size(); ++r) {
        const auto &cb = copy.runs[r].blocks, &ob = original.runs[r].blocks;
        ASSERT_EQ(cb.size(), ob.size()) << "run " << r;
        for (size_t b = 0; b < cb.size(); ++b) {
            SCOPED_TRACE("block " + std::to_string(b));
            CompareBlock(cb[b], ob[b], map, worst);
        }
    }
    EXPECT_LE(worst.pos, pos_tol);
    EXPECT_LE(worst.normal, normal_tol);
}

// Entry k of `to` is paired with entry k of `from`, so the order of both lists matters. Both
// meshes need at least one run.
void ExpectCopiedBlocks(const ModelMesh& copy, const std::vector<int>& to,
                        const ModelMesh& original, const std::vector<int>& from,
                        const geom::Affine& map, double pos_tol, double normal_tol) {
    ASSERT_EQ(to.size(), from.size());
    const auto &cb = copy.runs[0].blocks, &ob = original.runs[0].blocks;
    Worst worst;
    for (size_t k = 0; k < to.size(); ++k) {
        SCOPED_TRACE("block " + std::to_string(to[k]) + " from " + std::to_string(from[k]));
        // The cast turns a negative index into a huge one, so this check catches both ends of the
        // range.
        ASSERT_LT(size_t(to[k]), cb.size());
        ASSERT_LT(size_t(from[k]), ob.size());
        CompareBlock(cb[to[k]], ob[from[k]], map, worst);
    }
    EXPECT_LE(worst.pos, pos_tol);
    EXPECT_LE(worst.normal, normal_tol);
}

// gtest builds the test's name from this, so row names must be unique and hold only letters,
// digits and underscores.
std::string Name(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

Slivers FindSlivers(const testing::MeshAnalysis& a) {
    Slivers s;
    for (const auto& t : a.drawn) {
        const geom::Vec3 e[3] = {P(t.b) - P(t.a), P(t.c) - P(t.b), P(t.a) - P(t.c)};
        const double longest =
            std::max({geom::Length(e[0]), geom::Length(e[1]), geom::Length(e[2])});
        // The cross product's length is twice the area, so dividing by the longest edge gives the
        // height over it. With a longest edge of 1 and the third corner 4e-6 off the line, the
        // height is 4e-6 and the triangle is a sliver.
        const geom::Vec3 face = geom::Cross(e[0], P(t.c) - P(t.a));
        if (geom::Length(face) / longest >= 1e-5) continue;
        ++s.count;
        // One corner normal at or beyond a right angle to the face is enough; the break keeps the
        // triangle from counting more than once.
        for (const MeshVertex* c : {&t.a, &t.b, &t.c})
            if (geom::Dot(face, N(*c)) <= 0) {
                ++s.against;
                break;
            }
    }
    return s;
}

geom::Affine PairMap(int copy, int part) {
    const struct {
        int copy;
        double s;
        geom::Vec3 centre;
        double rows[3][3];
    } maps[] = {
        {1,
         0.96768,
         {4.237335, 3.072060, 1.198869},
         {{-0.776416, -0.629546, -0.029139},
          {0.629103, -0.776963, 0.023631},
          {-0.037517, 0.000016, 0.999296}}},
        {2,
         0.96768,
         {-4.177716, 3.068643, 1.213411},
         {{-0.750817, 0.659563, -0.035350},
          {-0.658905, -0.751648, -0.029471},
          {-0.046009, 0.001165, 0.998940}}},
        {3,
         0.96768,
         {3.507049, -1.002447, -1.016626},
         {{-0.999227, 0.001059, -0.039299},
          {-0.001060, -0.999999, 0},
          {-0.039299, 0.000042, 0.999227}}},
        // Copy 5's bead and cradle each have their own.
        {5, 1, {-2.779249, -1.797449, 1.683421}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {7,
         1,
         {-2.779246, -1.797448, 1.683421},
         {{0, 1, 0}, {-0.999240, 0, -0.038984}, {-0.038984, 0, 0.999240}}},
    };
    // The row keyed 7 is copy 5's map for component 7, not a seventh copy. For the other copies
    // the part makes no difference.
    const int key = copy == 5 && part == 7 ? 7 : copy;
    for (const auto& m : maps) {
        if (m.copy != key) continue;
        double rows[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) rows[r][c] = m.s * m.rows[r][c];
        // The scale goes into the rows first, with no translation yet, because the translation is
        // worked out from the scaled linear part.
        geom::Affine map = geom::Affine::FromRows(rows, {});
        // Subtracting the image of copy 4's bead centre makes that centre land exactly on the
        // row's: for copy 2, (-1.982021, -3.107849, 1.730725) goes to (-4.177716, 3.068643,
        // 1.213411).
        map.t = m.centre - map.Linear({-1.982021, -3.107849, 1.730725});
        return map;
    }
    // Copy 4 is the source of these maps and has no row, so asking for it fails the test and
    // yields a default map.
    ADD_FAILURE() << "no pair map to copy " << copy;
    return {};
}

}  // namespace orven::scenes::subtest
