#!/usr/bin/env python3
"""Makes data/README.md's table of what each malfunction does from data/malfunctions.tsv.

    readme_tables.py [--data DIR] (--check | --write)

--write puts the table in the README between its marks; --check exits with 1 when the README's table
is not the one the tables make, or its table of how to switch them names other malfunctions.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sampledata as sd  # noqa: E402

BEGIN = '<!-- made from malfunctions.tsv by tools/datagen/readme_tables.py --write: edit that file -->'
END = '<!-- end of the made table -->'
SWITCHES = '## Switching the malfunctions'


def effects_table(data_dir):
    """The table's markdown: each malfunction, what it moves and where the trainee sees it."""
    effects = sd.load_malfunctions(os.path.join(data_dir, sd.MALFUNCTIONS_TABLE))
    consoles = sd.load_consoles(data_dir)
    records = {r['name']: r for r in sd.load_variables(os.path.join(data_dir, 'variables.tsv'))}
    lines = ['| malfunction | what it moves | where the trainee sees it |', '|---|---|---|']
    for m, moved in effects.items():
        what, where = [], []
        for var, side, seen in moved:
            what.append('`%s` %s' % (var, 'up' if side > 0 else 'down'))
            r = records.get(var)
            if seen == 'storm':
                where.append('WEATHER reads a stormy weather word')
            elif r is not None and 'LCC' in var:
                where.append('`%s` %s' % (var, 'FAIL' if seen == 'fail' else 'a warning'))
            elif r is not None:
                on = [c for c, shows in consoles.items() if shows(r)]
                where.append('%s on %s' % ('red' if seen == 'fail' else 'a warning', ', '.join(on)) if on else
                             '`%s` %s' % (var, 'beyond its failure limits' if seen == 'fail' else 'in a warning band'))
        lines.append('| `%s` | %s | %s |' % (m, ', '.join(what), '; '.join(dict.fromkeys(where))))
    return '\n'.join(lines) + '\n', effects


def made(readme, table):
    """The README with `table` between its marks, or None when it has no marks."""
    at, end = readme.find(BEGIN), readme.find(END)
    if at < 0 or end < at:
        return None
    return readme[:at + len(BEGIN)] + '\n' + table + readme[end:]


def switched(readme):
    """The malfunctions the README's table of how to switch them names, in order."""
    at = readme.find(SWITCHES)
    if at < 0:
        return []
    rows = re.findall(r'^\| `([A-Z0-9_]+)` \|', readme[at:].split('\n## ', 1)[0], re.M)
    return rows


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[1])
    ap.add_argument('--data', default=sd.DATA_DIR, help='folder of the tables and README.md')
    how = ap.add_mutually_exclusive_group(required=True)
    how.add_argument('--check', action='store_true', help='exit with 1 when the README does not follow')
    how.add_argument('--write', action='store_true', help='write the table into the README')
    a = ap.parse_args(argv)
    path = os.path.join(a.data, 'README.md')
    try:
        table, effects = effects_table(a.data)
        with open(path, encoding='utf-8') as f:
            readme = f.read()
    except (sd.TableError, OSError, UnicodeDecodeError) as e:
        print('readme_tables.py: %s' % e, file=sys.stderr)
        return 2
    want = made(readme, table)
    if want is None:
        print('readme_tables.py: %s has no marks %s ... %s' % (path, BEGIN, END), file=sys.stderr)
        return 2
    if a.write:
        if want != readme:
            with open(path + '.part', 'w', encoding='utf-8') as f:
                f.write(want)
            os.replace(path + '.part', path)
        return 0
    breaches = []
    if want != readme:
        breaches.append('%s: the table of what each malfunction does is not the one %s makes; run %s --write'
                        % (path, sd.MALFUNCTIONS_TABLE, os.path.basename(__file__)))
    commanded = [m for m in effects if m.startswith('MAL_')]
    if switched(readme) != commanded:
        breaches.append('%s: the table of how to switch them names %s, %s names %s'
                        % (path, ' '.join(switched(readme)) or 'none', sd.MALFUNCTIONS_TABLE, ' '.join(commanded)))
    for b in breaches:
        print(b)
    return 1 if breaches else 0


if __name__ == '__main__':
    sys.exit(main())
