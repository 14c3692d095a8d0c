// The four hollow bars of the life-support scene: one bar template, a rigid
// placement each, and each mesh's own cutting of its two end rings.
#include <cstdlib>

#include "../geom/hollow_bar.h"
#include "records.h"

namespace orven::scenes::eclss {
namespace {

constexpr double t = 0.333333, tt = 0.666667;

// The hole walls take the cells of the outer walls beside them, over the
// stretch 0.26084 ... 0.88597 of the cell's length; the rings map linearly
// onto the middle row's second (near) and fourth (far) cells.
const geom::HollowBarTemplate kBar = {
    3.42427,
    0.97708,
    1.0,
    0.09062,
    0.88665,
    0.14772,
    0.88730,
    {{
        {{{0.56521, tt}, {0.721493, tt}, {0.721493, t}, {0.56521, t}}},
        {{{0.25, 0.753614}, {0.25, 0.961991}, {0.5, 0.961991}, {0.5, 0.753614}}},
        {{{0.18479, t}, {0.0285065, t}, {0.0285065, tt}, {0.18479, tt}}},
        {{{0.5, 0.246387}, {0.5, 0.0380087}, {0.25, 0.0380087}, {0.25, 0.246387}}},
    }},
    {{
        {0.25, tt},  // P0
        {1, tt},  // P1
        {1, t},  // P2
        {0.25, t},  // P3
        {0.5, t},  // P4
        {0.75, t},  // P5
        {0.75, tt},  // P6
        {0.5, tt},  // P7
        {0.476862, 0.617423},  // P8
        {0.773138, 0.617423},  // P9
        {0.773138, 0.370899},  // P10
        {0.476862, 0.370899},  // P11
        {0.273186, 0.617423},  // P12
        {0.976814, 0.617423},  // P13
        {0.273186, 0.370899},  // P14
        {0.976814, 0.370899},  // P15
    }},
};

struct Bar {
    int n;
    geom::BarPlacement place;
    const char* far_ring;
    const char* near_ring;
};

// The axes are the normals as sent, to six digits.
const Bar kBars[] = {
    {5,
     {{-5.62127, 10.34888, -6.79875},
      {0.999977, 0.00599248, -0.00316567},
      {-0.00676158, 0.910387, -0.413703},
      {0.000407014, 0.413717, 0.910406}},
     "P13 P6 P9 P6 P10 P5 P15 P2 P13 P1 P6",
     "P8 P7 P12 P0 P12 P3 P14 P4 P11 P7 P11 P8"},
    {6,
     {{-2.79076, 4.41203, -4.21027},
      {0.00529579, -0.910395, 0.413707},
      {0.999986, 0.00465477, -0.00255781},
      {0.000405256, 0.413715, 0.910406}},
     "P9 P6 P9 P5 P10 P5 P15 P2 P13 P1 P9 P1 P6",
     "P7 P8 P4 P11 P4 P14 P3 P12 P0 P8 P0 P7"},
    {10,
     {{-2.97876, 1.29378, -2.67586},
      {-0.99999, 0.00414779, -0.00144258},
      {-0.00437482, -0.910397, 0.413712},
      {0.00040704, 0.413716, 0.910406}},
     "P13 P1 P9 P6 P9 P5 P10 P2 P15 P1 P15 P13",
     "P8 P0 P12 P0 P14 P3 P11 P4 P8 P7 P0"},
    {11,
     {{-2.90861, 10.28557, -6.81131},
      {-0.0029068, -0.910402, 0.413714},
      {0.999996, -0.00281646, 0.00083744},
      {0.000405053, 0.413718, 0.910405}},
     "P1 P13 P2 P15 P2 P10 P5 P9 P6 P13 P6 P1",
     "P12 P0 P12 P3 P14 P3 P11 P4 P8 P7 P12 P7 P0"},
};

}  // namespace

ModelMesh BarMesh(int n) {
    for (const Bar& b : kBars)
        if (b.n == n)
            return geom::HollowBar(kBar, b.place, b.far_ring, b.near_ring,
                                   Plain(0.423529f, 0.9f, 0.875294f));
    std::abort();  // not a bar of the scene
}

}  // namespace orven::scenes::eclss
