#!/usr/bin/env python3
"""Makes the header of the variables each console's Model Names list shows from data/model_lists.tsv.

    lists_header.py [--data DIR] --out FILE

The header holds, in namespace orven, one entry a row of the table: the console's constant of ConsoleTable.h
and the value index variables.tsv gives the variable; the table is refused, its line named, where a row names
no console, no variable or one its console does not gather (sampledata.load_model_lists).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import consoles_header  # noqa: E402
import header_file  # noqa: E402
import sampledata as sd  # noqa: E402


def header_text(data):
    rows = sd.load_model_lists(data)
    lines = ['// Made from data/model_lists.tsv and data/variables.tsv by tools/datagen/lists_header.py: edit',
             '// those files.', '#pragma once', '', '#include "ConsoleTable.h"', '', 'namespace orven {', '',
             "// A variable a console's Model Names list shows.",
             'struct ModelListEntry {', '    int console;', '    int valueIndex;', '};', '',
             'inline constexpr ModelListEntry kModelListEntries[] = {']
    lines += ['    {%s, %s},  // %s' % (consoles_header.constant_name(c.console), v['index'], v['name'])
              for _, c, v in rows]
    return '\n'.join(lines + ['};', '', '}  // namespace orven', ''])


if __name__ == '__main__':
    sys.exit(header_file.run(__doc__, header_text))
