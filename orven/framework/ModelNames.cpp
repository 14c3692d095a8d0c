#include "ModelNames.h"

#include "Consoles.h"
#include "DataFields.h"
#include "ModelIndexes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace orven {

namespace {

// The value indexes each console's Model Names list shows.
const std::vector<int>& ShownTable(int subsystem) {
    static const std::vector<int> kNone;
    static const struct {
        int console;
        std::vector<int> indexes;
    } kTables[] = {
        {kTorq1Console, {0, 1, 9, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26, 27, 89, 90, 388, 389}},
        {kTorq2Console, {28, 29, 37, 38, 39, 47, 48, 49, 50, 51, 52, 53, 54, 55, 94, 95, 393, 394}},
        {kTorq3Console,
         {56, 57, 65, 66, 67, 68, 76, 77, 78, 79, 80, 81, 82, 83, 99, 100, 398, 399}},
        {kExternalTankConsole, {25,  26,  27,  53,  54,  55,  81,  82,  83,  104, 105, 106,
                                107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117}},
        {kEclssConsole,
         {129, 130, 134, 135, 137, 143, 146, 149, 151, 152, 155, 412, 413, 414, 415}},
    };
    for (const auto& t : kTables)
        if (t.console == subsystem) return t.indexes;
    return kNone;
}

}  // namespace

int CommandBlockRows(int subsystem) {
    const ConsoleTableRow* row = ConsoleRowOf(subsystem);
    return row ? row->commandRows : 0;
}

std::vector<NameEntry> GatherModelNames(const ModelVariablesDataBase& db, int subsystem) {
    std::vector<NameEntry> names;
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

void SortModelNames(std::vector<NameEntry>& names) {
    auto greater = [](const NameEntry& a, const NameEntry& b) {
        return std::strcmp(a.name, b.name) > 0;
    };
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
    int n = std::min(static_cast<int>(names.size()), block.count);
    for (int k = 0; k < n; ++k) {
        char* row = block.rows[k].text;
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
    const std::vector<int>& t = ShownTable(subsystem);
    return std::find(t.begin(), t.end(), valueIndex) != t.end();
}

bool HitsClickPoint(int x, int y, int designX, int designY, float sx, float sy, ShownShift shift) {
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
        if (HitsClickPoint(x, y, px, py, sx, sy, shift ? shift(line) : ShownShift{}))
            lines.push_back(line);
    }
    return lines;
}

}  // namespace orven
