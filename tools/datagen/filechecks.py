"""The validator's checks of the working directory's data files by the rules of the programs' readers: the
data base, Noxel's names file, the model host's address, the hints, the labelling files and the
placements on the consoles; and how every check opens and reads a file."""

import errno
import os
import re
import stat

import readers
import sampledata as sd
from common import FIXED, HINT_TRIGGERS, IDX, PANES, number, quote

NAME = re.compile(r'^[A-Z][A-Z0-9_]*$')
HOST = re.compile(r'^[A-Za-z0-9._-]{1,63}$')
INT = re.compile(r'^-?\d+$')
FORMAT = re.compile(r'^\d+\.\d$')
INT_FIELDS = (1, 2, 3, 5, 6, 7, 8, 9, 10, 14, 15, 19, 20)
FLOAT_FIELDS = (12, 13, 16, 17, 18, 21, 22, 23, 24, 25)


def open_regular(root, rel, err):
    """A file opened for reading, or None (one line says why). What is no regular file is refused before it is
    read, and opened without blocking, so a FIFO with no writer is not waited on."""
    try:
        fd = os.open(os.path.join(root, rel), os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC)
    except OSError as e:
        err(rel, 'missing' if e.errno == errno.ENOENT else 'cannot be opened (%s)' % e.strerror)
        return None
    mode = os.fstat(fd).st_mode
    if not stat.S_ISREG(mode):
        os.close(fd)
        err(rel, 'not a regular file')     # the programs' own wording (platform/RegularFile.h)
        return None
    return os.fdopen(fd, 'rb')


# the most of each file that is read; a larger file is refused unread
READ_MAX = {f.path: (f.bytes, f.reader) for f in sd.FILES.values() if f.bytes}


def read_file(root, rel, err):
    """A regular file's bytes, or None (one line says why)."""
    f = open_regular(root, rel, err)
    if f is None:
        return None
    cap, reader = READ_MAX.get(rel, (sd.OTHER_BYTES_MAX, 'the validator'))
    try:
        with f:
            data = f.read(cap + 1)
    except OSError as e:
        err(rel, 'cannot be read (%s)' % e.strerror)
        return None
    if len(data) > cap:
        err(rel, 'larger than %d bytes, the most %s reads' % (cap, reader))
        return None
    return data


def read_text(root, rel, err):
    data = read_file(root, rel, err)
    if data is None:
        return None
    try:
        return data.decode('ascii')
    except UnicodeDecodeError:
        err(rel, 'not plain ASCII text')
        return None


# ---- data base file ------------------------------------------------------------------------------

def check_database(root, consoles, err):
    """Records by value index, as {index: {column: text}}; reports every breach of the reader's rules and
    of the consoles' table (`consoles`, sampledata.ConsoleRow)."""
    rel, facts = sd.DB_FILE, sd.FILES['kDataBase']
    text = read_text(root, rel, err)
    if text is None:
        return {}
    if not text.endswith('\n'):
        err(rel, 'last line has no line end')
    for n, line in enumerate(text.split('\n')[:-1], 1):
        where = '%s:%d' % (rel, n)
        if len(line) > facts.line:
            err(where, 'line of %d characters, more than %d' % (len(line), facts.line))
        if '\t' in line:
            err(where, 'tab character (only blanks separate fields)')
        if not line.startswith('#') and (line == '' or line.endswith(' ') or line.startswith(' ')):
            err(where, 'empty line or a blank at the start or end of a data line (the reader shifts its lines)')
    records = {}
    for n, fields in readers.database_lines(text):
        where = '%s:%d' % (rel, n)
        if len(fields) != sd.DB_FIELDS:
            err(where, '%d fields, expected %d' % (len(fields), sd.DB_FIELDS))
            continue
        for k, f in enumerate(fields, 1):
            if len(f) > facts.field:
                err(where, 'field %d is %d characters, more than %d' % (k, len(f), facts.field))
            if k in INT_FIELDS and not INT.match(f):
                err(where, 'field %d (%s) is not an integer: \'%s\'' % (k, sd.DB_COLUMNS[k - 1], quote(f)))
            if k in FLOAT_FIELDS and not readers.NUMBER.match(f):
                err(where, 'field %d (%s) is not a plain decimal number: \'%s\'' % (k, sd.DB_COLUMNS[k - 1], quote(f)))
        rec = dict(zip(sd.DB_COLUMNS, fields))
        rec['line'] = n
        if not INT.match(rec['index']):
            continue
        v = int(rec['index'])
        if not 0 <= v < sd.NUM_INDEXES:
            err(where, 'value index %d outside 0-%d' % (v, sd.NUM_INDEXES - 1))
            continue
        if v in records:
            err(where, 'value index %d again (first on line %d)' % (v, records[v]['line']))
            continue
        records[v] = rec
        check_record(where, rec, consoles, err)
    for v in range(sd.NUM_INDEXES):
        if v not in records:
            err(rel, 'value index %d missing' % v)
    names = {}
    for v, r in sorted(records.items()):
        if r['name'] in names:
            err('%s:%d' % (rel, r['line']), 'name %s again (value index %d has it)' % (quote(r['name']), names[r['name']]))
        names[r['name']] = v
    for v, name in FIXED.items():
        if v in records and records[v]['name'] != name:
            err(rel, 'value index %d must be %s, the name the console sends' % (v, name))
    return records


