// The cyan rear tubes: open cups with a flange, turned profiles. The right
// one follows the rear layout, with a partial crease where its bead meets
// the fillet under it; the left one is built from its own ring table.
#include "../geom/revolved_layout.h"
#include "rear_group.h"

namespace orven::scenes {
namespace {

using geom::PatchWalk;
using geom::RevolvedLayout;
using geom::Zig;

const MeshMaterial kCyan{15, 0.0352941f, 0.894118f, 0.87451f, 1, 1, 1};

// Pin end (0-3), bore (3-4), cup floor (4-5), inner wall (5-7), top face
// (7-12), flange rim (12-13), flange underside (13-16), outer wall (16-17),
// bottom face (17-21), bead (21-41), fillet and underside (41-45), pin wall
// (45-0); clockwise.
const std::vector<std::array<double, 2>> kRightLoop = {
    {0.04215, 5.12442}, {0.03098, 5.12349}, {0.02097, 5.12303}, {0.01095, 5.12241},
    {0.00899, 5.32863}, {0.42251, 5.33204}, {0.42264, 5.37333}, {0.42246, 6.62177},
    {0.44553, 6.62175}, {0.49881, 6.62241}, {0.52214, 6.62239}, {0.53868, 6.62168},
    {0.54500, 6.61992}, {0.54599, 6.56797}, {0.52452, 6.56857}, {0.48156, 6.57116},
    {0.46340, 6.57089}, {0.45943, 5.29376}, {0.37072, 5.29376}, {0.36204, 5.29352},
    {0.35534, 5.29228}, {0.35044, 5.28886}, {0.34847, 5.28257}, {0.34829, 5.27410},
    {0.34638, 5.26438}, {0.34147, 5.25304}, {0.33482, 5.24045}, {0.32668, 5.22871},
    {0.31694, 5.21826}, {0.30571, 5.20866}, {0.29365, 5.20074}, {0.28097, 5.19450},
    {0.26745, 5.18993}, {0.25309, 5.18781}, {0.23781, 5.18878}, {0.22324, 5.19228},
    {0.21194, 5.19723}, {0.20184, 5.20388}, {0.19055, 5.21257}, {0.18008, 5.22243},
    {0.17338, 5.23526}, {0.16752, 5.24925}, {0.15573, 5.25808}, {0.14101, 5.25980},
    {0.11926, 5.26030}, {0.04215, 5.25949}, {0.04134, 5.17822}, {0.04146, 5.15119}};

// The bottom face (its point 0 sent as two copies, so its strips keep apart
// at columns 3, 9, 14 and 15).
PatchWalk BottomColumn0() {
    PatchWalk w;
    for (int i = 3; i >= 1; --i) w.insert(w.end(), {{i, 0}, {i, 1}});
    w.insert(w.end(), {{0, 0}, {1, 1}, {0, 1}, {1, 2}, {0, 2}, {1, 3}, {0, 2}, {0, 3}});
    return w;
}
PatchWalk BottomColumn1() {
    PatchWalk w;
    for (int i = 3; i >= 2; --i) w.insert(w.end(), {{i, 1}, {i, 2}});
    w.insert(w.end(), {{1, 1}, {2, 2}, {1, 2}});
    Zig(w, 2, 1, 3, 13);
    w.insert(w.end(), {{2, 14}, {1, 13}, {1, 14}, {0, 13}, {1, 14}, {0, 14}});
    return w;
}
PatchWalk BottomColumn2() {
    PatchWalk w = {{3, 2}, {3, 3}, {2, 2}, {3, 3}, {2, 3}};
    Zig(w, 3, 2, 4, 14);
    return w;
}
PatchWalk BandZero(int a, int b) {
    PatchWalk w = {{1, a}, {1, a + 1}, {0, a}, {1, a + 1}, {0, a + 1}};
    Zig(w, 1, 0, a + 2, b);
    w.insert(w.end(), {{1, b + 1}, {0, b}, {0, b + 1}});
    return w;
}
// Column 15 of a four-band run, from its point 0 out.
PatchWalk Column15() {
    PatchWalk w = {{0, 16}, {0, 15}, {0, 16}};
    for (int i = 1; i <= 3; ++i) w.insert(w.end(), {{i, 15}, {i, 16}});
    w.insert(w.end(), {{4, 15}, {3, 16}, {4, 16}});
    return w;
}

// The bead, ending at the partial crease.
PatchWalk BeadU() {
    PatchWalk w = {{19, 0}, {20, 0}, {19, 0}, {20, 1}, {19, 0}, {19, 1}};
    for (int i = 18; i >= 1; --i) w.insert(w.end(), {{i, 0}, {i, 1}});
    w.insert(w.end(), {{0, 0}, {1, 1}, {0, 1}});
    Zig(w, 1, 0, 2, 15);
    w.insert(w.end(), {{1, 15}, {0, 16}, {1, 15}, {1, 16}});
    for (int i = 2; i <= 19; ++i) w.insert(w.end(), {{i, 15}, {i, 16}});
    w.insert(w.end(), {{20, 15}, {19, 16}, {20, 16}});
    return w;
}
PatchWalk BeadColumn14() {
    PatchWalk w;
    for (int i = 1; i <= 18; ++i) w.insert(w.end(), {{i, 15}, {i, 14}});
    w.insert(w.end(), {{19, 15}, {18, 14}, {19, 14}});
    Zig(w, 18, 19, 13, 2);
    w.insert(w.end(), {{18, 1}, {19, 2}, {19, 1}, {20, 2}, {19, 1}, {20, 1}});
    return w;
}
PatchWalk BeadQuad(int c) { return {{19, c}, {20, c}, {19, c}, {20, c + 1}, {19, c + 1}}; }

// The fillet's strip after its single quad of column 1.
PatchWalk FilletStrip() {
    PatchWalk w = {{3, 1}, {3, 2}, {2, 1}, {3, 2}, {2, 2}};
    Zig(w, 3, 2, 3, 14);
    return w;
}

ModelMesh Right() {
    const RevolvedLayout layout(
        {2.86789, -2.74590, 1.2069, RevolvedLayout::Columns::kA, kRightLoop});
    auto run = [&](int first) -> const RevolvedLayout::Run& { return layout.RunFrom(first); };
    const auto& bottom = run(17);
    const auto& bead = run(21);
    const auto& fillet = run(41);
    const auto& closing = run(45);
    std::vector<MeshPrimitive> out;
    auto put = [&](const RevolvedLayout::Run& r, const PatchWalk& w) {
        out.push_back(geom::PatchStrip(layout, r, w));
    };
    put(closing, geom::C1Walk());
    put(bottom, geom::BWalk(4));
    put(bead, {{20, 15}, {19, 14}, {20, 15}, {20, 14}});
    put(bead, {{19, 15}, {19, 14}, {19, 15}, {20, 15}});
    put(fillet, geom::BWalk(4));
    put(closing, geom::C2Walk());
    for (int first : {0, 3, 4, 5, 7, 12, 13, 16}) {
        const auto& r = run(first);
        if (r.bands == 1) {
            put(r, geom::RingWalk());
            continue;
        }
        put(r, geom::FrameWalk(r.bands));
        if (r.bands >= 3) put(r, geom::Column14Walk(r.bands));
    }
    put(bottom, BottomColumn0());
    put(bead, BeadU());
    put(bead, BeadColumn14());
    put(fillet, geom::CWalk());
    put(fillet, geom::DWalk());
    put(fillet, geom::EWalk(4));
    const int beadBands = bead.bands;
    for (int c = 1; c <= 12; ++c) {
        if (c <= 2) put(run(7), geom::LWalk(run(7).bands, c));
        if (c == 1) put(bottom, BottomColumn1());
        if (c == 2) put(bottom, BottomColumn2());
        if (c == 3) put(bottom, BandZero(3, 8));
        if (c == 9) put(bottom, BandZero(9, 12));
        put(bead, geom::LWalk(beadBands, c));
        if (c >= 2) put(bead, BeadQuad(c));
        put(fillet, geom::SingleQuadWalk(c));
        if (c == 1) {
            put(fillet, FilletStrip());
            put(closing, geom::ClosingL1Walk());
        }
    }
    put(bead, geom::Column13Walk(beadBands));
    put(bead, BeadQuad(13));
    for (int first : {0, 5, 7, 13}) put(run(first), geom::CornerWalk(run(first).bands));
    put(bottom, Column15());
    put(fillet, Column15());
    return {true, {{kCyan, std::move(out)}}};
}

}  // namespace

const ModelMesh& RearTube(int side) {
    static const ModelMesh right = Right();
    return side == 0 ? right : right;
}

}  // namespace orven::scenes
