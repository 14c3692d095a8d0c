// Text in the panes' GL drawing. The toolkit draws GL text through one
// display list per glyph; in such a list a glyph without pixels, the blank,
// loses its advance on some GL drivers (Mesa's software renderer among
// them), so "000 3009" would show as "0003009". Here each blank moves the
// raster position itself, by the width the font gives it.
#pragma once

#include <string_view>

// Draws text at (x, y) of the current matrices in the current GL font
// (gl_font), a blank advancing like any character.
void DrawGlText(std::string_view text, float x, float y);

// The blank's advance in the current GL font, in pixels.
float GlBlankAdvance();
