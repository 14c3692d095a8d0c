"""The one table of model variables and the texts, and every text file derived from them.

The generator writes these files and the validator reads them back with the trainer's own reading
rules, so both import this module for the table and for the fixed names and limits of the files.
"""

import collections
import os
import re

# the tables of the model and the rules it is held to, in the source tree
DATA_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data'))
MALFUNCTIONS_TABLE, CONSOLES_TABLE, UNPOWERED_TABLE = 'malfunctions.tsv', 'consoles.tsv', 'unpowered.tsv'
INDEXES_TABLE, COMMANDS_TABLE, BLOCKS_TABLE = 'indexes.tsv', 'commands.tsv', 'blocks.tsv'
READERS_TABLE, FILES_TABLE, COUNTS_TABLE = 'readers.tsv', 'files.tsv', 'counts.tsv'
LABEL_STYLES_TABLE, MODEL_LISTS_TABLE, VARIABLES_TABLE = 'label_styles.tsv', 'model_lists.tsv', 'variables.tsv'

NUM_INDEXES = 419
MODEL_NAME = 'SKYRANE'
DB_FIELDS = 26

# the emulated model host's model, in the working directory
MODEL_DEF = 'SkyraneModel.def'

# the validator's own rules for good data, which no program holds: the console keeps more of a unit and a
# name (its record's unit and name, cut at the data base reader's field of readers.tsv)
UNIT_MAX = 10
NAME_MAX = 30
# the longest number an APPLY command of the sample is checked to fit with (the console sends any number)
APPLY_VALUE_MAX = 8
# for the files the validator reads in pieces or through another program, the most it reads
OTHER_BYTES_MAX = 64 << 20

# caption offsets: a caption stands left of its value on the pane
SCENE_CAPTION_DX = 4.2       # scene units (engine and life-support panes)
TANK_CAPTION_DX = 92         # pixels (tank video pane)

COLUMNS = ['index', 'name', 'subsystem', 'alt_view', 'master_x', 'master_y', 'master_w', 'master_h',
           'master_click_x', 'master_click_y', 'unit', 'label_x', 'label_y', 'hit_x', 'hit_y', 'format',
           'alt_label_x', 'alt_label_y', 'alt_hit_x', 'alt_hit_y', 'alt_format', 'fail_low', 'low', 'high',
           'fail_high', 'spoken', 'continuous', 'initial', 'motion', 'caption']
DB_COLUMNS = ['index', 'subsystem', 'alt_view', 'name'] + COLUMNS[4:26]
# motions moved by other variables, their gates
GATED = ('timer', 'tank')


class TableError(Exception):
    pass


def _rows(path):
    with open(path, encoding='ascii') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line and not line.startswith('#'):
                yield n, line


def load_variables(path):
    """The variable table as a list of dicts (text values, as written in the table), in index order."""
    out = []
    for n, line in _rows(path):
        cells = line.split('\t')
        if len(cells) != len(COLUMNS):
            raise TableError('%s:%d: %d columns, expected %d' % (path, n, len(cells), len(COLUMNS)))
        row = dict(zip(COLUMNS, cells))
        row['line'] = n
        out.append(row)
    out.sort(key=lambda r: int(r['index']))
    return out


def _load(path, what, *kinds, lines=False):
    """The rows as tuples of `kinds`; with `lines`, each led by its line number."""
    out = []
    for n, line in _rows(path):
        cells = line.split('\t')
        if len(cells) != len(kinds):
            raise TableError('%s:%d: expected %s' % (path, n, what))
        try:
            out.append(((n,) if lines else ()) + tuple(k(c) for k, c in zip(kinds, cells)))
        except ValueError as e:
            raise TableError('%s:%d: %s' % (path, n, e))
    return out


def load_hint_steps(path):
    """[(trigger, delay, first frame, last frame)] in table order."""
    return _load(path, 'trigger, delay, first and last frame', str, float, int, int)


def load_passages(path):
    """[(first frame, last frame, tone Hz, caption)] of the hint video."""
    return _load(path, 'first, last, tone and caption', int, int, float, str)


