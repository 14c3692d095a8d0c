#!/usr/bin/env python3
"""Makes the readers' header of file facts from data/files.tsv.

    files_header.py [--data DIR] --out FILE

The header holds one constant a row of the table, in namespace orven::files: the file's path in the
working directory, the most of it read, and the characters of a line and of a field kept (0: no field).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import header_file  # noqa: E402
import sampledata as sd  # noqa: E402


def header_text(data):
    facts = sd.load_files(os.path.join(data, sd.FILES_TABLE))
    lines = ['// Made from data/files.tsv by tools/datagen/files_header.py: edit that file.', '#pragma once', '',
             'namespace orven::files {', '',
             '// A file a program reads: its path in the working directory, the most of it',
             '// read, and the characters of a line and of a field kept (0: no field).',
             'struct Facts {', '    const char* path;', '    long bytes;', '    int line;', '    int field;', '};',
             '']
    for name, f in facts.items():
        lines += ['// %s (read by %s)' % (f.what, f.reader),
                  'inline constexpr Facts %s{"%s", %d, %d, %d};' % (name, f.path, f.bytes, f.line, f.field or 0)]
    return '\n'.join(lines + ['', '}  // namespace orven::files', ''])


if __name__ == '__main__':
    sys.exit(header_file.run(__doc__, header_text))
