"""The trainer's reading rules for its text files, as the validator applies them.

Each reader takes the file's text and returns what the program would make of it, without judging;
the validator compares that with what the file was meant to say.
"""

import re

import sampledata as sd

NUMBER = re.compile(r'^[+-]?(\d+\.?\d*|\.\d+)$')


def database_lines(text):
    """Data lines of the console's data base file as the console reads them.

    Returns [(physical line number, [fields])]: fields are split at blanks (runs count once), a '#'
    drops the field in progress and the rest of the line, and only a line end that directly follows a
    field ends a data line; the separator state carries over from line to line.
    """
    out, fields, field, sep = [], [], '', False
    start = 1
    for n, line in enumerate(text.split('\n')[:-1] if text.endswith('\n') else text.split('\n'), 1):
        if not fields and not field:
            start = n
        cut = False
        for ch in line:
            if ch == '#':
                field = ''
                cut = True
                break
            if ch == ' ':
                if sep:
                    continue
                fields.append(field)
                field = ''
                sep = True
            else:
                field += ch
                sep = False
        if cut:
            continue
        if sep:
            continue          # a line end after a blank does not end the data line
        fields.append(field)
        field = ''
        out.append((start, fields))
        fields = []
    return out


def names_lines(text):
    """Names Noxel registers from its names file: [(line number, fields)] of the counted lines."""
    out = []
    lines = text.split('\n')
    complete = lines[:-1]          # a last line without a line end is not used
    for n, line in enumerate(complete, 1):
        if line.startswith('#'):
            continue
        if line.startswith(' '):
            break
        out.append((n, line.split()))
    return out


def label_reader(text):
    """Labels the pane draws from a labelling file: [(line number, keyword, text, x, y)].

    Follows the label reader: tokens end at a blank, a run of blanks counts once (and the skip state
    carries over line ends), quotes keep blanks and '#' inside a token, '#' draws a label only for a
    keyword of the table (data/label_styles.tsv), a line end draws one whenever a text was stored; x and y
    keep the previous line's values when a line does not store them.
    """
    keys = sd.LABEL_KEYWORDS
    drawn = []
    x = y = 0.0
    skip, quoted = False, False
    for n, line in enumerate(text.split('\n')[:-1], 1):
        key, txt, count, tok = None, None, 0, ''
        for ch in line + '\n':
            if quoted and ch != '\n':
                if ch == '"':
                    quoted = False
                else:
                    tok += ch
                    skip = False
                continue
            if ch == '"':
                quoted, skip = True, False
            elif ch == ' ':
                if skip:
                    continue
                count += 1
                if count == 1:
                    key = tok
                elif count == 2:
                    txt = tok
                elif count == 3:
                    x = _float(tok)
                elif count == 4:
                    y = _float(tok)
                tok, skip = '', True
            elif ch == '#':
                if txt is not None and key in keys:
                    drawn.append((n, key, txt, x, y))
                break
            elif ch == '\n':
                if txt is not None:
                    drawn.append((n, key, txt, x, y))
                break
            else:
                tok += ch
                skip = False
    return drawn


def outline_reader(text):
    """Points and segment lengths the outline reader stores: ([(line, x, y, z)], [segment lengths])."""
    points, segments = [], []
    open_count, is_open = 0, False
    skip = True
    for n, line in enumerate(text.split('\n')[:-1], 1):
        if not line or line[0] not in 'PVE':
            continue
        vals, field, tok = [0.0, 0.0, 0.0], 2, ''   # the letter is field 1
        for ch in line + '\n':
            if ch == ' ':
                if skip:
                    continue
                if field in (2, 3, 4):
                    vals[field - 2] = _float(tok)
                field += 1
                tok = ''
                skip = True
                continue
            if ch in '#\n':
                break
            if ch == 'P' or (ch == 'V' and not is_open):
                open_count += 1
                segments.append(open_count)
                is_open = True
            elif ch in 'VE' and is_open:
                segments[-1] = open_count + 1
                open_count, is_open = 0, False
            elif ch not in 'PVE':
                tok += ch
                skip = False
        points.append((n, vals[0], vals[1], vals[2]))
    return points, segments


def _float(tok):
    m = re.match(r'^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?', tok)
    return float(m.group(0)) if m else 0.0
