/*
 * Turns one line of walk text into the ordered list of grid nodes it describes. Parser cuts the
 * line into items, and each item appends its nodes to the one walk, so the order of the text is
 * the order of the nodes. Names are looked up in the caller's map. Fail prints the whole line and
 * aborts, so a caller never has to handle a partly built walk.
 */
#include "walk_lines.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace orven::scenes::geom {
namespace {

[[noreturn]] void Fail(std::string_view line, const char* why) {
    std::fprintf(stderr, "walk line \"%.*s\": %s\n", int(line.size()), line.data(), why);
    std::abort();
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// Empty parts are dropped, so a doubled space or a trailing comma adds no item.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    for (size_t at = 0;;) {
        const size_t next = s.find(sep, at);
        const std::string_view part = Trim(s.substr(at, next - at));
        if (!part.empty()) out.push_back(part);
        if (next == std::string_view::npos) return out;
        at = next + 1;
    }
}

class Parser {
  public:
    Parser(std::string_view line, const PointNames& names, int meridian)
        : line_(line), names_(names), meridian_(meridian) {}

    Walk Parse() {
        // Bare names separated by spaces alone, or items separated by commas.
        const bool listed = line_.find_first_of(",/>") == std::string_view::npos;
        for (std::string_view item : Split(line_, listed ? ' ' : ',')) Item(item);
        return walk_;
    }

  private:
    int Point(std::string_view name) const {
        const auto it = names_.find(name);
        if (it == names_.end()) Fail(line_, "unknown point");
        return it->second;
    }
    int Number(std::string_view s) const {
        if (s.empty()) Fail(line_, "missing number");
        int n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') Fail(line_, "bad number");
            n = 10 * n + (c - '0');
        }
        return n;
    }
    Node At(std::string_view token) const {
        const size_t dot = token.find('.');
        if (dot == std::string_view::npos) return {Point(token), meridian_ < 0 ? 0 : meridian_};
        return {Point(token.substr(0, dot)), Number(token.substr(dot + 1))};
    }
    // "a->b" split in two.
    std::pair<std::string_view, std::string_view> Range(std::string_view s) const {
        const size_t arrow = s.find("->");
        if (arrow == std::string_view::npos) Fail(line_, "missing arrow");
        return {Trim(s.substr(0, arrow)), Trim(s.substr(arrow + 2))};
    }
    // Equal ends give 1, so a range from 3 to 3 still visits 3 once before it meets its stop at 4.
    static int Step(int from, int to) { return to >= from ? 1 : -1; }

    void Item(std::string_view item) {
        // Tested first, because a stair has no slash and would otherwise be looked up as a point
        // name.
        if (item.substr(0, 6) == "stair ") return Stair(item.substr(6));
        const size_t slash = item.find('/'), space = item.find(' ');
        if (slash == std::string_view::npos) return walk_.push_back(At(item));
        if (space == std::string_view::npos) Fail(line_, "bad pair walk");
        const std::string_view pair = item.substr(0, space), range = item.substr(space + 1);
        const std::string_view left = pair.substr(0, slash), right = pair.substr(slash + 1);
        const auto [from, to] = Range(range);
        // The letter before the slash decides the kind, so a section point whose name begins with
        // M can't stand first in a band pair.
        if (left.front() == 'M') {  // down or up a column
            const int a = Number(left.substr(1)), b = Number(right.substr(1));
            const int x = Point(from), y = Point(to);
            // The stop lies one step past y, so y is included: from 2 to 0 it visits 2, 1, 0 and
            // stops at -1.
            for (int p = x; p != y + Step(x, y); p += Step(x, y))
                walk_.insert(walk_.end(), {{p, a}, {p, b}});
            return;
        }
        const int x = Point(left), y = Point(right);  // along a band
        const int a = Number(from.substr(1)), b = Number(to.substr(1));
        for (int k = a; k != b + Step(a, b); k += Step(a, b))
            walk_.insert(walk_.end(), {{x, k}, {y, k}});
    }

    void Stair(std::string_view range) {
        const auto [from, to] = Range(range);
        Node n = At(from);
        const Node end = At(to);
        const int along = std::abs(end.i - n.i), across = std::abs(end.k - n.k);
        if (std::abs(along - across) > 1) Fail(line_, "a stair's steps must alternate");
        bool meridian = across > along;
        walk_.push_back(n);
        while (n.i != end.i || n.k != end.k) {
            // Once one direction is used up the other takes over, so neither index overshoots.
            // From (0, 0) to (2, 1) the nodes are (0, 0), (1, 0), (1, 1), (2, 1).
            if ((meridian && n.k != end.k) || n.i == end.i) {
                n.k += Step(n.k, end.k);
            } else {
                n.i += Step(n.i, end.i);
            }
            walk_.push_back(n);
            meridian = !meridian;
        }
    }

    std::string_view line_;
    // Held by reference, as the line is held by view, so both must outlive the parser.
    const PointNames& names_;
    int meridian_;
    Walk walk_;
};

}  // namespace

Walk ParseWalkLine(std::string_view line, const PointNames& names, int meridian) {
    return Parser(line, names, meridian).Parse();
}

}  // namespace orven::scenes::geom
