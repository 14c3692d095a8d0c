"""What the validator's checks share: the report of breaches, how file text is quoted in a line, and the
console's fixed value indexes and pane sizes that more than one check reads."""

import os

import sampledata as sd

# the consoles' fixed value indexes and numbers, by the consoles' own names (data/indexes.tsv)
IDX = {}
# the consoles' fixed variables: index -> name the console sends commands to (data/commands.tsv)
FIXED = {}
# each console's pair of hint triggers
HINT_TRIGGERS = []
HINT_SWITCHES = []
# tanks: level -> (mass, drain valve, fill valve)
TANKS = {}


def use_data(data_dir):
    """Reads every table the checks share from the data folder (the source tree's by default): the indexes
    and commands here, the rest in sampledata (sampledata.use_data). The names above keep their objects, so
    a module that imported them sees the folder's."""
    sd.use_data(data_dir)
    idx = sd.load_indexes(os.path.join(data_dir, sd.INDEXES_TABLE))
    fixed = sd.load_commands(os.path.join(data_dir, sd.COMMANDS_TABLE), idx)
    try:
        triggers = [(idx['kTorq1HintFirst'], idx['kTorq1HintSecond']),
                    (idx['kTorq2HintFirst'], idx['kTorq2HintSecond']),
                    (idx['kWeatherHintFirst'], idx['kWeatherHintSecond'])]
        switches = [idx['kTorq1HintSwitch'], idx['kTorq2HintSwitch']]
        tanks = {idx['kLh2Level']: (idx['kTankMassIndex'], idx['kLh2FillDrain'], idx['kLh2Replenish']),
                 idx['kLo2Level']: (idx['kLo2Mass'], idx['kLo2FillDrain'], idx['kLo2Replenish'])}
        idx['kConsoleWidth'], idx['kConsoleHeight'], idx['kEverySubsystem']
    except KeyError as e:
        raise sd.TableError('%s names no %s' % (os.path.join(data_dir, sd.INDEXES_TABLE), e))
    IDX.clear()
    IDX.update(idx)
    FIXED.clear()
    FIXED.update({idx[k]: name for k, name in fixed.items()})
    HINT_TRIGGERS[:] = triggers
    HINT_SWITCHES[:] = switches
    TANKS.clear()
    TANKS.update(tanks)


try:
    use_data(sd.DATA_DIR)
except (sd.TableError, OSError, UnicodeDecodeError):
    pass  # the validator reads its folder's tables itself (use_data), and names the one it cannot read

# visible label area of each pane (scene units or pixels) and its model types
PANES = {'TORQ': ((-11.1, 11.1), (-8.72, 8.72)), 'ECLSS': ((-11.1, 11.1), (-2.72, 14.72)),
         'External Tank': ((0, 560), (0, 400))}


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
