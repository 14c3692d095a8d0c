// The light grey paper texture tiled behind every console.
#pragma once

class Fl_Image;

namespace orven {

// The tiled image (shared by every console, never freed).
Fl_Image* BackgroundTile();

}  // namespace orven
