"""What the validator's checks share: the report of breaches, how file text is quoted in a line, and the
console's fixed value indexes and pane sizes that more than one check reads."""

import os

import sampledata as sd

# the consoles' fixed value indexes and numbers, by the consoles' own names (data/indexes.tsv)
IDX = sd.load_indexes(os.path.join(sd.DATA_DIR, sd.INDEXES_TABLE))
# the consoles' fixed variables: index -> name the console sends commands to (data/commands.tsv)
FIXED = {IDX[k]: name for k, name in sd.load_commands(os.path.join(sd.DATA_DIR, sd.COMMANDS_TABLE), IDX).items()}
# each console's pair of hint triggers
HINT_TRIGGERS = ((IDX['kTorq1HintFirst'], IDX['kTorq1HintSecond']), (IDX['kTorq2HintFirst'], IDX['kTorq2HintSecond']),
                 (IDX['kWeatherHintFirst'], IDX['kWeatherHintSecond']))
HINT_SWITCHES = (IDX['kTorq1HintSwitch'], IDX['kTorq2HintSwitch'])
# tanks: level -> (mass, drain valve, fill valve)
TANKS = {IDX['kLh2Level']: (IDX['kTankMassIndex'], IDX['kLh2FillDrain'], IDX['kLh2Replenish']),
         IDX['kLo2Level']: (IDX['kLo2Mass'], IDX['kLo2FillDrain'], IDX['kLo2Replenish'])}

# visible label area of each pane (scene units or pixels) and its model types
PANES = {'TORQ': ((-11.1, 11.1), (-8.72, 8.72)), 'ECLSS': ((-11.1, 11.1), (-2.72, 14.72)),
         'External Tank': ((0, 560), (0, 400))}
MASTER_W, MASTER_H = IDX['kConsoleWidth'], IDX['kConsoleHeight']


class Report:
    def __init__(self):
        self.errors = []

    def __call__(self, where, msg):
        self.errors.append('%s: %s' % (where, msg))


def number(s):
    try:
        return float(s)
    except ValueError:
        return None


def quote(text, shown=40, blanks=False):
    """A piece of file text short enough for a message, every character printable (with `blanks`, a blank
    too)."""
    low = ' ' if blanks else '!'
    out = ''.join(c if low <= c <= '~' else '\\x%02x' % ord(c) for c in text[:shown])
    return out + ('... (%d characters)' % len(text) if len(text) > shown else '')
