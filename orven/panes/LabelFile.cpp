/*
 * Turns the text of a labelling file into the labels and outline points a pane draws, and stamps a
 * file so that a change can be noticed. Both parsers take their lines from ForEachLine and walk
 * them character by character, with the state that outlives a line held in locals outside the
 * per-line lambda. The same text can go through both, since neither changes it. Malformed input
 * raises no error: it gives zeros, fewer entries or values left from earlier lines.
 */
#include "LabelFile.h"

#include "ConsoleTable.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace orven {

namespace {

// The line buffer holds a line's characters and its line end.
constexpr size_t kLineChars = files::kLabelsReader.line + 1;
constexpr size_t kKeywordChars = kLabelKeywordMax;
constexpr size_t kTextChars = files::kLabelsReader.field;

// The file's lines as the line buffer reads them: each ends with its
// newline (kept) or at the end of the text or after kLineChars characters.
template <typename F>
void ForEachLine(const std::string& file, F&& f) {
    size_t at = 0;
    while (at < file.size()) {
        size_t nl = file.find('\n', at);
        size_t end = nl == std::string::npos ? file.size() : nl + 1;
        if (end - at > kLineChars) end = at + kLineChars;
        std::string line = file.substr(at, end - at);
        // A text-mode read sees a line end as a bare newline.
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
            line.erase(line.size() - 2, 1);
        f(line);
        // Moves on by the raw length, so a carriage return erased from the copy is still counted.
        at = end;
    }
}

// Text that starts with no number gives 0, and whatever follows a number is ignored: "12ab" gives
// 12.
float Number(const std::string& token) { return std::strtof(token.c_str(), nullptr); }

}  // namespace

const char* LabelFileOf(int modelType) {
    switch (modelType) {
        case kTorq1Console:
        case kTorq2Console:
        case kTorq3Console: return files::kTorqLabels.path;
        case kExternalTankConsole: return files::kTankLabels.path;
        case kEclssConsole: return files::kEclssLabels.path;
        default: return nullptr;
    }
}

const char* OutlineFileOf(int modelType) {
    return modelType == kEclssConsole ? nullptr : LabelFileOf(modelType);
}

const LabelStyle* LabelStyleOf(const std::string& keyword) {
    for (const LabelKeyword& k : kLabelKeywords)
        if (keyword == k.keyword) return &k.style;
    return nullptr;
}

FileStamp StampOf(const char* path) {
    struct stat st;
    // Failed lookups give equal stamps, so a file that stays missing does not look changed.
    if (!path || ::stat(path, &st) != 0) return {};
    const auto ns = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

std::vector<LabelDraw> ParseLabels(const std::string& file, int* leftOut) {
    std::vector<LabelDraw> labels;
    int beyond = 0;
    bool skip = false, quoted = false;
    // These outlive the line: a label whose line stores no x or y takes the last ones stored
    // before it.
    float x = 0, y = 0;
    const LabelStyle* style = nullptr;
    ForEachLine(file, [&](const std::string& line) {
        std::string keyword, text, token;
        bool haveText = false;
        int count = 0;
        auto store = [&] {
            switch (count++) {
                case 0:
                    // The token is cut before the lookup, so a longer one matches by its first
                    // kKeywordChars characters. An unknown keyword leaves the style in force.
                    keyword = token.substr(0, kKeywordChars);
                    if (const LabelStyle* s = LabelStyleOf(keyword)) style = s;
                    break;
                case 1:
                    text = token.substr(0, kTextChars);
                    haveText = true;
                    break;
                case 2: x = Number(token); break;
                case 3: y = Number(token); break;
                default: break;
            }
            token.clear();
            skip = true;
        };
        auto draw = [&] {
            if (static_cast<int>(labels.size()) < kMaxLabels)
                labels.push_back({style, text, x, y});
            else
                ++beyond;
        };
        for (char c : line) {
            // Inside quotes a blank, a # and a newline are plain text. A quote still open at the
            // line's end therefore gives no label there, and the next line starts inside it.
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                } else {
                    token += c;
                }
                continue;
            }
            switch (c) {
                case '"':
                    quoted = true;
                    // Makes the next blank store the token even when the quotes are empty, so ""
                    // counts as a field.
                    skip = false;
                    break;
                case ' ':
                    // Only a blank stores a field, so the last number needs one after it too. For
                    // KEY "A B" 1 2 with a blank at the end, the four blanks outside the quotes
                    // store the keyword, A B, 1 and 2.
                    if (!skip) store();
                    break;
                case '#':
                    // Before a # the keyword must be in the table; at a newline any keyword will
                    // do, and the label takes the style in force. A line that reaches neither
                    // gives no label.
                    if (haveText && LabelStyleOf(keyword)) draw();
                    return;
                case '\n':
                    if (haveText) draw();
                    return;
                default:
                    token += c;
                    skip = false;
                    break;
            }
        }
    });
    if (leftOut) *leftOut = beyond;
    return labels;
}

Outline ParseOutline(const std::string& file) {
    Outline o;
    bool skip = true;
    int segment = -1;
    int open = 0;
    bool isOpen = false;
    ForEachLine(file, [&](const std::string& line) {
        if (line.empty() || (line[0] != 'P' && line[0] != 'V' && line[0] != 'E')) return;
        if (static_cast<int>(o.points.size()) >= kOutlinePoints) return;
        o.points.emplace_back();
        // The reference holds for the whole line because points grows only here, once a line.
        // Coordinates the line does not store stay 0.
        OutlinePoint& p = o.points.back();
        std::string token;
        int field = 1;  // the letter
        auto openSegment = [&] {
            if (segment + 1 >= kOutlineSegments) return;
            ++segment;
            ++open;
            o.segmentLengths.push_back(open);
            isOpen = true;
        };
        auto closeSegment = [&] {
            // A segment is a pair of points. Lines P, V, V, E open one, close it at length 2, open
            // the next and close that: four points, lengths 2 and 2.
            o.segmentLengths[segment] = open + 1;
            open = 0;
            isOpen = false;
        };
        for (char c : line) {
            switch (c) {
                case ' ':
                    // Skipping is on after a stored token, so the blank after the letter is passed
                    // over and the next one stores x as field 2.
                    if (skip) break;
                    ++field;
                    if (field == 2) p.x = Number(token);
                    if (field == 3) p.y = Number(token);
                    if (field == 4) p.z = Number(token);
                    token.clear();
                    skip = true;
                    break;
                case '#':
                case '\n': return;
                // The three letters act wherever they stand in the line, so a coordinate cannot
                // have an exponent with a capital E.
                case 'P': openSegment(); break;
                case 'V':
                    if (isOpen) {
                        closeSegment();
                    } else {
                        openSegment();
                    }
                    break;
                case 'E':
                    if (isOpen) closeSegment();
                    break;
                default:
                    token += c;
                    skip = false;
                    break;
            }
        }
    });
    return o;
}

std::vector<OutlinePoint> Outline::LineVertices() const {
    std::vector<OutlinePoint> v;
    // Segments take their points one after another from a single running index; points beyond the
    // sum of the lengths are not returned.
    size_t next = 0;
    for (int length : segmentLengths)
        for (int i = 0; i < length && next < points.size(); ++i) v.push_back(points[next++]);
    return v;
}

}  // namespace orven
