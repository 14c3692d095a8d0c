// Materials that several engine meshes share, as the six-digit decimals
// that are sent (channel values over 255, rounded).
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// 195/255, 59/255, 180/255 with a grey specular of 0.35.
inline constexpr MeshMaterial kEngineMagenta{15,    0.764706f, 0.231373f, 0.705882f,
                                             0.35f, 0.35f,     0.35f};
// 77/255 blue with a white specular.
inline constexpr MeshMaterial kEngineDarkBlue{15, 0, 0, 0.301961f, 1, 1, 1};

}  // namespace orven::scenes
