// Which records a console shows, by the table of data/consoles.tsv
// (ConsoleTable.h): a record is any type with the data base's columns
// `subsystem`, `altView` and `name`, so that the rule needs no library
// above this one.
#pragma once

#include "ConsoleTable.h"
#include "ModelIndexes.h"

#include <string_view>

namespace orven {

// The table's row of a console; null for a number the table does not name.
constexpr const ConsoleTableRow* ConsoleRowOf(int console) {
    for (const ConsoleTableRow& row : kConsoleRows)
        if (row.console == console) return &row;
    return nullptr;
}

// Whether a console places its records at their alternate view's points
// and in their alternate formats (it picks them by their alternate view).
constexpr bool ShowsAlternateView(int console) {
    const ConsoleTableRow* row = ConsoleRowOf(console);
    return row && row->column == ConsoleColumn::kAltView;
}

// Whether the record's measurement shows on the console: its value on the
// pane, its click point and its limit colours there.
template <class Record>
constexpr bool ShowsOn(const Record& r, int console) {
    const ConsoleTableRow* row = ConsoleRowOf(console);
    if (!row) return false;
    switch (row->column) {
        case ConsoleColumn::kSubsystem: return r.subsystem == row->number;
        case ConsoleColumn::kAltView: return r.altView == row->number;
        case ConsoleColumn::kName: {
            const std::string_view name(r.name);
            return row->holds ? name.find(row->text) != std::string_view::npos : name == row->text;
        }
    }
    return false;
}

// Whether the console gathers the record: its name among the console's and
// its value among those the console refreshes. It gathers what it shows and
// the records of every console.
template <class Record>
constexpr bool GathersOn(const Record& r, int console) {
    return ShowsOn(r, console) || r.subsystem == kEverySubsystem;
}

}  // namespace orven
