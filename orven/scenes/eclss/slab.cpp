// The rounded slab (mesh 15): its placement and its 20 blocks, as labels of
// the slab's points in drawing order ('*' an instance with u less 1).
#include "../geom/rounded_slab.h"
#include "records.h"

namespace orven::scenes::eclss {
namespace {

struct Block {
    GLenum mode;
    const char* labels;
};

// The strips wander over the surface: block 1 fans the top face from C4,
// runs the whole -X bridge down and crosses quadrants C, D, A and B; block 8
// fans the bottom face from D-4 near its end.
const Block kBlocks[] = {
    // block 1, 100 vertices
    {GL_TRIANGLE_STRIP,
     "C4 D4* C4 A4* C4 B4* C4 B3:0* C3:0 B2:0* C2:0 B1:0* C1:0 B0:0* C0:0 B-1:0* C-1:0 "
     "B-2:0* C-2:0 B-3:0* C-3:0 B-4* C-3:0 C-4 C-3:1 C-3:2 C-2:2 C-2:3 C-1:3 C-1:4 "
     "C0:4 D0:4 D1:4 D1:3 D2:3 D2:2 D3:2 D3:1 D4 D3:0 A4 A3:0 A3:1 A2:0 A2:1 A1:0 A1:1 "
     "A0:0 A0:1 A-1:0 A-1:1 A-2:0 A-2:1 A-3:0 A-3:1 A-4 A-3:2 A-3:3 A-2:3 A-2:4 A-1:4 "
     "B-1:4 B0:4 B0:3 B1:3 B1:2 B2:2 B2:1 B3:1 B3:0 B3:1 B4 B3:2 B3:3 B2:3 B2:4 B1:4 "
     "A1:4 A0:4 A0:3 A-1:3 A-1:2 A-2:2 A-2:1 A-2:2 A-3:1 A-2:2 A-3:2 A-2:2 A-2:3 A-1:3 "
     "A-1:4 A0:4 B0:4 B1:4 B1:3 B2:3 B2:2 B3:2 B3:1"},
    // block 2, 31 vertices
    {GL_TRIANGLE_STRIP,
     "B2:0 B3:0 B2:0 B2:1 B1:1 B1:2 B0:2 B0:3 B-1:3 B-1:4 B-2:4 A-2:4 A-3:4 A-3:3 "
     "A-3:4 A-4 B-3:4 B-4 B-3:3 B-3:2 B-2:2 B-2:1 B-1:1 B-1:0 B-1:1 B0:0 B0:1 B1:0 "
     "B1:1 B1:0 B2:0"},
    // block 3, 10 vertices
    {GL_TRIANGLE_STRIP, "B0:1 B1:1 B0:1 B0:2 B-1:2 B-1:3 B-2:3 B-2:4 B-3:4 A-3:4"},
    // block 4, 8 vertices
    {GL_TRIANGLE_STRIP, "B-1:1 B0:1 B-1:1 B-1:2 B-2:2 B-2:3 B-3:3 B-3:4"},
    // block 5, 3 vertices
    {GL_TRIANGLES, "A-1:2 A-1:1 A-2:1"},
    // block 6, 11 vertices
    {GL_TRIANGLE_STRIP, "B-2:0 B-1:0 B-2:0 B-2:1 B-3:1 B-3:2 B-3:1 B-4 B-3:1 B-3:0 B-2:0"},
    // block 7, 56 vertices
    {GL_TRIANGLE_STRIP,
     "D-4 A-3:0 D-3:0 A-2:0 D-2:0 A-1:0 D-1:0 A0:0 D0:0 A1:0 D1:0 A2:0 D2:0 A3:0 D2:0 "
     "D3:0 D2:1 D3:1 D2:1 D2:2 D1:2 D1:3 D0:3 D0:4 D-1:4 C-1:4 C-2:4 C-2:3 C-3:3 C-3:2 "
     "C-3:3 C-4 C-3:4 D-3:4 D-2:4 D-2:3 D-1:3 D-1:2 D0:2 D0:1 D1:1 D1:0 D1:1 D2:0 D1:1 "
     "D2:1 D1:1 D1:2 D0:2 D0:3 D-1:3 D-1:4 D-2:4 C-2:4 C-3:4 C-3:3"},
    // block 8, 17 vertices
    {GL_TRIANGLE_STRIP,
     "D0:0 D1:0 D0:0 D0:1 D-1:1 D-1:2 D-2:2 D-2:3 D-3:3 D-3:4 D-4 C-4 D-4 B-4 D-4 A-4 "
     "A-3:0"},
    // block 9, 16 vertices
    {GL_TRIANGLE_STRIP,
     "D-1:0 D0:0 D-1:0 D-1:1 D-2:1 D-2:2 D-3:2 D-3:3 D-3:2 D-4 D-3:1 D-3:0 D-3:1 D-2:0 "
     "D-2:1 D-1:0"},
    // block 10, 3 vertices
    {GL_TRIANGLES, "D-3:1 D-2:1 D-3:2"},
    // block 11, 29 vertices
    {GL_TRIANGLE_STRIP,
     "C-3:1 C-2:2 C-2:1 C-1:2 C-1:1 C0:2 C0:1 C1:2 C1:1 C2:2 C2:1 C3:2 C3:1 C4 C3:1 "
     "C3:0 C3:1 C2:0 C2:1 C1:0 C1:1 C0:0 C0:1 C-1:0 C-1:1 C-2:0 C-2:1 C-3:0 C-3:1"},
    // block 12, 3 vertices
    {GL_TRIANGLES, "C-1:3 C-1:2 C-2:2"},
    // block 13, 21 vertices
    {GL_TRIANGLE_STRIP,
     "A-1:2 A0:3 A0:2 A1:3 A1:2 A2:3 A2:2 A3:3 A3:2 A4 A3:2 A3:1 A3:2 A2:1 A2:2 A1:1 "
     "A1:2 A0:1 A0:2 A-1:1 A-1:2"},
    // block 14, 3 vertices
    {GL_TRIANGLES, "A1:4 A1:3 A0:3"},
    // block 15, 21 vertices
    {GL_TRIANGLE_STRIP,
     "C-1:3 C0:4 C0:3 C1:4 C1:3 C2:4 C2:3 C3:4 C3:3 C4 C3:3 C3:2 C3:3 C2:2 C2:3 C1:2 "
     "C1:3 C0:2 C0:3 C-1:2 C-1:3"},
    // block 16, 10 vertices
    {GL_TRIANGLE_STRIP, "D4 C4 D4 C3:4 D3:4 C2:4 D2:4 C1:4 D1:4 C0:4"},
    // block 17, 3 vertices
    {GL_TRIANGLES, "D2:3 D2:4 D1:4"},
    // block 18, 15 vertices
    {GL_TRIANGLE_STRIP, "A1:4 B2:4 A2:4 B3:4 A3:4 B4 A3:4 A4 A3:4 A3:3 A3:4 A2:3 A2:4 A1:3 A1:4"},
    // block 19, 5 vertices
    {GL_TRIANGLE_STRIP, "B3:3 B4 B3:3 B3:4 B2:4"},
    // block 20, 9 vertices
    {GL_TRIANGLE_STRIP, "D2:3 D3:2 D3:3 D4 D3:3 D3:4 D3:3 D2:4 D2:3"},
};

}  // namespace

ModelMesh SlabMesh() {
    // X scaled by 0.671865, Y by 0.645639 and Z by 0.405769, then Y and Z
    // turned 25 degrees about x; t is the slab's centre.
    const geom::RoundedSlab slab(geom::Affine::FromRows(
        {{0.671865, 0, 0}, {0, 0.585148, 0.171485}, {0, -0.272859, 0.367752}},
        {9.729328, 3.937404, -3.238109}));
    std::vector<MeshPrimitive> blocks;
    for (const Block& b : kBlocks) blocks.push_back(slab.Block(b.mode, b.labels));
    return {true, {{Plain(0.261176f, 0.469412f, 0.483529f), std::move(blocks)}}};
}

}  // namespace orven::scenes::eclss
