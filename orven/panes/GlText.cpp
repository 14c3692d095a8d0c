#include "GlText.h"

#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orven {

namespace {

// One character as a picture for the GL: its coverage as alpha, rows bottom
// up; the origin is the pen position on the baseline.
struct Glyph {
    int w = 0, h = 0;
    int xorig = 0, yorig = 0;
    float advance = 0;
    std::vector<GLubyte> alpha;
    // The outline (OutlineCoverage), so the text stands on a dark rim over
    // any picture, and the columns and rows it reaches (none: a blank).
    std::vector<GLubyte> rim;
    int rimLeft = 0, rimRight = -1, rimBottom = 0, rimTop = -1;
};

constexpr int kPad = 2;
static_assert(kPad >= kOutlinePixels, "a glyph's picture holds its outline");

// Draws the character with the toolkit (its font as every widget shows it),
// white on black, and keeps how much each pixel is lit.
Glyph MakeGlyph(unsigned char c) {
    Glyph g;
    const char text[2] = {static_cast<char>(c), '\0'};
    g.advance = static_cast<float>(fl_width(text, 1));
    int dx = 0, dy = 0, tw = 0, th = 0;
    fl_text_extents(text, 1, dx, dy, tw, th);
    // A glyph reaching left of the pen starts the picture further right.
    g.xorig = kPad + std::max(0, -dx);
    g.w = g.xorig + std::max(dx + tw, static_cast<int>(std::ceil(g.advance))) + kPad;
    g.h = fl_height() + 2 * kPad;
    const int baseline = kPad + fl_height() - fl_descent();
    g.yorig = g.h - baseline;
    const std::vector<unsigned char> lit =
        DrawnCoverage(g.w, g.h, [&] { fl_draw(text, 1, g.xorig, baseline); });
    g.alpha.resize(static_cast<size_t>(g.w) * g.h);
    for (int y = 0; y < g.h; ++y)
        std::copy_n(&lit[static_cast<size_t>(y) * g.w], g.w,
                    &g.alpha[static_cast<size_t>(g.h - 1 - y) * g.w]);
    g.rim = OutlineCoverage(g.alpha, g.w, g.h);
    g.rimLeft = g.w;
    g.rimBottom = g.h;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
            if (g.rim[static_cast<size_t>(y) * g.w + x] > 0) {
                g.rimLeft = std::min(g.rimLeft, x);
                g.rimRight = std::max(g.rimRight, x);
                g.rimBottom = std::min(g.rimBottom, y);
                g.rimTop = std::max(g.rimTop, y);
            }
    return g;
}

// The glyphs of one font and size, made when first drawn.
class Face {
  public:
    const Glyph& Of(unsigned char c) {
        if (!glyphs_[c]) glyphs_[c] = std::make_unique<Glyph>(MakeGlyph(c));
        return *glyphs_[c];
    }

  private:
    std::unique_ptr<Glyph> glyphs_[256];
};

Face& CurrentFace() {
    static std::map<std::pair<Fl_Font, Fl_Fontsize>, Face> faces;
    return faces[{fl_font(), fl_size()}];
}

// Draws each character's `mask` in one colour from the raster position on.
void DrawPass(Face& face, std::string_view text, const GLubyte (&colour)[3],
              std::vector<GLubyte> Glyph::*mask) {
    std::vector<GLubyte> rgba;
    for (char ch : text) {
        const Glyph& g = face.Of(static_cast<unsigned char>(ch));
        const std::vector<GLubyte>& a = g.*mask;
        rgba.resize(a.size() * 4);
        for (size_t i = 0; i < a.size(); ++i) {
            rgba[4 * i] = colour[0];
            rgba[4 * i + 1] = colour[1];
            rgba[4 * i + 2] = colour[2];
            rgba[4 * i + 3] = a[i];
        }
        // Moves of the raster position are in window pixels and keep it
        // valid where a new position left of the pane would not be.
        glBitmap(0, 0, 0, 0, static_cast<float>(-g.xorig), static_cast<float>(-g.yorig), nullptr);
        glDrawPixels(g.w, g.h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBitmap(0, 0, 0, 0, static_cast<float>(g.xorig) + g.advance, static_cast<float>(g.yorig),
                 nullptr);
    }
}

// The window pixel a picture drawn from this raster position starts on.
int PixelAt(float raster) { return static_cast<int>(std::floor(raster + 0.5f)); }

// Draws the text's plate: the pixels its characters' rims reach, from
// their first column and row to their last, as DrawPass places them from
// the raster position on.
void DrawPlate(Face& face, std::string_view text) {
    GLfloat at[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, at);
    // Where DrawPass puts each picture, moved as it moves the raster.
    float pen = at[0];
    int left = INT_MAX, right = INT_MIN, bottom = INT_MAX, top = INT_MIN;
    float start = 0;
    int startPixel = 0;
    for (char ch : text) {
        const Glyph& g = face.Of(static_cast<unsigned char>(ch));
        const float picture = pen + static_cast<float>(-g.xorig);
        pen = picture + (static_cast<float>(g.xorig) + g.advance);
        if (g.rimRight < g.rimLeft) continue;
        if (left == INT_MAX) {
            start = picture;
            startPixel = PixelAt(picture);
        }
        const int first = PixelAt(picture);
        left = std::min(left, first + g.rimLeft);
        right = std::max(right, first + g.rimRight);
        bottom = std::min(bottom, g.rimBottom - g.yorig);
        top = std::max(top, g.rimTop - g.yorig);
    }
    if (left == INT_MAX) return;
    const int w = right - left + 1, h = top - bottom + 1;
    const std::vector<GLubyte> plate = [&] {
        std::vector<GLubyte> rgba(static_cast<size_t>(w) * h * 4, kOutlineGrey);
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = kPlateAlpha;
        return rgba;
    }();
    // From a position with the first picture's fraction, which lands on
    // the pixel `left` as that picture lands on its own.
    glBitmap(0, 0, 0, 0, start + static_cast<float>(left - startPixel) - at[0],
             static_cast<float>(bottom), nullptr);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, plate.data());
}

}  // namespace

