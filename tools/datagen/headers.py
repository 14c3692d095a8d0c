"""What the makers of the consoles' headers share: the command line and the writing of the header.

A header is written only when its text changes, so a build does not recompile what includes it for nothing.
"""

import argparse
import os
import sys

import sampledata as sd


def write_header(out, text):
    if os.path.isfile(out):
        with open(out, encoding='ascii', errors='replace') as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + '.part', 'w', encoding='ascii') as f:
        f.write(text)
    os.replace(out + '.part', out)


def run(doc, program, text_of, argv=None):
    """The maker's command line (`--data DIR --out FILE`): writes text_of(data folder); 2 when a table
    cannot be read."""
    ap = argparse.ArgumentParser(description=doc.split('\n')[1])
    ap.add_argument('--data', default=sd.DATA_DIR, help='folder of the tables')
    ap.add_argument('--out', required=True, help='the header to write')
    a = ap.parse_args(argv)
    try:
        text = text_of(a.data)
        write_header(a.out, text)
    except (sd.TableError, OSError, UnicodeDecodeError) as e:
        print('%s: %s' % (program, e), file=sys.stderr)
        return 2
    return 0
