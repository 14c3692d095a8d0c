// Materials of the tank scene, as the scene writes them: six-digit decimals
// of byte fractions, each the float nearest to the decimal.
#pragma once

#include "../mesh.h"

namespace orven::scenes::tank {

// 255, 173, 4: the orange bands and the centre tank.
constexpr MeshMaterial kOrange = {128, 1, 0.678431f, 0.0156863f, 1, 1, 1};
// 10, 6, 0: the dark bands.
constexpr MeshMaterial kDark = {128, 0.0392157f, 0.0235294f, 0, 1, 1, 1};
constexpr MeshMaterial kWhite = {15, 1, 1, 1, 1, 1, 1};
// 81, 81, 81: the foot cones.
constexpr MeshMaterial kConeGrey = {15, 0.317647f, 0.317647f, 0.317647f, 1, 1, 1};

}  // namespace orven::scenes::tank