def _numbers(values):
    """Whole numbers as text for a message, runs as spans: 1-7 or 9."""
    spans = []
    for x in sorted(set(values)):
        if spans and spans[-1][1] == x - 1:
            spans[-1][1] = x
        else:
            spans.append([x, x])
    words = ['%d' % a if a == b else '%d-%d' % (a, b) for a, b in spans]
    return ' or '.join(filter(None, (', '.join(words[:-1]), words[-1])))


def check_record(where, r, consoles, err):
    name = r['name']
    if not NAME.match(name) or len(name) > sd.NAME_MAX:
        err(where, 'name \'%s\' is not upper-case letters, digits and _ of at most %d characters' % (quote(name), sd.NAME_MAX))
    if len('SET %s OFF;' % name) > sd.COMMAND_MAX:
        err(where, 'command "SET %s OFF;" is longer than %d characters' % (quote(name), sd.COMMAND_MAX))
    # a record's subsystem is one a console shows, or the tank's (its view's number), or every console's
    subsystems = [int(c.value) for c in consoles if c.column in ('subsystem', 'alt_view')]
    subsystems.append(IDX['kEverySubsystem'])
    views = [0] + [int(c.value) for c in consoles if c.column == 'alt_view']     # 0: no alternate view
    if r['subsystem'] not in [str(x) for x in subsystems]:
        err(where, 'subsystem %s is not %s' % (r['subsystem'], _numbers(subsystems)))
    if r['alt_view'] not in [str(x) for x in views]:
        err(where, 'alternate view %s is not %s' % (r['alt_view'], _numbers(views)))
    if len(r['unit']) > sd.UNIT_MAX:
        err(where, 'unit \'%s\' longer than %d characters' % (quote(r['unit']), sd.UNIT_MAX))
    for k in ('format', 'alt_format'):
        if not FORMAT.match(r[k]):
            err(where, '%s \'%s\' is not width.precision' % (k, quote(r[k])))
    lim = [number(r[k]) for k in ('fail_low', 'low', 'high', 'fail_high')]
    if None not in lim and any(lim) and not lim[0] <= lim[1] < lim[2] <= lim[3]:
        err(where, 'limits %s are not fail low <= low < high <= fail high' % lim)
    if '#' in r['spoken'] or ' ' in r['spoken']:
        err(where, 'spoken name \'%s\' holds a blank or #' % quote(r['spoken']))


# ---- names, commands, blocks, model ---------------------------------------------------------------

def check_blocks(records, consoles, err):
    """Each console's block of command names holds what it gathers (the Master's, its LCCs) and its end mark."""
    for c in consoles:
        if c.block == '-':
            continue
        if c.console == sd.MASTER_LCC:
            n = sum(1 for r in records.values() if sd.shows_on(r, c))
        else:
            n = sum(1 for r in records.values() if sd.gathers_on(r, c, IDX['kEverySubsystem']))
        room = c.rows - 1  # a row of the block holds its end mark
        if n > room:
            err(sd.DB_FILE, '%s console gathers %d variables, its block holds %d and the end mark'
                % (c.console, n, room))


def check_model_lists(records, lists, err):
    """Each variable of a console's Model Names list (data/model_lists.tsv) is a record of the data base that
    the console gathers."""
    byname = {r['name']: r for r in records.values()}
    for n, c, v in lists:
        r = byname.get(v['name'])
        where = '%s:%d' % (sd.MODEL_LISTS_TABLE, n)
        if r is None:
            err(where, '%s lists %s, which the data base does not hold' % (c.console, v['name']))
        elif not sd.gathers_on(r, c, IDX['kEverySubsystem']):
            err(where, '%s lists %s, which it does not gather' % (c.console, v['name']))


