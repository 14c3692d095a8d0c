// How a console finds its model variables in the data base: the names it
// gathers (sorted, written into its command name block, listed in its Model
// Names list) and the variables a right click at a point hits. Plain
// functions over the data base, so that they are tested without a window.
#pragma once

#include "ModelVariablesDataBase.h"

#include <functional>
#include <string>
#include <vector>

namespace orven {

constexpr int kCommandRowSize = 35;

// One row of a console's command name block: three digits of the value
// index, a zero byte, the command name. A row beginning with 'x' ends it.
struct CommandNameRow {
    char text[kCommandRowSize];
};

// A console's command name block: the rows its command line looks indexes
// up in.
struct CommandBlock {
    CommandNameRow* rows = nullptr;
    int count = 0;  // 0: the subsystem has none
};

// The rows of the block of command names of the console of that number,
// as its row of the consoles table says; 0 for a console without one.
int CommandBlockRows(int subsystem);

struct NameEntry {
    char name[32];
    int valueIndex;
};

// The records console s gathers (GathersOn), in file order: those it shows
// by data/consoles.tsv and those of every console.
std::vector<NameEntry> GatherModelNames(const ModelVariablesDataBase& db, int subsystem);
// Sorts by name, byte order, with the console's exchange sort (entries of
// equal names are not swapped).
void SortModelNames(std::vector<NameEntry>& names);
// Writes the entries into a command name block ("NNN", a zero byte, the
// name) and the end row ('x') after the last one, as far as the block
// reaches; the number of entries written.
int WriteCommandBlock(CommandBlock block, const std::vector<NameEntry>& names);
// The three digits of a value index with leading zeros (7 gives "007").
std::string IndexDigits(int valueIndex);
// A Model Names list line: the name, or the digits, a blank and the name.
std::string ModelListLine(const NameEntry& entry, bool withIndex);
// Whether the Model Names list of subsystem s shows this value index (its
// row of data/model_lists.tsv).
bool ShownInModelList(int subsystem, int valueIndex);

// Pixels a line's value is shown right of and below its design place, at
// the screen's size (the pane's table layout).
struct ShownShift {
    float dx = 0, dy = 0;
};
using ShownShiftOf = std::function<ShownShift(int line)>;

// Whether a click at (x, y) hits a click point given in design pixels,
// scaled and then moved by `shift`: at most 25 pixels off horizontally and
// 3 vertically, the point's bounds truncated toward zero.
bool HitsClickPoint(int x, int y, int designX, int designY, float sx, float sy,
                    ShownShift shift = {});
// The data lines, in file order, whose record's 2D click point a right
// click at (x, y) on console s hits: the records it shows (ShowsOn, never
// those of every console), at their alternate point on a console that
// picks them by their alternate view, else at their normal point; each
// point moved with its value as the pane shows it (none: as designed).
std::vector<int> HitModelLines(const ModelVariablesDataBase& db, int subsystem, int x, int y,
                               float sx, float sy, const ShownShiftOf& shift = {});

}  // namespace orven
