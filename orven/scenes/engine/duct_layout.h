// What both long ducts share: the records of their cells under the ducts'
// normal rules, walks over the cells (each cell drawn once), the end faces,
// and the laying of groups of walks into the required primitives.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "../geom/half_pipe.h"
#include "../geom/strip.h"
#include "../mesh.h"

namespace orven::scenes::duct {

using geom::DuctSurface;
using geom::Node;
using geom::Tri;
using Cells = std::vector<Node>;  // Node{section cell, row}
using Runs = std::vector<std::vector<Tri>>;

inline constexpr DuctSurface kOuter = DuctSurface::kOuter;
inline constexpr DuctSurface kLining = DuctSurface::kLining;
inline constexpr DuctSurface kRimLow = DuctSurface::kRimLow;
inline constexpr DuctSurface kRimHigh = DuctSurface::kRimHigh;

// Cells of one section cell from row `from` to row `to` (either way), and
// of one row from cell `from` to `to`.
Cells Along(int cell, int from, int to);
Cells Cross(int row, int from, int to);
Cells operator+(Cells a, const Cells& b);

struct NormalRules {
    std::set<int> straight_rows;  // outer facets 7 and 8 keep their own tilt on line 8
    // The near end face's points on outer lines 7 ... 9 lean from the face
    // normal toward the wall's by these angles (degrees).
    double near_lean[3];
};

class DuctBuilder {
  public:
    DuctBuilder(const geom::HalfPipeDuct& duct, NormalRules rules);

    // A walk over cells not taken before; the run breaks where the records
    // of neighbouring cells differ.
    Runs Walk(DuctSurface s, const Cells& cells);
    // A cell whose corners carry its own face normal.
    std::vector<Tri> OwnCell(DuctSurface s, Node cell);
    // The cells of a block of rows and section cells not taken yet, as walks
    // along the section cells (or across the rows), each stretch one walk.
    Runs RestAlong(DuctSurface s, int cell0, int cell1, int row0, int row1);
    Runs RestCross(DuctSurface s, int cell0, int cell1, int row0, int row1);
    // A rim band (0 at the outer edge) over the end stretch; bands 0 and 3
    // take in the cut points of the wall beside them.
    std::vector<Tri> RimEnd(DuctSurface rim, int band);
    // Both rim faces over the end stretch, band by band, the lower first.
    Runs RimEnds();
    // The end face: a fan about outer line 1, a ladder between the outer
    // and lining lines, a fan about line 15.
    std::vector<Tri> EndFace(bool far);

    // Aborts naming the first cell no walk took.
    void ExpectAllTaken() const;

  private:
    Runs Rest(DuctSurface s, int cell0, int cell1, int row0, int row1, bool along);
    geom::CellGrid Grid(DuctSurface s) const;
    MeshVertex Corner(DuctSurface s, Node cell, Node node) const;
    void Take(DuctSurface s, Node cell);
    bool Taken(DuctSurface s, Node cell) const;

    const geom::HalfPipeDuct& duct_;
    NormalRules rules_;
    std::set<std::pair<int, std::pair<int, int>>> taken_;
};

// Primitives of a mesh by group: their numbers (from 1), and for each a
// fixed length (> 0), a lone triangle (kLone) or a length of our own
// (kFree) within [lo, hi]; the group's walks fill them in order.
inline constexpr int kLone = -1;
inline constexpr int kFree = 0;

struct Group {
    std::vector<int> primitives;
    std::vector<int> lengths;
    int lo = 4, hi = 0;
    Runs runs;
    std::vector<int> los, his;  // per primitive, where the range differs
    // Whether the runs go to the blocks in the order given, or each strip in
    // turn takes the largest run left that it can hold.
    bool fitted = false;
};

// Several groups' primitives (each keeping its own range) filled by one
// row of walks: the runs given here, in primitive order.
Group Merged(const std::vector<Group>& parts, Runs runs);

// `count` primitives, 1 ... last_dark in the dark-blue run, the rest
// near-white; the free lengths are lengthened in order until each run
// sends its required number of vertices.
ModelMesh Lay(std::vector<Group> groups, int count, int last_dark, int dark_vertices,
              int white_vertices);

// Fractions of the end stretch where a surface is cut: n even slices; or
// a thin slice at each end and `middle` even ones between.
std::vector<double> EvenCuts(int n);
std::vector<double> ThinEndCuts(double thin, int middle);

// Primitive numbers from ... to; lists of them joined.
std::vector<int> Span(int from, int to);
std::vector<int> Join(std::initializer_list<std::vector<int>> parts);
// Free strips in [lo, hi], lone triangles at `lone`; strips of fixed lengths.
Group Free(std::vector<int> primitives, int lo, int hi, std::vector<int> lone = {});
Group Exact(std::vector<int> primitives, std::vector<int> lengths, Runs runs);

// Appends runs.
void Add(Runs& to, Runs more);
void Add(Runs& to, std::vector<Tri> run);

}  // namespace orven::scenes::duct