def check_names_file(root, records, err):
    rel = sd.NAMES_FILE
    text = read_text(root, rel, err)
    if text is None:
        return
    if not text.endswith('\n'):
        err(rel, 'last line has no line end, so Noxel drops it')
    got = readers.names_lines(text)
    lines = text.split('\n')
    for n, _ in got:
        if len(lines[n - 1]) > sd.FILES['kNames'].line:
            err('%s:%d' % (rel, n), 'line longer than %d characters, the most Noxel reads of a line'
                % sd.FILES['kNames'].line)
    for n, f in got:
        if len(f) != 4 or len(f[1]) != 1 or len(f[2]) != 1 or len(f[3]) > sd.MODEL_NAME_MAX:
            err('%s:%d' % (rel, n), 'expected index, one-character subsystem, one-character view and a name')
    names = [f[3] for _, f in got if len(f) == 4]
    want = [records[v]['name'] for v in sorted(records)]
    if names != want:
        missing = sorted(set(want) - set(names))
        err(rel, 'registers %d names, the data base holds %d%s' % (len(names), len(want),
                                                                    ' (missing %s)' % ', '.join(quote(m) for m in missing[:5]) if missing else ''))


def check_server(root, err):
    text = read_text(root, sd.SERVER_FILE, err)
    if text is not None:
        tok = text.split()
        if len(tok) != 1 or not HOST.match(tok[0]):
            err(sd.SERVER_FILE, 'must hold one host token of letters, digits, ".", "-" or "_" (at most 63)')


# ---- hints ---------------------------------------------------------------------------------------

def check_hints(root, records, hint_frames, err):
    rel, facts = sd.HINT_TABLE, sd.FILES['kHintTable']
    text = read_text(root, rel, err)
    byname = {r['name']: v for v, r in records.items()}
    if text is not None:
        lines = text.split('\n')
        if lines and lines[-1] == '':
            lines.pop()
        seen = set()
        for n, line in enumerate(lines, 1):
            where = '%s:%d' % (rel, n)
            if len(line) > facts.line:
                err(where, 'line longer than %d characters' % facts.line)
            if n == 1:
                continue
            f = line.split()
            if len(f) != 2 + 3 * sd.HINT_STEPS:
                err(where, '%d fields, expected a name, a number and %d triples' % (len(f), sd.HINT_STEPS))
                continue
            if len(f[0]) > facts.field or f[0] not in byname:
                err(where, 'trigger %s is not a model variable name' % quote(f[0]))
                continue
            v = byname[f[0]]
            seen.add(v)
            if not any(v in t for t in HINT_TRIGGERS):
                err(where, '%s (value index %d) is not one of the hint triggers %s' % (f[0], v, sorted(
                    i for t in HINT_TRIGGERS for i in t)))
            for k in range(sd.HINT_STEPS):
                d, s, e = f[2 + 3 * k:5 + 3 * k]
                if number(d) is None or not INT.match(s) or not INT.match(e):
                    err(where, 'step %d is not a delay and two frame numbers' % k)
                    continue
                if float(d) > 1.0 and not 0 <= int(s) < int(e) < hint_frames:
                    err(where, 'step %d plays frames %s-%s, outside the %d frames of the hint video'
                        % (k, s, e, hint_frames))
        for v in sorted(i for t in HINT_TRIGGERS for i in t):
            if v not in seen:
                err(rel, 'no hint steps for trigger value index %d' % v)
    text = read_text(root, sd.HINT_STATEMENTS, err)
    if text is not None:
        lines = text.split('\n')[:-1]
        if len(lines) > sd.STATEMENTS:
            err(sd.HINT_STATEMENTS, '%d statements, at most %d are read' % (len(lines), sd.STATEMENTS))
        for n, line in enumerate(lines, 1):
            if len(line) > sd.FILES['kHintStatements'].line:
                err('%s:%d' % (sd.HINT_STATEMENTS, n),
                    'statement longer than %d characters' % sd.FILES['kHintStatements'].line)


# ---- labelling files -----------------------------------------------------------------------------

def label_line():
    """A label line of a keyword of data/label_styles.tsv, a text, x and y, each followed by a blank."""
    return re.compile(r'^(%s) ("[^"#]*"|[^ "#]+) (\S+) (\S+) ( *#.*)?$' % '|'.join(map(re.escape, sd.LABEL_KEYWORDS)))


