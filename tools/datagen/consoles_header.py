#!/usr/bin/env python3
"""Makes the consoles' header of which records each console shows from data/consoles.tsv and data/blocks.tsv.

    consoles_header.py [--data DIR] --out FILE

The header holds, in namespace orven, each block's rows (data/blocks.tsv), each console's number as a
constant named after it (TORQ 1: kTorq1Console), the settings slots (0 to the highest number), the main
window's rows in the table's order (TORQ 1: kTorq1Row) and the table's rows, each with its block rows as the
block's constant; the validator and the generator read the same tables (sampledata.shows_on), the pane
column only they.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import header_file  # noqa: E402
import sampledata as sd  # noqa: E402

# the columns the consoles test, by the names the header gives them; a number column takes "is" only
COLUMNS = {'subsystem': 'kSubsystem', 'alt_view': 'kAltView', 'name': 'kName'}
NUMBER_COLUMNS = ('subsystem', 'alt_view')

PREAMBLE = '''// Made from data/consoles.tsv and data/blocks.tsv by tools/datagen/consoles_header.py: edit those
// files.
#pragma once

namespace orven {

// The column of a data base record a console's row tests.
enum class ConsoleColumn { kSubsystem, kAltView, kName };

// Which records a console shows: its column is `number` (subsystem,
// alternate view), or the name is `text` or, with `holds`, holds it.
struct ConsoleTableRow {
    int console;   // its number in the trainer
    bool colours;  // it colours measurements by their limits
    ConsoleColumn column;
    bool holds;
    int number;
    const char* text;
    int commandRows;  // rows of its block of command names, 0: no block
};
'''


# the numbers a console may have: 0 is the settings slot of no console
HIGHEST_CONSOLE = 99


def constant_name(console, kind='Console'):
    """TORQ 1 gives kTorq1Console, External Tank kExternalTankConsole, BioSys kBioSysConsole (with kind Row:
    kTorq1Row)."""
    words = re.findall(r'[A-Za-z0-9]+', console)
    return 'k' + ''.join(w[0].upper() + (w[1:].lower() if w.isupper() else w[1:]) for w in words) + kind


def header_text(rows, blocks):
    if not rows:
        raise sd.TableError('consoles.tsv names no console')
    lines = [PREAMBLE]
    lines += ['inline constexpr int %s = %d;' % (name, n) for name, n in blocks.items()]
    lines += ['']
    names = set()
    for row in rows:
        console, name = row.console, constant_name(row.console)
        if name in names:
            raise sd.TableError('consoles.tsv: "%s" gives %s a second time' % (console, name))
        if not 1 <= row.number <= HIGHEST_CONSOLE:
            raise sd.TableError('consoles.tsv: %s: console number %d, a console has 1 to %d'
                                % (console, row.number, HIGHEST_CONSOLE))
        names.add(name)
        lines.append('inline constexpr int %s = %d;' % (name, row.number))
    lines += ['// The settings slots: 0 and every console number up to the highest.',
              'inline constexpr int kSettingSlots = %d;' % (max(r.number for r in rows) + 1), '',
              "// The main window's subsystem rows, top down: the index of a row's buttons,",
              '// its console and its threads.', 'enum MainWindowRow {']
    lines += ['    %s,  // %s' % (constant_name(r.console, 'Row'), r.console) for r in rows]
    lines += ['};', 'inline constexpr int kSubsystems = %d;' % len(rows)]
    lines += ['', 'inline constexpr ConsoleTableRow kConsoleRows[] = {']
    for console, _, colours, column, test, value, _, block, _ in rows:
        if column not in COLUMNS:
            raise sd.TableError('consoles.tsv: %s tests %s, which the consoles do not read' % (console, column))
        if column in NUMBER_COLUMNS:
            if test != 'is' or not re.fullmatch(r'-?[0-9]+', value):
                raise sd.TableError('consoles.tsv: %s: %s "is" a number' % (console, column))
            cells = '%s, %s, nullptr' % ('false', value)
        else:
            if not re.fullmatch(r'[A-Za-z0-9_:]+', value):
                raise sd.TableError('consoles.tsv: %s: "%s" is no part of a name' % (console, value))
            cells = '%s, 0, "%s"' % ('true' if test == 'holds' else 'false', value)
        lines.append('    {%s, %s, ConsoleColumn::%s, %s, %s},  // %s'
                     % (constant_name(console), 'true' if colours else 'false', COLUMNS[column], cells,
                        '0' if block == '-' else block, console))
    lines += ['};', '',
              '// A hand-written array of rows, one a console, follows the table: its',
              "// rows' consoles are the table's, in the table's order.",
              'template <class Row, int N>',
              'constexpr bool FollowsTheConsolesTable(const Row (&rows)[N], int Row::*console) {',
              '    if (N != kSubsystems) return false;',
              '    for (int i = 0; i < N; ++i)',
              '        if (rows[i].*console != kConsoleRows[i].console) return false;',
              '    return true;',
              '}']
    return '\n'.join(lines + ['', '}  // namespace orven', ''])


if __name__ == '__main__':
    sys.exit(header_file.run(__doc__,
                             lambda data: header_text(sd.load_console_rows(data),
                                                      sd.load_blocks(os.path.join(data, sd.BLOCKS_TABLE)))))
