#!/usr/bin/env python3
"""Makes the header of the readers' counts from data/counts.tsv.

    counts_header.py [--data DIR] --out FILE

The header holds one constant a row of the table, outside any namespace, as the library takes them too.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import header_file  # noqa: E402
import sampledata as sd  # noqa: E402


def header_text(data):
    counts = sd.load_counts(os.path.join(data, sd.COUNTS_TABLE))
    lines = ['// Made from data/counts.tsv by tools/datagen/counts_header.py: edit that file.', '#pragma once', '']
    lines += ['inline constexpr int %s = %d;' % (name, value) for name, value in counts.items()]
    return '\n'.join(lines + [''])


if __name__ == '__main__':
    sys.exit(header_file.run(__doc__, header_text))