def load_malfunctions(path):
    """{malfunction: [(variable, side, seen)]} in table order: side 1 up, -1 down; seen 'fail', 'warning' or
    'storm'."""
    out = {}
    for n, m, var, direction, seen in _load(path, 'malfunction, variable, direction and how it is seen',
                                            str, str, str, str, lines=True):
        if direction not in ('up', 'down') or seen not in ('fail', 'warning', 'storm'):
            raise TableError('%s:%d: direction up or down, seen fail, warning or storm' % (path, n))
        out.setdefault(m, []).append((var, 1 if direction == 'up' else -1, seen))
    return out


# a console of data/consoles.tsv: its name, its number in the trainer, whether it colours measurements by
# their limits, the record's column it tests, "is" or "holds", the value, the pane its labels lie on
# (common.PANES; - for none), the block of blocks.tsv that gives its command names' block rows (- none) and
# those rows (0: no block)
ConsoleRow = collections.namedtuple('ConsoleRow', 'console number colours column test value pane block rows')
# the engine consoles, by their names in the table: each has its tab on the INTEGRATION console, which
# shows their records that have a box there, and the tank's view names their engine in its captions
ENGINE_CONSOLES = ('TORQ 1', 'TORQ 2', 'TORQ 3')
# the console whose records the INTEGRATION console's LCC tab shows
MASTER_LCC = 'Master LCC'


def load_blocks(path):
    """{C++ name: rows} of the consoles' blocks of command names, in table order: a block holds at least its end
    mark's row and at most a row a value index."""
    out = {}
    for n, name, rows, _ in _load(path, 'name, rows and whose block it is', str, int, str, lines=True):
        _constant(path, n, name, out)
        if not 1 <= rows <= NUM_INDEXES:
            raise TableError('%s:%d: %s has %d rows, a block holds 1 to %d (its end mark\'s row, a row a value '
                             'index)' % (path, n, name, rows, NUM_INDEXES))
        out[name] = rows
    return out


def load_console_rows(data_dir):
    """[ConsoleRow] of the consoles' table of the data folder, in table order; its block rows name blocks of
    the blocks' table."""
    path = os.path.join(data_dir, CONSOLES_TABLE)
    blocks = load_blocks(os.path.join(data_dir, BLOCKS_TABLE))
    out, numbers = [], set()
    for n, console, number, colours, column, test, value, pane, block in _load(
            path, 'console, number, colours, column, test, value, pane and block rows', str, int, str, str, str,
            str, str, str, lines=True):
        if colours not in ('yes', 'no') or column not in DB_COLUMNS or test not in ('is', 'holds'):
            raise TableError('%s:%d: colours yes or no, a column of the data base, then is or holds' % (path, n))
        if number in numbers:
            raise TableError('%s:%d: console number %d is named a second time' % (path, n, number))
        if block != '-' and block not in blocks:
            raise TableError('%s:%d: %s: block rows "%s" is no block of %s, nor -' % (path, n, console, block,
                                                                                    BLOCKS_TABLE))
        numbers.add(number)
        out.append(ConsoleRow(console, number, colours == 'yes', column, test, value, pane, block,
                              blocks.get(block, 0)))
    return out


def shows_on(record, console):
    """Whether the record (a dict of the data base's columns, as text) shows on the console (a ConsoleRow):
    the rule of orven/rules/Consoles.h."""
    cell = record[console.column]
    return cell == console.value if console.test == 'is' else console.value in cell


def shows_alternate_view(console):
    """Whether the console places its records at their alternate view's points."""
    return console.column == 'alt_view'


def gathers_on(record, console, every_subsystem):
    """Whether the console gathers the record: what it shows and the records of every console."""
    return shows_on(record, console) or record['subsystem'] == str(every_subsystem)


def consoles_named(consoles, names):
    """The rows of `consoles` named in `names`, in the order of `names`."""
    by_name = {c.console: c for c in consoles}
    missing = [n for n in names if n not in by_name]
    if missing:
        raise TableError('%s names no console %s' % (CONSOLES_TABLE, ', '.join(missing)))
    return [by_name[n] for n in names]


def label_point(console):
    """The record's columns of the label point where the console places it."""
    return ('alt_label_x', 'alt_label_y') if shows_alternate_view(console) else ('label_x', 'label_y')


