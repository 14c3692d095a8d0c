#!/usr/bin/env python3
"""Makes the consoles' header of fixed value indexes from data/indexes.tsv.

    indexes_header.py [--data DIR] --out FILE

The header holds one constant a row of the table, in namespace orven; the file is written only when its
text changes, so a build does not recompile what includes it for nothing.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import headers  # noqa: E402
import sampledata as sd  # noqa: E402


def header_text(indexes):
    lines = ['// Made from data/indexes.tsv by tools/datagen/indexes_header.py: edit that file.',
             '#pragma once', '', 'namespace orven {', '']
    lines += ['inline constexpr int %s = %d;' % (name, value) for name, value in indexes.items()]
    return '\n'.join(lines + ['', '}  // namespace orven', ''])


def main(argv=None):
    return headers.run(__doc__, 'indexes_header.py',
                       lambda data: header_text(sd.load_indexes(os.path.join(data, sd.INDEXES_TABLE))), argv)


if __name__ == '__main__':
    sys.exit(main())