std::vector<unsigned char> OutlineCoverage(const std::vector<unsigned char>& alpha, int w, int h) {
    // A pixel between two strokes (ink at both sides of it, along a row, a
    // column or a diagonal, within kInsideReach) is a counter or a gap a
    // small letter needs open.
    constexpr int kInsideReach = 2;
    constexpr unsigned char kInk = 128;
    auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && alpha[static_cast<size_t>(y) * w + x] >= kInk;
    };
    auto between = [&](int x, int y) {
        const int axes[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        for (const auto& a : axes) {
            bool ahead = false, behind = false;
            for (int k = 1; k <= kInsideReach; ++k) {
                ahead = ahead || inked(x + k * a[0], y + k * a[1]);
                behind = behind || inked(x - k * a[0], y - k * a[1]);
            }
            if (ahead && behind) return true;
        }
        return false;
    };
    std::vector<unsigned char> out(alpha.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inked(x, y) && between(x, y)) continue;
            unsigned char m = 0;
            for (int dy = -kOutlinePixels; dy <= kOutlinePixels; ++dy)
                for (int dx = -kOutlinePixels; dx <= kOutlinePixels; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                        m = std::max(m, alpha[static_cast<size_t>(sy) * w + sx]);
                }
            out[static_cast<size_t>(y) * w + x] = m;
        }
    return out;
}

int FittingGlSize(Fl_Font font, int size, const std::vector<std::pair<std::string, float>>& texts) {
    return LargestFittingSize(font, size, [&] {
        return std::all_of(texts.begin(), texts.end(),
                           [](const auto& t) { return GlTextWidth(t.first) <= t.second; });
    });
}

float GlTextWidth(std::string_view text) {
    return static_cast<float>(fl_width(text.data(), static_cast<int>(text.size())));
}

int GlTextRise(std::string_view text) {
    // From the characters' pictures as they are drawn, faint edges too.
    Face& face = CurrentFace();
    int rise = 0;
    for (char ch : text) {
        const Glyph& g = face.Of(static_cast<unsigned char>(ch));
        for (int y = g.h - 1; y >= 0; --y)
            if (std::any_of(g.alpha.begin() + static_cast<size_t>(y) * g.w,
                            g.alpha.begin() + static_cast<size_t>(y + 1) * g.w,
                            [](GLubyte a) { return a > 0; })) {
                rise = std::max(rise, y + 1 - g.yorig);
                break;
            }
    }
    return rise;
}

void DrawGlText(std::string_view text, float x, float y, OnBox onBox) {
    glRasterPos2f(x, y);
    GLboolean valid = GL_FALSE;
    glGetBooleanv(GL_CURRENT_RASTER_POSITION_VALID, &valid);
    if (!valid) return;
    Face& face = CurrentFace();
    // The text takes the colour current at its place, its edges blended.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_RASTER_COLOR, colour);
    GLubyte c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = static_cast<GLubyte>(std::lround(std::clamp(colour[i], 0.0f, 1.0f) * 255));
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Pictures of neighbouring characters overlap at their margins: their
    // empty pixels are left out, and none hides another by its depth.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPixelZoom(1, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // The plate, the rims of the whole text, then its characters, so no
    // character's rim covers its neighbour.
    if (onBox == OnBox::No) {
        DrawPlate(face, text);
        glRasterPos2f(x, y);
        const GLubyte dark[3] = {kOutlineGrey, kOutlineGrey, kOutlineGrey};
        DrawPass(face, text, dark, &Glyph::rim);
        glRasterPos2f(x, y);
    }
    // On a box too each pixel takes the share of it the strokes cover: a
    // threshold of it fills a small size's counters and gaps or drops its
    // faint strokes, and a glyph reads as another.
    DrawPass(face, text, c, &Glyph::alpha);
    glPopClientAttrib();
    glPopAttrib();
}

}  // namespace orven