def engine_console(record, consoles):
    """The engine console of `consoles` that shows the record, or None."""
    return next((c for c in consoles_named(consoles, ENGINE_CONSOLES) if shows_on(record, c)), None)


def on_master(record, consoles):
    """Whether the INTEGRATION console gives the record a box: on its LCC tab or an engine's tab."""
    lcc, = consoles_named(consoles, (MASTER_LCC,))
    return shows_on(record, lcc) or engine_console(record, consoles) is not None


def load_consoles(data_dir):
    """{console: whether it shows a record (a dict of the data base's columns)} of the consoles that colour
    measurements by their limits, in table order."""
    return {c.console: (lambda r, c=c: shows_on(r, c)) for c in load_console_rows(data_dir) if c.colours}


def load_unpowered(path):
    """The name endings of an engine's readings that do not follow its power level."""
    return tuple(suffix for suffix, _ in _load(path, 'name ending and where the reading comes from', str, str))


def _constant(path, n, name, seen):
    """Refuses a row whose name is no C++ constant name or one named before."""
    if not re.fullmatch(r'k[A-Z][A-Za-z0-9]*', name):
        raise TableError('%s:%d: "%s" is no constant name (k, a capital, letters and digits)' % (path, n, name))
    if name in seen:
        raise TableError('%s:%d: %s is named a second time' % (path, n, name))


def load_indexes(path):
    """{C++ name: number} of the consoles' fixed value indexes and numbers, in table order."""
    out = {}
    for n, name, value, _ in _load(path, 'name, number and what the consoles do with it', str, int, str,
                                   lines=True):
        _constant(path, n, name, out)
        out[name] = value
    return out


ReaderCaps = collections.namedtuple('ReaderCaps', 'bytes line field reader what')
FileFacts = collections.namedtuple('FileFacts', 'path bytes line field reader what caps')


def load_readers(path):
    """{C++ name: ReaderCaps} of the readers of the files, in table order; field None where the table says -
    (no field)."""
    out = {}
    for n, name, size, line, field, reader, what in _load(
            path, 'name, bytes, line, field (or -), reader and what its caps count', str, int, int,
            lambda c: None if c == '-' else int(c), str, str, lines=True):
        _constant(path, n, name, out)
        if size < 1 or line < 1 or (field is not None and field < 1):
            raise TableError('%s:%d: bytes, line and field must be at least 1' % (path, n))
        out[name] = ReaderCaps(size, line, field, reader, what)
    return out


def load_files(data_dir):
    """({C++ name: ReaderCaps}, {C++ name: FileFacts}) of the readers and of the files the programs read, in
    table order; a file's facts hold its reader's caps and name (caps)."""
    readers = load_readers(os.path.join(data_dir, READERS_TABLE))
    path = os.path.join(data_dir, FILES_TABLE)
    out, paths = {}, {}
    for n, name, rel, reader, what in _load(path, 'name, path, reader and what it is', str, str, str, str,
                                            lines=True):
        _constant(path, n, name, out)
        if name in readers:
            raise TableError('%s:%d: %s is the name of a reader of %s' % (path, n, name, READERS_TABLE))
        if not re.fullmatch(r'[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)*', rel) or '..' in rel.split('/'):
            raise TableError('%s:%d: "%s" is no path inside the working directory' % (path, n, rel))
        if rel in paths:
            raise TableError('%s:%d: %s is the path of %s too' % (path, n, rel, paths[rel]))
        paths[rel] = name
        if reader == '-':
            out[name] = FileFacts(rel, None, None, None, None, what, None)
            continue
        if reader not in readers:
            raise TableError('%s:%d: %s is no reader of %s' % (path, n, reader, READERS_TABLE))
        caps = readers[reader]
        out[name] = FileFacts(rel, caps.bytes, caps.line, caps.field, caps.reader, what, reader)
    return readers, out


def load_counts(path):
    """{C++ name: number} of the counts the programs' readers and the validator share, in table order."""
    out = {}
    for n, name, value, _ in _load(path, 'name, number and what it counts', str, int, str, lines=True):
        _constant(path, n, name, out)
        if value < 1:
            raise TableError('%s:%d: a count is at least 1' % (path, n))
        out[name] = value
    return out


