#include "TableLayout.h"

#include "GlText.h"
#include "Limits.h"
#include "Overlay.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <cmath>

namespace orven {

namespace {

// The share of its width by which the tank's table may widen into the
// free ground on its left, where its cells need it.
constexpr float kTableGrowth = 0.1f;

// The caption a value at (x, y) stands right of on its row: the nearest
// styled label left of it with a baseline less than half a unit away.
const LabelDraw* CaptionOf(const std::vector<LabelDraw>& labels, float x, float y, float unit) {
    const LabelDraw* caption = nullptr;
    for (const LabelDraw& l : labels)
        if (l.style && l.x < x && std::fabs(l.y - y) < 0.5f * unit &&
            (!caption || l.x > caption->x))
            caption = &l;
    return caption;
}

// The pixels a caption takes at its font's readable floor, with the blank
// after it.
float CaptionPixels(const LabelDraw& caption, const TableMeasure& m) {
    const int font = caption.style->font;
    return m.width(font, m.readable(font), caption.text + ' ');
}

// Where the first upright right of (x, y) crosses its height; HUGE_VALF:
// none.
float UprightAfter(const std::vector<OutlineSegment>& uprights, float x, float y) {
    float edge = HUGE_VALF;
    for (const auto& [a, b] : uprights)
        if (a.x > x && std::min(a.y, b.y) <= y && std::max(a.y, b.y) >= y)
            edge = std::min(edge, a.x);
    return edge;
}

// The reach of a value's widest text at a size, in overlay units: what its
// violation box spans right of the value's place.
float ValueReach(const TableValue& v, int size, const TableInput& in, const TableMeasure& m) {
    const std::string widest = v.discrete ? DiscreteWord(0) : OverlayWidestText(v.format);
    return OverlayBoxReachOf(m.width(FL_HELVETICA_BOLD, size, OverlayWidestForm(widest)),
                             OverlayBoxWidth(widest.size()), in.unitPixels);
}

}  // namespace

std::vector<OutlineSegment> OutlineLines(const std::vector<OutlinePoint>& vertices, bool level) {
    std::vector<OutlineSegment> lines;
    for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
        const OutlinePoint &a = vertices[i], &b = vertices[i + 1];
        if (level ? a.y == b.y : a.x == b.x) lines.push_back({a, b});
    }
    return lines;
}

TableLayout::TableLayout(const TableInput& in, const TableMeasure& measure) {
    if (!in.givesWay) return;
    hasPanel_ = in.tankPanel && FindPanel(in);
    // The columns first: the values' shifts are to their edges as shown.
    if (hasPanel_) FitColumns(in, measure);
    FitShifts(in, measure);
    if (hasPanel_) FitRows(in, measure);
}

float TableLayout::X(float x, float y) const {
    const Panel& p = panel_;
    if (!(stretch_ > 1) || x < p.left || x > p.right || y < p.bottom || y > p.top) return x;
    return p.right - (p.right - x) * stretch_;
}

float TableLayout::Y(float x, float y) const {
    const std::vector<std::pair<float, float>>& m = rows_;
    if (m.size() < 2 || x < panel_.left || x > panel_.right || y < m.front().first ||
        y > m.back().first)
        return y;
    for (size_t i = 1; i < m.size(); ++i)
        if (y <= m[i].first)
            return m[i - 1].second + (y - m[i - 1].first) * (m[i].second - m[i - 1].second) /
                                         (m[i].first - m[i - 1].first);
    return y;
}

void TableLayout::Place(int line, float& x, float& y) const {
    const float atX = x;
    x = X(x, y);
    if (line >= 0 && static_cast<size_t>(line) < shifts_.size()) x += shifts_[line];
    y = Y(atX, y);
}

int TableLayout::ValueSize(int line) const {
    return line >= 0 && static_cast<size_t>(line) < sizes_.size() ? sizes_[line] : 0;
}

bool TableLayout::FindPanel(const TableInput& in) {
    // The rows: the heights of the values on the pane, and where the first
    // row's value stands.
    float low = HUGE_VALF, high = -HUGE_VALF, highX = 0;
    for (const TableValue& v : in.values) {
        if (!v.shown || v.x <= kOffPane || v.y <= kOffPane) continue;
        low = std::min(low, v.y);
        if (v.y > high) highX = v.x;
        high = std::max(high, v.y);
    }
    if (!(low < high)) return false;
    // Over the rows, the outline's title rule and the panel's top line;
    // under them, its bottom line.
    std::vector<OutlineSegment> over;
    float bottom = -HUGE_VALF;
    for (const auto& [a, b] : OutlineLines(in.outline, true)) {
        if (std::min(a.x, b.x) > highX || std::max(a.x, b.x) <= highX) continue;
        if (a.y > high) over.push_back({a, b});
        if (a.y < low) bottom = std::max(bottom, a.y);
    }
    if (over.size() < 2 || bottom == -HUGE_VALF) return false;
    std::sort(over.begin(), over.end(),
              [](const auto& p, const auto& q) { return p.first.y < q.first.y; });
    panel_ = {low,
              high,
              highX,
              over[0].first.y,
              over[1].first.y,
              std::min(over[0].first.x, over[0].second.x),
              std::max(over[0].first.x, over[0].second.x),
              bottom};
    return true;
}

