// Text in the panes' GL drawing, in the font the toolkit gives every widget.
// The toolkit's own GL text takes a core X font of the name, and where none
// is installed it falls back to one fixed 6x13 font at every size; here each
// character is drawn once with the toolkit's font into a picture and kept
// as a GL bitmap, so the text takes the size asked for.
#pragma once

#include <FL/Enumerations.H>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orven {

// Every text carries a dark outline this many pixels wide, so it reads over
// any picture; its colour's grey level.
inline constexpr int kOutlinePixels = 1;
inline constexpr unsigned char kOutlineGrey = 0;
// Under its outline a text stands on a plate of the outline's grey at this
// opacity (of 255), reaching as far as the outline does round its visible
// characters: a small letter's counters, which its outline leaves open,
// stay dark over a white part, and the model still shows through.
inline constexpr unsigned char kPlateAlpha = 192;

// A text's outline from its coverage (w x h, a byte a pixel): the coverage
// spread kOutlinePixels each way, but only where the rim leaves the
// letter's inside clear, so a small letter's counters and gaps stay open.
std::vector<unsigned char> OutlineCoverage(const std::vector<unsigned char>& coverage, int w,
                                           int h);

// Draws text at (x, y) of the current matrices in the current font (as
// gl_font or fl_font set it), in the current colour; on its plate and
// outlined, unless it stands on a box of its own. Its strokes are the same
// on a box as off one, so each glyph keeps its shape in every colour.
enum class OnBox { No, Yes };
void DrawGlText(std::string_view text, float x, float y, OnBox onBox = OnBox::No);

// A text's width in the current font, in pixels.
float GlTextWidth(std::string_view text);

// How far a text's ink rises above its baseline in the current font, in
// pixels.
int GlTextRise(std::string_view text);

// The largest size from `size` down at which each text, in that font, is no
// wider than the pixels given with it.
int FittingGlSize(Fl_Font font, int size, const std::vector<std::pair<std::string, float>>& texts);

}  // namespace orven