def load_commands(path, indexes):
    """{C++ name of a value index: variable name the console sends to it}, in table order."""
    out = {}
    for n, name, variable, _ in _load(path, 'value index, variable name and the console that sends it',
                                      str, str, str, lines=True):
        _constant(path, n, name, out)
        if name not in indexes:
            raise TableError('%s:%d: %s is no value index of %s' % (path, n, name, INDEXES_TABLE))
        if not re.fullmatch(r'[A-Z][A-Z0-9_]*', variable):
            raise TableError('%s:%d: "%s" is no variable name (capitals, digits and _)' % (path, n, variable))
        out[name] = variable
    return out


def load_statements(path):
    with open(path, encoding='ascii') as f:
        return [line.rstrip('\n') for line in f]


LabelStyle = collections.namedtuple('LabelStyle', 'font size red green blue')
# the characters of a label keyword the console keeps (made kLabelKeywordMax of LabelStyles.h)
LABEL_KEYWORD_MAX = 4


def load_label_styles(path):
    """{keyword: LabelStyle} of the labelling files' keywords, in table order: a keyword is letters and
    digits, and begins with none of an outline line's letters (P, V, E)."""
    out = {}
    for n, key, font, size, red, green, blue, _ in _load(
            path, 'keyword, font, size, red, green, blue and what it draws', str, int, int, float, float, float,
            str, lines=True):
        if not re.fullmatch(r'[A-Za-z0-9]{1,%d}' % LABEL_KEYWORD_MAX, key) or key[0] in 'PVE':
            raise TableError('%s:%d: "%s" is no label keyword (1 to %d letters and digits, not led by P, V or E, '
                             'the outline\'s letters)' % (path, n, key, LABEL_KEYWORD_MAX))
        if key in out:
            raise TableError('%s:%d: %s is named a second time' % (path, n, key))
        out[key] = LabelStyle(font, size, red, green, blue)
    return out


def load_model_lists(data_dir):
    """[(line, console row, variable row)] of the variables each console's Model Names list shows, in table
    order: each a variable of variables.tsv that its console gathers, once a console."""
    path = os.path.join(data_dir, MODEL_LISTS_TABLE)
    consoles = {c.console: c for c in load_console_rows(data_dir)}
    variables = {v['name']: v for v in load_variables(os.path.join(data_dir, VARIABLES_TABLE))}
    every = load_indexes(os.path.join(data_dir, INDEXES_TABLE)).get('kEverySubsystem')
    out, seen = [], set()
    for n, console, name in _load(path, 'console and variable name', str, str, lines=True):
        if console not in consoles:
            raise TableError('%s:%d: %s is no console of %s' % (path, n, console, CONSOLES_TABLE))
        if name not in variables:
            raise TableError('%s:%d: %s is no variable of %s' % (path, n, name, VARIABLES_TABLE))
        if (console, name) in seen:
            raise TableError('%s:%d: %s lists %s a second time' % (path, n, console, name))
        if not gathers_on(variables[name], consoles[console], every):
            raise TableError('%s:%d: %s lists %s, which it does not gather' % (path, n, console, name))
        seen.add((console, name))
        out.append((n, consoles[console], variables[name]))
    return out


