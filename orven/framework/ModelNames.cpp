/*
 * Finds a console's model variables by walking the data base through its line table. For the
 * command line, the gathered names are sorted and then written into a fixed block of rows. For the
 * mouse, the same walk collects the lines whose click point lies near the click. The functions
 * share no state; the caller passes the data base, the names and the block from one to the next.
 */
#include "ModelNames.h"

#include "Consoles.h"
#include "DataFields.h"
#include "ModelIndexes.h"
#include "ModelLists.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace orven {

int CommandBlockRows(int subsystem) {
    const ConsoleTableRow* row = ConsoleRowOf(subsystem);
    return row ? row->commandRows : 0;
}

std::vector<NameEntry> GatherModelNames(const ModelVariablesDataBase& db, int subsystem) {
    std::vector<NameEntry> names;
    // lineTable maps a file line to its record, so going through it gives file order whatever the
    // order of the records.
    for (int line = 0; line < kModelRecords; ++line) {
        const ModelVariableRecord& r = db.records[db.lineTable[line]];
        if (!GathersOn(r, subsystem)) continue;
        NameEntry e{};
        fields::Copy(e.name, sizeof e.name, r.name);
        e.valueIndex = r.index;
        names.push_back(e);
    }
    return names;
}

// Entries of equal names can still change places when a smaller name is swapped across them: B1,
// B2, A becomes A, B2, B1.
void SortModelNames(std::vector<NameEntry>& names) {
    auto greater = [](const NameEntry& a, const NameEntry& b) {
        return std::strcmp(a.name, b.name) > 0;
    };
    // Written as i + 1 < size because size() - 1 would wrap round on an empty list.
    for (size_t i = 0; i + 1 < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (greater(names[i], names[j])) std::swap(names[i], names[j]);
}

std::string IndexDigits(int valueIndex) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", valueIndex);
    return digits;
}

int WriteCommandBlock(CommandBlock block, const std::vector<NameEntry>& names) {
    if (!block.rows) return 0;
    // Names past the block's end are dropped. When they fill it exactly there is no end row, and
    // only the row count bounds the block.
    int n = std::min(static_cast<int>(names.size()), block.count);
    for (int k = 0; k < n; ++k) {
        char* row = block.rows[k].text;
        // Clearing the row first leaves byte 3 zero, which ends the digits: index 7 gives "007", a
        // zero byte, then the name from byte 4. The copy below takes at most three digits so that
        // this byte stays free.
        std::memset(row, 0, kCommandRowSize);
        std::string digits = IndexDigits(names[k].valueIndex);
        std::memcpy(row, digits.c_str(), std::min<size_t>(digits.size(), 3));
        fields::Copy(row + 4, kCommandRowSize - 4, names[k].name);
    }
    // Rows a console with more names wrote earlier end here.
    if (n < block.count) block.rows[n].text[0] = 'x';
    return n;
}

std::string ModelListLine(const NameEntry& entry, bool withIndex) {
    return withIndex ? IndexDigits(entry.valueIndex) + " " + entry.name : entry.name;
}

bool ShownInModelList(int subsystem, int valueIndex) {
    return std::any_of(std::begin(kModelListEntries), std::end(kModelListEntries),
                       [&](const ModelListEntry& e) {
                           return e.console == subsystem && e.valueIndex == valueIndex;
                       });
}

bool HitsClickPoint(int x, int y, int designX, int designY, float sx, float sy, ShownShift shift) {
    // Scale first, then shift: design x 100 at scale 1.5 with dx 4 is 154, so clicks from 129 to
    // 179 hit, both ends included.
    float px = static_cast<float>(designX) * sx + shift.dx;
    float py = static_cast<float>(designY) * sy + shift.dy;
    return std::trunc(px - 25.0f) <= x && x <= std::trunc(px + 25.0f) &&
           std::trunc(py - 3.0f) <= y && y <= std::trunc(py + 3.0f);
}

std::vector<int> HitModelLines(const ModelVariablesDataBase& db, int subsystem, int x, int y,
                               float sx, float sy, const ShownShiftOf& shift) {
    std::vector<int> lines;
    for (int line = 0; line < kModelRecords; ++line) {
        const ModelVariableRecord& r = db.records[db.lineTable[line]];
        if (!ShowsOn(r, subsystem)) continue;
        const bool alternate = ShowsAlternateView(subsystem);
        int px = alternate ? r.hitXAlt : r.hitX;
        int py = alternate ? r.hitYAlt : r.hitY;
        // An empty function would throw when called, hence the test. The shift is asked by data
        // line, not by record number.
        if (HitsClickPoint(x, y, px, py, sx, sy, shift ? shift(line) : ShownShift{}))
            lines.push_back(line);
    }
    return lines;
}

}  // namespace orven
