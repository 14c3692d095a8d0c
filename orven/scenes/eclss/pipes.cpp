// The straight hollow pipes of the first half: the long pipe (16) and the
// short pipe (17) from their wall parameters, and four copies stretched along
// their own axis and moved (19, 24 and 26 of the long pipe, 25 of the short).
#include <cmath>
#include <cstdlib>

#include "../geom/hollow_pipe.h"
#include "../geom/transform.h"
#include "pipe_strips.h"
#include "records.h"

namespace orven::scenes::eclss {
namespace {

using geom::Vec3;

// Lead-ring centre, trail-ring centre and the two semi-diameters of a wall;
// the bore's lead ring is at end 1, the outer wall's at end 2.
struct Wall {
    Vec3 lead, trail, a, b;
};

ModelMesh BasePipe(const Wall& bore, const Wall& outer, const PipeEndLists& ends) {
    geom::HollowPipeSpec p;
    p.bore = geom::EllipticWall(bore.lead, bore.trail, bore.a, bore.b, true);
    p.outer = geom::EllipticWall(outer.lead, outer.trail, outer.a, outer.b, false);
    // Both walls' a x b point from end 1 to end 2.
    p.outer_lead_normal = geom::Normalized(geom::Cross(bore.a, bore.b));
    p.bore_lead_normal = -p.outer_lead_normal;
    p.outer_lead_end = {{{ends[0]}, {ends[1]}, {ends[2]}}};
    p.bore_lead_end = {{{ends[3]}, {ends[4]}}};
    return geom::HollowPipe(p, kBoreRed, kWhite);
}

const ModelMesh& LongPipe() { return Record(16); }
const ModelMesh& ShortPipe() { return Record(17); }

// Two end-2 face labels changed in the short risers: strip 3 repeats the
// vertex at 46 in place 48, strip 4 the one at 43 in place 41, splitting
// two quads along their other diagonal.
ModelMesh Relabelled(ModelMesh m) {
    auto& strip3 = m.runs[1].blocks[1].vertices;
    auto& strip4 = m.runs[1].blocks[2].vertices;
    strip3[48] = strip3[46];
    strip4[41] = strip4[43];
    return m;
}

}  // namespace

ModelMesh PipeMesh(int n) {
    switch (n) {
        case 16:
            return BasePipe({{5.016552, 6.842996, -4.662208},
                             {5.014913, 1.188023, -2.023128},
                             {-0.099734, 0.004009, 0.005705},
                             {-0.003736, -0.040239, -0.084786}},
                            {{5.012928, 1.188469, -2.022246},
                             {5.014154, 6.843575, -4.661052},
                             {0.128244, -0.009872, -0.017264},
                             {0.018478, 0.051247, 0.108358}},
                            kLongPipeEnds);
        case 17:
            return BasePipe({{6.891198, 1.135807, -2.139320},
                             {5.054233, 1.140174, -2.135479},
                             {-0.015160, -0.040273, -0.071172},
                             {0.001296, -0.076154, 0.043386}},
                            {{5.053916, 1.140046, -2.137310},
                             {6.890810, 1.135734, -2.141583},
                             {0.019711, 0.043067, 0.096896},
                             {0.000411, 0.103546, -0.046092}},
                            kShortPipeEnds);
        // Copies: A = I + (k - 1) d d^T stretches by k along the axis d.
        case 19:
            return geom::Transformed(LongPipe(),
                                     geom::Affine::FromRows({{1.000000, -0.000011, 0.000005},
                                                             {-0.000011, 0.948488, 0.024038},
                                                             {0.000005, 0.024038, 0.988783}},
                                                            {4.65939, 0.30141, -0.05185}));
        case 24:
            return Relabelled(geom::Transformed(
                LongPipe(), geom::Affine::FromRows({{1.000000, -0.000085, 0.000039},
                                                    {-0.000085, 0.614778, 0.179760},
                                                    {0.000039, 0.179760, 0.916117}},
                                                   {4.66139, 7.56915, -3.50067})));
        case 25:
            return geom::Transformed(ShortPipe(),
                                     geom::Affine::FromRows({{2.534599, -0.003602, -0.003569},
                                                             {-0.003602, 1.000008, 0.000008},
                                                             {-0.003569, 0.000008, 1.000008}},
                                                            {-7.786055, 9.912747, -4.412147}));
        case 26:
            return Relabelled(geom::Transformed(
                LongPipe(), geom::Affine::FromRows({{1.000000, -0.000085, 0.000039},
                                                    {-0.000085, 0.614778, 0.179760},
                                                    {0.000039, 0.179760, 0.916116}},
                                                   {0.046527, 7.626414, -3.527375})));
        default: std::abort();  // not a pipe of the scene
    }
}

}  // namespace orven::scenes::eclss
