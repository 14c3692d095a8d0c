#!/usr/bin/env python3
"""Makes the consoles' header of fixed value indexes from data/indexes.tsv and data/commands.tsv.

    indexes_header.py [--data DIR] --out FILE

The header holds one constant a row of the indexes table and, for each row of the commands table, the
variable name the console sends (the index's constant with Name after it), in namespace orven.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import header_file  # noqa: E402
import sampledata as sd  # noqa: E402


def header_text(data):
    indexes = sd.load_indexes(os.path.join(data, sd.INDEXES_TABLE))
    commands = sd.load_commands(os.path.join(data, sd.COMMANDS_TABLE), indexes)
    lines = ['// Made from data/indexes.tsv and data/commands.tsv by tools/datagen/indexes_header.py: edit those',
             '// files.', '#pragma once', '', 'namespace orven {', '']
    lines += ['inline constexpr int %s = %d;' % (name, value) for name, value in indexes.items()]
    lines += ['']
    lines += ['inline constexpr const char* %sName = "%s";' % (name, variable) for name, variable in commands.items()]
    return '\n'.join(lines + ['', '}  // namespace orven', ''])


if __name__ == '__main__':
    sys.exit(header_file.run(__doc__, header_text))
