#!/usr/bin/env python3
"""Makes the readers' header of file facts from data/readers.tsv and data/files.tsv.

    files_header.py [--data DIR] --out FILE

The header holds, in namespace orven::files, one constant a reader (the most of a file it reads, and the
characters of a line and of a field it keeps, 0: no field) and one a file (its path in the working
directory with its reader's caps, or its path alone where its format's reader takes it whole).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import header_file  # noqa: E402
import sampledata as sd  # noqa: E402


def header_text(data):
    readers, files = sd.load_files(data)
    lines = ['// Made from data/readers.tsv and data/files.tsv by tools/datagen/files_header.py: edit those',
             '// files.', '#pragma once', '',
             'namespace orven::files {', '',
             '// A reader of files: the most of a file it reads, and the characters of a',
             '// line and of a field it keeps (0: no field).',
             'struct Caps {', '    long bytes;', '    int line;', '    int field;', '};', '',
             '// A file a program reads: its path in the working directory and its',
             "// reader's caps.",
             'struct Facts {', '    const char* path;', '    long bytes;', '    int line;', '    int field;', '};',
             '',
             "// A file its format's reader takes whole: its path in the working directory.",
             'struct Path {', '    const char* path;', '};', '']
    for name, r in readers.items():
        lines += ['// Read by %s: %s' % (r.reader, r.what), 'inline constexpr Caps %s{%d, %d, %d};' % (name, r.bytes, r.line, r.field or 0)]
    lines += ['']
    for name, f in files.items():
        if f.caps is None:
            lines += ['// %s' % f.what, 'inline constexpr Path %s{"%s"};' % (name, f.path)]
            continue
        lines += ['// %s, read as %s' % (f.what, f.caps),
                  'inline constexpr Facts %s{"%s", %d, %d, %d};' % (name, f.path, f.bytes, f.line, f.field or 0)]
    return '\n'.join(lines + ['', '}  // namespace orven::files', ''])


if __name__ == '__main__':
    sys.exit(header_file.run(__doc__, header_text))
