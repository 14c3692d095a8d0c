// The model labelling files: text labels and white outline lines drawn over
// a pane's picture in its 2D mode. The readers are plain functions over the
// file's text that give lists the pane replays with GL calls.
//
// Token rules (both readers): a blank ends the token in progress and stores
// it; a blank right after a stored token is skipped, so a run of blanks
// counts once. The skip state (and, for labels, being inside quotes) carries
// from one line to the next: labels start with skipping off, the outline
// with skipping on. Lines are read as a line buffer reads them: a line
// longer than the files' line (its line end counted) continues as the next
// line.
#pragma once

#include "Counts.h"
#include "FileFacts.h"
#include "LabelStyles.h"

#include <string>
#include <vector>

namespace orven {

// The labelling file of a model type, or null (no labels; no outline).
const char* LabelFileOf(int modelType);
const char* OutlineFileOf(int modelType);

// The style of a keyword of data/label_styles.tsv (LabelStyles.h), or null.
const LabelStyle* LabelStyleOf(const std::string& keyword);

struct LabelDraw {
    // Style in force: the last keyword of the table read before it (null:
    // whatever font and colour are current).
    const LabelStyle* style;
    std::string text;
    float x, y;
};
// At most kMaxLabels labels are kept; `leftOut` (when given) counts the
// labels beyond them.
constexpr int kMaxLabels = 1000;
std::vector<LabelDraw> ParseLabels(const std::string& file, int* leftOut = nullptr);

// At most this much of a labelling file is read: the files of the system
// hold a few kilobytes.
constexpr long kMaxLabelFileBytes = files::kLabelsReader.bytes;

// What tells whether a file changed since it was read: the file the name
// names (a file renamed over the name is another) with its size and times.
// The change time moves with every write, and times of a second's
// granularity (NFS on some servers) do not hide a rename or a new size. A
// name that cannot be looked up has size -1.
struct FileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = -1;
    long long mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const char* path);

struct OutlinePoint {
    float x = 0, y = 0, z = 0;
};
struct Outline {
    std::vector<OutlinePoint> points;  // one per outline line, in file order
    std::vector<int> segmentLengths;
    // The points that GL_LINES receives, in order.
    std::vector<OutlinePoint> LineVertices() const;
};
// Lines beyond kOutlinePoints points or kOutlineSegments segments are left
// out.
Outline ParseOutline(const std::string& file);

}  // namespace orven
