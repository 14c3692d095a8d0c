#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kMargin = 1;

// Whether a text fits inside a box of w x h pixels in the font now set:
// its width inside a pixel of margin each side, and the height of its
// capitals and digits.
bool TextFits(const char* text, int w, int h) {
    if (!text) return true;
    int tw = 0, th = 0;
    fl_measure(text, tw, th, 0);
    return tw + 2 * kMargin <= w && th - fl_descent() <= h;
}

// The largest size from `size` down at which every text fits inside the
// widget's box.
template <typename Texts>
int Fitting(Fl_Font font, int size, const Fl_Widget& box, const Texts& texts) {
    const int w = box.w() - Fl::box_dw(box.box()), h = box.h() - Fl::box_dh(box.box());
    return LargestFittingSize(font, size, [&] {
        return std::all_of(std::begin(texts), std::end(texts),
                           [&](const char* t) { return TextFits(t, w, h); });
    });
}

}  // namespace

int LargestFittingSize(Fl_Font font, int size, const std::function<bool()>& fits) {
    for (; size > 1; --size) {
        fl_font(font, size);
        if (fits()) break;
    }
    return size;
}

void FitLabel(Fl_Widget& widget) {
    const char* texts[] = {widget.label()};
    widget.labelsize(Fitting(widget.labelfont(), widget.labelsize(), widget, texts));
}

void FitText(Fl_Input_& readout, std::initializer_list<const char*> widest) {
    readout.textsize(Fitting(readout.textfont(), readout.textsize(), readout, widest));
}
