"""What the validator's checks share: the report of breaches, how file text is quoted in a line, and the
console's fixed value indexes and pane sizes that more than one check reads."""

# the consoles' fixed variables: index -> name the console sends commands to, or None
FIXED = {119: 'ETVENTCAPRETRACTCMD', 122: 'GOXPRESSRELIEFCMD', 177: 'HOLDCOUNTBIO', 179: 'HOLDWEATHERCMD'}
HINT_TRIGGERS = {1: (191, 192), 2: (202, 203), 5: (370, 371)}
# tanks: level -> (mass, drain valve, fill valve)
TANKS = {106: (104, 88, 234), 107: (105, 87, 233)}

# visible label area of each pane (scene units or pixels) and its model types
PANES = {'TORQ': ((-11.1, 11.1), (-8.72, 8.72)), 'ECLSS': ((-11.1, 11.1), (-2.72, 14.72)),
         'External Tank': ((0, 560), (0, 400))}
MASTER_W, MASTER_H = 835, 670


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
