"""What the programs that make a header from the tables under data/ share: their command line, their
refusal of a table they cannot read, and a header written only when its text changes, so a build does not
recompile what includes it for nothing."""

import argparse
import os
import sys

import sampledata as sd


def write_if_changed(out, text):
    if os.path.isfile(out):
        with open(out, encoding='ascii', errors='replace') as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out + '.part', 'w', encoding='ascii') as f:
        f.write(text)
    os.replace(out + '.part', out)


def run(doc, header_text, argv=None):
    """Writes the header that header_text(data folder) makes; 2, after a line, when a table is refused."""
    prog = os.path.basename(sys.argv[0])
    ap = argparse.ArgumentParser(prog=prog, description=doc.split('\n')[1])
    ap.add_argument('--data', default=sd.DATA_DIR, help='folder of the tables')
    ap.add_argument('--out', required=True, help='the header to write')
    a = ap.parse_args(argv)
    try:
        text = header_text(a.data)
    except (sd.TableError, OSError, UnicodeDecodeError) as e:
        print('%s: %s' % (prog, e), file=sys.stderr)
        return 2
    write_if_changed(a.out, text)
    return 0