def use_data(data_dir):
    """Reads the readers', files', counts' and label keywords' tables from the data folder: the facts of the
    module below follow them (by default the source tree's)."""
    global FILES, FILE_AT, NAMES_FILE, DB_FILE, HINT_TABLE, HINT_STATEMENTS, TORQ_LABELS, TANK_LABELS
    global ECLSS_LABELS, SERVER_FILE, HINT_VIDEO, WEATHER_VIDEO, TANK_VIDEO, COCKPIT, COUNTS, HINT_STEPS
    global STATEMENTS, OUTLINE_POINTS, OUTLINE_SEGMENTS, MODEL_NAME_MAX, COMMAND_MAX, LABEL_KEYWORDS
    files = load_files(data_dir)[1]
    counts = load_counts(os.path.join(data_dir, COUNTS_TABLE))
    try:
        paths = [files[k].path for k in ('kNames', 'kDataBase', 'kHintTable', 'kHintStatements', 'kTorqLabels',
                                         'kTankLabels', 'kEclssLabels', 'kServerAddress', 'kHintVideo',
                                         'kWeatherVideo', 'kTankVideo', 'kCockpitBitmap')]
        numbers = [counts[k] for k in ('kHintSteps', 'kHintStatements', 'kOutlinePoints', 'kOutlineSegments',
                                       'kModelNameMax', 'kCommandTextMax')]
    except KeyError as e:
        raise TableError('%s: %s names no %s' % (data_dir, FILES_TABLE + ' or ' + COUNTS_TABLE, e))
    FILES, FILE_AT, COUNTS = files, {f.path: f for f in files.values()}, counts
    (NAMES_FILE, DB_FILE, HINT_TABLE, HINT_STATEMENTS, TORQ_LABELS, TANK_LABELS, ECLSS_LABELS, SERVER_FILE,
     HINT_VIDEO, WEATHER_VIDEO, TANK_VIDEO, COCKPIT) = paths
    HINT_STEPS, STATEMENTS, OUTLINE_POINTS, OUTLINE_SEGMENTS, MODEL_NAME_MAX, COMMAND_MAX = numbers
    LABEL_KEYWORDS = tuple(load_label_styles(os.path.join(data_dir, LABEL_STYLES_TABLE)))


try:
    use_data(DATA_DIR)
except (TableError, OSError, UnicodeDecodeError):
    pass  # a program reads its folder's tables itself (use_data), and names the one it cannot read


class Sources:
    """Everything the generator reads from the data folder."""

    def __init__(self, data_dir):
        use_data(data_dir)
        self.dir = data_dir
        self.variables = load_variables(os.path.join(data_dir, 'variables.tsv'))
        self.hint_steps = load_hint_steps(os.path.join(data_dir, 'hint_table.tsv'))
        self.passages = load_passages(os.path.join(data_dir, 'hint_passages.tsv'))
        self.statements = load_statements(os.path.join(data_dir, 'hint_statements.txt'))
        self.consoles = load_console_rows(data_dir)


# ---- the text files ------------------------------------------------------------------------------

def database_text(variables):
    lines = ['# Model variables of the consoles: one variable a line, 26 fields separated by one blank.',
             '# ' + ' '.join(DB_COLUMNS)]
    for v in variables:
        lines.append(' '.join(v[c] for c in DB_COLUMNS))
    return '\n'.join(lines) + '\n'


def names_text(variables):
    lines = ['# Names Noxel registers: index, subsystem, alternate view, model variable name.']
    for v in variables:
        lines.append('%03d %s %s %s' % (int(v['index']), v['subsystem'], v['alt_view'], v['name']))
    return '\n'.join(lines) + '\n'


def model_text(variables):
    lines = ['# Model of the emulated model host: one variable a line, from the same table as the consoles.',
             'model %s' % MODEL_NAME, 'indexes %d' % NUM_INDEXES]
    for v in variables:
        lines.append('var %s %s %s %s %s' % (v['index'], v['name'], v['continuous'], v['initial'], v['motion']))
    return '\n'.join(lines) + '\n'


def hint_table_text(steps):
    by = {}
    for trig, delay, first, last in steps:
        by.setdefault(trig, []).append((delay, first, last))
    lines = ['NAME STEPS ' + ' '.join('D%d S%d E%d' % (k, k, k) for k in range(HINT_STEPS))]
    for trig, st in by.items():
        triples = st + [(0.0, 0, 0)] * (HINT_STEPS - len(st))
        lines.append('%s %d %s' % (trig, len(st), ' '.join('%g %d %d' % t for t in triples)))
    return '\n'.join(lines) + '\n'


def statements_text(statements):
    return '\n'.join(statements) + '\n'


def _f(x):
    return ('%.2f' % x).rstrip('0').rstrip('.') if x != int(x) else '%d' % x


def _label(key, text, x, y):
    return '%s "%s" %s %s \n' % (key, text, _f(x), _f(y))


