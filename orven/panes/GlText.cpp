#include "GlText.h"

// The toolkit's core font of the current GL font (fl_xfont), from which it
// builds the GL glyphs.
#define FL_INTERNALS
#include <FL/Fl.H>
#include <FL/gl.h>
#include <FL/x.H>

#include <algorithm>

namespace {

// The glyph metrics of a character of a core font; null when the font has
// no metrics of its own for it.
const XCharStruct* Glyph(const XFontStruct* font, unsigned char c) {
    if (!font->per_char) return nullptr;
    const unsigned first = font->min_char_or_byte2, last = font->max_char_or_byte2;
    if (font->min_byte1 != 0 || c < first || c > last) return nullptr;
    return &font->per_char[c - first];
}

}  // namespace

float GlBlankAdvance() {
    if (const XFontStruct* font = fl_xfont.value()) {
        if (const XCharStruct* blank = Glyph(font, ' ')) return blank->width;
        // A font without per-glyph metrics gives every glyph the same.
        if (!font->per_char) return font->max_bounds.width;
    }
    return static_cast<float>(gl_width(' '));
}

void DrawGlText(std::string_view text, float x, float y) {
    glRasterPos2f(x, y);
    while (!text.empty()) {
        const bool blanks = text[0] == ' ';
        const size_t n =
            std::min(blanks ? text.find_first_not_of(' ') : text.find(' '), text.size());
        if (blanks)
            glBitmap(0, 0, 0, 0, GlBlankAdvance() * static_cast<float>(n), 0, nullptr);
        else
            gl_draw(text.data(), static_cast<int>(n));
        text.remove_prefix(n);
    }
}
