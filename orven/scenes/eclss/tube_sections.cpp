// The tube sections of the second half: eight images of one base tube, each
// mapping base point (x, y, z) to T + x U + y V + z D. Every map mirrors
// (its determinant is negative), so the points are mapped directly and the
// strips chosen to run counter-clockwise in the scene. The end faces take the
// base pipes' label lists turned onto the tube.
#include <cmath>
#include <cstdlib>

#include "../geom/hollow_pipe.h"
#include "pipe_strips.h"
#include "records.h"

namespace orven::scenes::eclss {
namespace {

using geom::Vec3;

// The base tube: outer 64-gon of radius 1 at z = 0 (end A) and z = 1 (end
// B); the bore a slightly elliptic 64-gon off the axis toward vertex 16.
Vec3 Outer(int k, double z) {
    const double t = 2 * geom::kPi * k / geom::kPipeSides;
    return {std::cos(t), std::sin(t), z};
}

Vec3 Inner(int k, bool end_b) {
    const double t = 2 * geom::kPi * k / geom::kPipeSides, c = std::cos(t), s = std::sin(t);
    return {(end_b ? -0.00062 : -0.00111) + 0.76818 * c + 0.00453 * s,
            (end_b ? 0.02115 : 0.01716) + 0.00453 * c + 0.77638 * s, end_b ? 1.0 : 0.0};
}

// Unit normal of the bore's side face between vertices j and j + 1, away from
// the bore's centre line.
Vec3 BoreFace(int j) {
    return geom::Normalized(
        geom::Cross(Inner(j + 1, false) - Inner(j, false), Inner(j, true) - Inner(j, false)));
}

// Pipe labels turned onto the tube: outer vertex k is the tube's k + shift;
// the base pipes number their bore 31 places behind their outer wall.
geom::EndStrip Turned(const char* labels, int shift, int length) {
    return {labels, shift, shift + 33, length};
}

struct Ends {
    const PipeEndLists* lists;
    int shift;
};

struct Member {
    int n;
    Vec3 t, u, v, d;
    Ends end_a, end_b;
    int lengths[5];  // strips 2, 3, 4, 5, 7
};

// Strip 4 of the long pipe's lists is drawn two vertices shorter; end B of
// 36 and 38 is the short pipe's with its first strip's repeat left out.
const Member kMembers[] = {
    {31,
     {4.22237, 8.01380, -5.17572},
     {-0.11734, -0.08167, -0.17513},
     {0.19326, -0.05052, -0.10602},
     {0.00064, 3.00225, -1.40096},
     {&kLongPipeEnds, 20},
     {&kLongPipeEnds, 20},
     {4, 96, 66, 66, 95}},
    {32,
     {-0.97861, 11.09058, -6.67180},
     {-0.02175, -0.22475, 0.00570},
     {0.04981, 0.00591, 0.22515},
     {5.08375, -0.01194, -0.01182},
     {&kShortPipeEnds, 20},
     {&kShortPipeEnds, 20},
     {4, 145, 16, 16, 144}},
    {33,
     {-1.00120, 6.82012, -4.61884},
     {-0.11733, -0.08166, -0.17513},
     {0.19325, -0.05097, -0.10581},
     {0.00097, 4.57955, -2.13699},
     {&kLongPipeEnds, 20},
     {&kLongPipeEnds, 20},
     {4, 96, 66, 66, 95}},
    {35,
     {-0.93792, 1.56444, -2.31811},
     {-0.11734, -0.08167, -0.17513},
     {0.19326, -0.05058, -0.10600},
     {0.00068, 3.17293, -1.48054},
     {&kLongPipeEnds, 20},
     {&kLongPipeEnds, 20},
     {4, 96, 66, 66, 95}},
    {36,
     {-0.81304, 0.97150, -2.52047},
     {-0.00067, -0.02850, -0.22057},
     {-0.00081, -0.23088, 0.04250},
     {1.89937, -0.00331, -0.00550},
     {&kLongPipeEnds, 29},
     {&kShortPipeEnds, 20},
     {4, 96, 66, 15, 145}},
    {38,
     {2.36693, 1.25838, -2.09358},
     {-0.00067, -0.02850, -0.22057},
     {-0.00081, -0.23088, 0.04250},
     {1.89936, -0.00331, -0.00550},
     {&kLongPipeEnds, 29},
     {&kShortPipeEnds, 20},
     {4, 96, 66, 15, 145}},
    {39,
     {4.27860, 1.53525, -2.30847},
     {-0.11734, -0.08165, -0.17513},
     {0.19325, -0.05113, -0.10574},
     {0.00110, 5.17249, -2.41357},
     {&kLongPipeEnds, 20},
     {&kLongPipeEnds, 20},
     {4, 96, 66, 66, 95}},
    {43,
     {7.77728, 1.24881, -1.90491},
     {-0.00783, -0.11214, 0.00550},
     {0.01785, 0.00016, 0.10716},
     {1.81569, -0.00425, -0.00422},
     {&kShortPipeEnds, 20},
     {&kShortPipeEnds, 20},
     {4, 144, 16, 16, 143}},
};

ModelMesh Section(const Member& m) {
    const auto map = geom::Affine::FromColumns(m.u, m.v, m.d, m.t);
    geom::HollowPipeSpec p;
    // The bore leads at end B from vertex 53, the outer wall at end A from 20.
    p.bore.start = 53;
    p.outer.start = 20;
    for (int k = 0; k < geom::kPipeSides; ++k) {
        p.bore.lead[k] = map.Point(Inner(k, true));
        p.bore.trail[k] = map.Point(Inner(k, false));
        p.bore.normal[k] = -map.Normal(geom::Normalized(BoreFace(k - 1) + BoreFace(k)));
        p.outer.lead[k] = map.Point(Outer(k, 0));
        p.outer.trail[k] = map.Point(Outer(k, 1));
        p.outer.normal[k] = map.Normal(Outer(k, 0));
    }
    p.outer_lead_normal = map.Normal({0, 0, -1});
    p.bore_lead_normal = map.Normal({0, 0, 1});
    const PipeEndLists &a = *m.end_a.lists, &b = *m.end_b.lists;
    for (int s = 0; s < 3; ++s) p.outer_lead_end[s] = Turned(a[s], m.end_a.shift, m.lengths[s]);
    for (int s = 0; s < 2; ++s)
        p.bore_lead_end[s] = Turned(b[3 + s], m.end_b.shift, m.lengths[3 + s]);
    return geom::HollowPipe(p, kBoreRed, kWhite);
}

}  // namespace

ModelMesh TubeSectionMesh(int n) {
    for (const Member& m : kMembers)
        if (m.n == n) return Section(m);
    std::abort();  // not a tube section of the scene
}

}  // namespace orven::scenes::eclss
