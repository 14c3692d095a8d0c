// The engine scene's eight-component sub-assembly in its five copies:
// component k of copy c is EngineMesh(16 + 8c + k). Copy 2 is the original,
// built from its own frame; every other copy is its image under that copy's
// map.
#pragma once

#include "../geom/vec.h"
#include "../mesh.h"

namespace orven::scenes {

// p' = s R p + t taking copy 2 onto copy `copy` (1 ... 5; copy 2 is the
// identity). Copies 4 and 5 are 1.033388 times the size.
geom::Affine SubAssemblyMap(int copy);

// The materials of the sub-assembly, colours as channel values over 255.
MeshMaterial SubDarkBlue();
MeshMaterial SubYellow();
MeshMaterial SubNearWhite();
// The bead's red and the seat's grey; their specular differs between copies.
MeshMaterial SubRed(int copy);
MeshMaterial SubGrey(int copy);

// Component 1, the block, and components 2 to 5, the dark-blue and the three yellow
// capped cylinders; built at first use.
const ModelMesh& SubBlock(int copy);
const ModelMesh& SubCylinder(int copy, int part);
// Component 6, the trough: a half tube, dark blue.
const ModelMesh& SubTrough(int copy);
// Component 7, the bead: a pierced spheroid, red outside, its bore near-white.
const ModelMesh& SubBead(int copy);
// Component 8, the cradle: a half shell lined in near-white, grey outside.
const ModelMesh& SubCradle(int copy);

// Copy 2's frame: its long, short and middle axes (long x short = -middle).
geom::Vec3 SubLong();
geom::Vec3 SubShort();
geom::Vec3 SubMiddle();
// Local (long, short, middle) coordinates about `origin` to the scene.
geom::Affine SubFrame(geom::Vec3 origin);

}  // namespace orven::scenes
