// The two side columns of the tank scene: the left on x = -3.2, the right on
// x = 3.2, each built from its own tables.
#pragma once

namespace orven::scenes::tank {

enum class Column { kLeft, kRight };

}  // namespace orven::scenes::tank