void TableLayout::FitColumns(const TableInput& in, const TableMeasure& m) {
    const Panel& p = panel_;
    const double px = m.pixels(p.highX, p.high).first;
    if (!(px > 0)) return;
    const std::vector<OutlineSegment> uprights = OutlineLines(in.outline, false);
    const float u = in.unit;
    const int readable = m.readable(FL_HELVETICA_BOLD);
    // Each cell's room from its caption to its column's edge must hold the
    // caption and a blank, the spare pixels, then the value's widest text
    // in its box and as clear of the edge, all at the readable floor.
    float stretch = 1;
    for (const TableValue& v : in.values) {
        if (!v.shown || v.x < p.left || v.x > p.right) continue;
        const LabelDraw* caption = CaptionOf(in.labels, v.x, v.y, u);
        const float edge = UprightAfter(uprights, v.x, v.y);
        if (!caption || edge == HUGE_VALF || !(edge > caption->x)) continue;
        const double needed = (CaptionPixels(*caption, m) + kCaptionSparePixels) / px +
                              (0.2f + ValueReach(v, readable, in, m)) * u;
        stretch = std::max(stretch, static_cast<float>(needed / (edge - caption->x)));
    }
    stretch_ = std::min(stretch, 1 + kTableGrowth);
}

void TableLayout::FitShifts(const TableInput& in, const TableMeasure& m) {
    // The outline's upright lines: a column's edges.
    const std::vector<OutlineSegment> uprights = OutlineLines(in.outline, false);
    const float u = in.unit;
    shifts_.assign(in.values.size(), 0.0f);
    sizes_.assign(in.values.size(), 0);
    const int readable = m.readable(FL_HELVETICA_BOLD);
    // All in the pane's coordinates as shown: the tank's columns may be
    // wider than designed.
    for (size_t line = 0; line < in.values.size(); ++line) {
        const TableValue& v = in.values[line];
        if (!v.shown) continue;
        const float designX = v.x, y = v.y;
        const float x = X(designX, y);
        const double px = m.pixels(x, y).first;
        if (!(px > 0)) continue;
        const int design = m.valueSize(v.format);
        // A column ends at the next upright; on a pane drawn without lines,
        // a blank before the next column's caption on the value's row, or
        // at the pane's right edge.
        float edge = UprightAfter(uprights, designX, y);
        if (edge != HUGE_VALF) edge = X(edge, y);
        if (uprights.empty()) {
            edge = m.rightEdge(x, y);
            const float blank = m.width(FL_HELVETICA_BOLD, design, " ");
            for (const LabelDraw& l : in.labels)
                if (l.x > x && std::fabs(l.y - y) < 0.5f * u)
                    edge = std::min(edge, static_cast<float>(l.x - blank / px));
        }
        if (edge == HUGE_VALF) continue;
        // Where the caption the value stands right of ends at the readable
        // floor, with a blank after it.
        float captionEnd = x - 0.1f * u;
        if (const LabelDraw* caption = CaptionOf(in.labels, designX, y, u))
            captionEnd =
                static_cast<float>(X(caption->x, caption->y) + CaptionPixels(*caption, m) / px);
        // The widest text the value shows, in its violation box, which
        // keeps as clear of the edge as of the value's left. Under the
        // readable floor, the value takes the largest size up to it at
        // which it still ends inside the column and starts clear of its
        // caption, left of its place where it must.
        const auto shift = [&](int size) {
            return edge - 0.1f * u - (x + ValueReach(v, size, in, m) * u);
        };
        int size = design;
        for (int s = readable; s > design; --s)
            if (x + shift(s) - 0.1f * u >= captionEnd) {
                size = s;
                break;
            }
        sizes_[line] = size;
        shifts_[line] = size > design ? shift(size) : std::max(0.0f, shift(size));
    }
}

void TableLayout::FitRows(const TableInput& in, const TableMeasure& m) {
    const Panel& p = panel_;
    if (in.labels.empty()) return;
    const double py = m.pixels(p.highX, p.high).second;
    if (!(py > 0)) return;
    // The rises the labels' capitals take at the readable floor: the
    // title's in its box, the rows' under the rule.
    int titleRise = 0, rowRise = 0;
    float title = p.rule;
    for (const LabelDraw& l : in.labels) {
        if (!l.style || l.x < p.left || l.x > p.right || l.y < p.low || l.y >= p.top) continue;
        const int rise = m.rise(l.style->font, m.readable(l.style->font), l.text);
        if (l.y > p.rule) {
            titleRise = std::max(titleRise, rise);
            title = std::max(title, l.y);
        } else {
            rowRise = std::max(rowRise, rise);
        }
    }
    // Where the box cannot hold them there, the title comes down from the
    // panel's top, its rule with it, and the rows close up under the rule
    // towards the last, which stays.
    const auto below = [&](float y, int rise, int clear) {
        return static_cast<float>(y - (rise + kOutlinePixels + clear + 0.5) / py);
    };
    const float newTitle =
        title > p.rule ? std::min(title, below(p.top, titleRise, kClearRows)) : title;
    const float newRule = p.rule - (title - newTitle);
    // The first row keeps at least its designed room under the rule.
    const float newHigh = std::min(p.high - (p.rule - newRule), below(newRule, rowRise, 0));
    if (newHigh >= p.high && newRule >= p.rule) return;
    if (!(newHigh > p.low)) return;
    rows_ = {{p.low, p.low}, {p.high, newHigh}, {p.rule, newRule}};
    if (title > p.rule) rows_.push_back({title, newTitle});
    rows_.push_back({p.top, p.top});
}

}  // namespace orven
