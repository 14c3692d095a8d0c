#!/usr/bin/env python3
"""Makes the consoles' header of fixed value indexes from data/indexes.tsv.

    indexes_header.py [--data DIR] --out FILE

The header holds one constant a row of the table, in namespace orven; the file is written only when its
text changes, so a build does not recompile what includes it for nothing.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sampledata as sd  # noqa: E402


def header_text(indexes):
    lines = ['// Made from data/indexes.tsv by tools/datagen/indexes_header.py: edit that file.',
             '#pragma once', '', 'namespace orven {', '']
    lines += ['inline constexpr int %s = %d;' % (name, value) for name, value in indexes.items()]
    return '\n'.join(lines + ['', '}  // namespace orven', ''])


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[1])
    ap.add_argument('--data', default=sd.DATA_DIR, help='folder of the tables')
    ap.add_argument('--out', required=True, help='the header to write')
    a = ap.parse_args(argv)
    try:
        text = header_text(sd.load_indexes(os.path.join(a.data, sd.INDEXES_TABLE)))
    except (sd.TableError, OSError, UnicodeDecodeError) as e:
        print('indexes_header.py: %s' % e, file=sys.stderr)
        return 2
    if os.path.isfile(a.out):
        with open(a.out, encoding='ascii', errors='replace') as f:
            if f.read() == text:
                return 0
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    with open(a.out + '.part', 'w', encoding='ascii') as f:
        f.write(text)
    os.replace(a.out + '.part', a.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