def _segment(x0, y0, x1, y1, note):
    return 'P %.2f %.2f 0 # %s\nV %.2f %.2f 0 #\n' % (x0, y0, note, x1, y1)


def _frame(x0, y0, x1, y1, note):
    return (_segment(x0, y1, x1, y1, note) + _segment(x1, y1, x1, y0, note) +
            _segment(x1, y0, x0, y0, note) + _segment(x0, y0, x0, y1, note))


def _captions(variables, consoles, pane):
    """Caption labels of the values the consoles place on a pane, deduplicated by position; on a pane of the
    alternate view a caption names the engine of an engine console's value (T1)."""
    seen, out = set(), []
    on_pane = [c for c in consoles if c.pane == pane]
    for v in variables:
        console = next((c for c in on_pane if shows_on(v, c)), None)
        if v['caption'] == '-' or console is None:
            continue
        text = v['caption']
        kx, ky = label_point(console)
        x, y = float(v[kx]), float(v[ky])
        if shows_alternate_view(console):
            dx, engine = TANK_CAPTION_DX, engine_console(v, consoles)
            if engine:
                text = 'T%d %s' % (engine.number, v['caption'])
        else:
            dx = SCENE_CAPTION_DX
        if x <= -99 or (x, y) in seen:
            continue
        seen.add((x, y))
        out.append(_label('L', text, x - dx, y))
    return out


def torq_labels_text(variables, consoles):
    head = ['# Engine consoles: captions and outline over the engine view (scene units of the pane).\n',
            '# Label: keyword, text, x, y; outline: P opens and V closes a line at x, y, z.\n',
            '# Every field ends with a blank; outline lines end in a comment.\n']
    titles = [_label('T13', t, -10.9 + 7.45 * c, 8.0) for c, t in
              enumerate(('POWERHEAD', 'VALVES AND FLOWS', 'INLETS AND CONTROL'))]
    outline = []
    for c in range(3):
        x0 = -11.05 + 7.45 * c
        outline.append(_frame(x0, -8.6, x0 + 7.35, 8.6, 'column %d' % (c + 1)))
        outline.append(_segment(x0, 7.65, x0 + 7.35, 7.65, 'title rule'))
    return ''.join(head + titles + _captions(variables, consoles, 'TORQ') + outline)


def tank_labels_text(variables, consoles):
    head = ['# External Tank console: captions and outline over the tank video (pixels of the pane, y up).\n',
            '# Label: keyword, text, x, y; outline: P opens and V closes a line at x, y, z.\n',
            '# Every field ends with a blank; outline lines end in a comment.\n']
    titles = [_label('T15', 'EXTERNAL TANK', 250, 385),
              _label('U', 'LO2 TANK', 80, 300), _label('U', 'INTERTANK', 80, 222), _label('U', 'LH2 TANK', 80, 130)]
    outline = [_frame(245, 52, 557, 398, 'value panel'), _segment(402, 52, 402, 383, 'column rule'),
               _segment(245, 383, 557, 383, 'title rule')]
    return ''.join(head + titles + _captions(variables, consoles, 'External Tank') + outline)


def eclss_labels_text(variables, consoles):
    head = ['# ECLSS console: captions over the life-support view (scene units of the pane, before its shift).\n',
            '# Label: keyword, text, x, y; every field ends with a blank.\n']
    titles = [_label('T13', t, -10.9 + 7.45 * c, 14.2) for c, t in
              enumerate(('CABIN AND AVIONICS', 'COOLANT LOOPS', 'SUPPLIES AND FANS'))]
    return ''.join(head + titles + _captions(variables, consoles, 'ECLSS'))


def text_files(src, host):
    """{relative path: text} of every text file of the working directory."""
    v = src.variables
    return {
        SERVER_FILE: host + '\n',
        NAMES_FILE: names_text(v),
        MODEL_DEF: model_text(v),
        DB_FILE: database_text(v),
        HINT_TABLE: hint_table_text(src.hint_steps),
        HINT_STATEMENTS: statements_text(src.statements),
        TORQ_LABELS: torq_labels_text(v, src.consoles),
        TANK_LABELS: tank_labels_text(v, src.consoles),
        ECLSS_LABELS: eclss_labels_text(v, src.consoles),
    }