OUTLINE_LINE = re.compile(r'^[PVE] (\S+) (\S+) (\S+) #.*$')


def check_labels(root, rel, outline_allowed, err):
    facts, label_re = sd.FILE_AT[rel], label_line()
    text = read_text(root, rel, err)
    if text is None:
        return
    if not text.endswith('\n'):
        err(rel, 'last line has no line end')
    intended, points = [], 0
    for n, line in enumerate(text.split('\n')[:-1], 1):
        where = '%s:%d' % (rel, n)
        if len(line) > facts.line:
            err(where, 'line longer than %d characters' % facts.line)
        if line == '' or line.startswith('#'):
            continue
        if line.startswith(' '):
            err(where, 'line begins with a blank')
            continue
        if line[0] in 'PVE':
            points += 1
            m = OUTLINE_LINE.match(line)
            if not m:
                err(where, 'outline line must be a letter, x, y and z each followed by a blank, then a # comment'
                    ' (the label reader draws an outline line that has no comment)')
            elif not all(readers.NUMBER.match(t) for t in m.groups()):
                err(where, 'outline numbers must be plain decimals (an E in a number closes the line)')
            if not outline_allowed:
                err(where, 'this console draws no outline')
            continue
        m = label_re.match(line + ' ' if not line.endswith(' ') and '#' not in line else line)
        if not m or not line.rstrip().endswith(' ') and '#' not in line and not line.endswith(' '):
            err(where, 'label line must be a keyword, a text, x and y, each followed by a blank')
            continue
        txt = m.group(2).strip('"')
        if len(txt) > facts.field:
            err(where, 'label text longer than %d characters' % facts.field)
        if not readers.NUMBER.match(m.group(3)) or not readers.NUMBER.match(m.group(4)):
            err(where, 'label position is not two plain decimals')
            continue
        intended.append((n, m.group(1), txt, float(m.group(3)), float(m.group(4))))
    drawn = readers.label_reader(text)
    if drawn != intended:
        for d in drawn:
            if d not in intended:
                err('%s:%d' % (rel, d[0]), 'the label reader draws \'%s\' at (%g, %g), which the file does not mean'
                    % (quote(d[2]), d[3], d[4]))
        for i in intended:
            if i not in drawn:
                err('%s:%d' % (rel, i[0]), 'the label reader does not draw \'%s\' as written' % quote(i[2]))
    if outline_allowed:
        pts, segs = readers.outline_reader(text)
        if len(pts) > sd.OUTLINE_POINTS or len(segs) > sd.OUTLINE_SEGMENTS:
            err(rel, '%d outline points in %d segments, at most %d and %d'
                % (len(pts), len(segs), sd.OUTLINE_POINTS, sd.OUTLINE_SEGMENTS))
        if sum(segs) != len(pts) or any(s != 2 for s in segs):
            err(rel, 'outline lines do not pair up into separate lines (P then V)')


# ---- placements on the consoles -------------------------------------------------------------------

def check_placement(records, consoles, err):
    """Each record's label lies on the pane of each console that shows it, and its box and click point on the
    INTEGRATION console where that gives it one."""
    for v, r in sorted(records.items()):
        where = '%s:%d' % (sd.DB_FILE, r['line'])
        f = {k: number(r[k]) for k in ('label_x', 'label_y', 'alt_label_x', 'alt_label_y', 'master_x', 'master_y',
                                     'master_w', 'master_h', 'master_click_x', 'master_click_y')}
        if None in f.values():
            continue
        for pane, (kx, ky) in dict.fromkeys((c.pane, sd.label_point(c)) for c in consoles
                                            if c.pane != '-' and sd.shows_on(r, c)):
            (x0, x1), (y0, y1), x, y = *PANES[pane], f[kx], f[ky]
            if x > -99 and not (x0 <= x <= x1 and y0 <= y <= y1):
                err(where, '%s label lies outside the %s pane' % (r['name'], pane) if kx == 'alt_label_x' else
                    '%s label at (%g, %g) lies outside the %s pane' % (r['name'], x, y, pane))
        if sd.on_master(r, consoles):
            x, y, w, h = f['master_x'], f['master_y'], f['master_w'], f['master_h']
            if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > IDX['kConsoleWidth'] or y + h > IDX['kConsoleHeight']:
                err(where, '%s has no place on the Master console' % r['name'])
            elif not (x <= f['master_click_x'] <= x + w and y <= f['master_click_y'] <= y + h):
                err(where, '%s Master click point lies outside its box' % r['name'])
