"""The validator's behaviour rules of the model, as data/README.md states them: the host reads the model
definition and computes the series each rule looks at; the rules' tables come from data/."""

import collections
import gc
import itertools
import math
import operator
import os
import re

import sampledata as sd
from common import FIXED, HINT_SWITCHES, HINT_TRIGGERS, IDX, PANES, TANKS, number, quote
from hostclient import HostFault, ModelHost, host_vars, name_key

# read-outs that show a command: index -> (command's index, scale, offset)
SHOWS_COMMAND = {IDX['kWeatherHoldLcc']: (IDX['kWeatherHoldCmd'], 1, 0), IDX['kBioHoldLcc']: (IDX['kBioHoldCmd'], 1, 0),
                 IDX['kExtd']: (IDX['kRetractCmd'], -1, 1), IDX['kRetr']: (IDX['kRetractCmd'], 1, 0)}
# the heart trace's spectrum: its real parts, then as many imaginary parts
HEART_REAL = range(IDX['kRealFirst'], IDX['kImaginaryFirst'])
HEART_IMAG = range(IDX['kImaginaryFirst'], IDX['kImaginaryFirst'] + len(HEART_REAL))
# what a console shows besides its panes' values, the tank's and the LCCs: the weather panel's fields,
# the tank console's arm, cap and vent read-outs, the crew panels of the bio-med console
WEATHER_PANEL = range(IDX['kWeatherTemperature'], IDX['kWeatherCondition'] + 1)
TANK_READOUTS = tuple(IDX[k] for k in ('kArm', 'kGox', 'kExtd', 'kRetr', 'kCap'))
CREW_PANELS = range(IDX['kBioFirst'], IDX['kBioLast'] + 1)
# the weather panel's words for its sky and weather codes (the code cut toward zero; a code without a
# word leaves the word shown before)
SKY, WEATHER = IDX['kWeatherSky'], IDX['kWeatherCondition']
SKY_WORDS, WEATHER_WORDS = {1: 'Scattered Clouds', 2: 'Clear'}, {2: 'Clear', 10: 'Thunderstorms', 11: 'Rain'}
STORMY = ('Thunderstorms', 'Rain')
# the countdown clock and the holds that stop it
COUNTDOWN, HOLDS = IDX['kCountdownIndex'], (IDX['kWeatherHoldCmd'], IDX['kBioHoldCmd'], IDX['kCountdownHold'])
# the GOX vent: its malfunction, its pressure and the relief command a hint calls for
GOX_VENT, GOX_PRESS, GOX_RELIEF = IDX['kGoxMalfunction'], IDX['kGox'], IDX['kReliefCmd']
# a data base record's limits
LIMITS = ('fail_low', 'low', 'high', 'fail_high')
# a malfunction's effect and a command's are watched this many model seconds
MALFUNCTION_REACH, RELIEF_REACH = 150, 90
# which state of a discrete is normal, by its name, as data/README.md says: (name pattern, limits, why)
BOTH_NORMAL, ON_WARNING, ON_FAILS = [-1, -0.5, 1.5, 2], [-1, -0.5, 0.5, 1.5], [-1, -0.5, 0.5, 0.9]
DISCRETE_RULES = [
    (re.compile(r'_(FDV|VENT|REPL)$'), BOTH_NORMAL, 'a valve'),
    (re.compile(r'_ON(_CMD)?$'), BOTH_NORMAL, 'a pump, fan or system switched on'),
    (re.compile(r'^(ETVENTCAPRETRACTCMD|ET_ARM_EXT_CMD|ET_ARM_EXTD|ET_ARM_RETR|GOXPRESSRELIEFCMD)$'),
     BOTH_NORMAL, 'the vent arm or its commands'),
    (re.compile(r'_(IGN_CMD|PURGE_SEQ)$'), BOTH_NORMAL, 'ignition or the purge'),
    (re.compile(r'_SHDN_CMD$|^ET_SEP_CMD$'), ON_WARNING, 'a shutdown or the tank separation command'),
    (re.compile(r'_FLT$|_LEAD_OFF$|^MAL_|HOLD|_TURB_HOT$|_PC_DROOP$|_VIB_HIGH$|_LH2_LEAK$|^WX_LIGHTNING$|'
                r'^WX_HIGH_WIND$'), ON_FAILS, 'a fault, a lead off, a malfunction or a launch hold'),
]


def check_model(root, records, host, seconds, err):
    """The emulated host's model definition: the host reads it, and it holds the data base's names at the same
    indexes. Returns ({index: VarLine}, the host to ask for series), or None when the host refuses the file or
    it is no model of this data base (one line says why). The host alone reads the file."""
    rel = sd.MODEL_DEF
    try:
        engine = ModelHost(host, os.path.join(root, rel), seconds)
    except HostFault as e:
        err('model host %s' % host, str(e))
        return None
    model = None
    try:
        model = _check_verdict(rel, records, engine, err)
    except HostFault as e:
        err('model host %s' % host, str(e))
    finally:
        if model is None:
            engine.close()
    return model


def _check_verdict(rel, records, engine, err):
    """check_model once the host has started: None when the host refuses the file or it is no model of this
    data base (the caller ends the host)."""
    verdict = engine.verdict()
    if len(verdict) == 2:
        line, reason = verdict
        err('%s:%d' % (rel, line) if line else rel, reason)
        return None
    count, model, computed = verdict
    if model is None or count != sd.NUM_INDEXES:
        err(rel, 'needs "model NAME" and "indexes %d"' % sd.NUM_INDEXES)
        return None
    return check_vars(rel, records, engine, computed(), err), engine


def check_vars(rel, records, engine, lines, err):
    """The variables of the host's verdict lines against the data base: {index: VarLine}, their names given to
    the engine."""
    kinds, names = {}, engine.names
    # what is kept of a variable holds no cycle: collections would walk a million of them again and again
    collecting = gc.isenabled()
    gc.disable()
    try:
        for n, w in host_vars(lines):
            kind, index, name = w[3], int(w[1]), w[2]
            if kind != '0' and kind != '1':
                err('%s:%d' % (rel, n), 'kind %s is not 0 or 1' % quote(kind))
            kinds[index] = w
            names[index] = name
            if index in records and records[index]['name'] != name:
                err('%s:%d' % (rel, n), 'index %d is %s in the model but %s in the data base'
                    % (index, name, quote(records[index]['name'])))
    finally:
        if collecting:
            gc.enable()
    for v in records:
        if v not in kinds:
            err(rel, 'value index %d (%s) has no var line' % (v, quote(records[v]['name'])))
    # the host gives each series' bands by the consoles' rule, for the limits of the data base
    engine.limits = {v: [r[k] for k in LIMITS] for v, r in records.items()
                     if v in kinds and all(x is not None and math.isfinite(x) for x in limits_of(r))}
    # the longest name an "APPLY value TO name;" of the longest value fits in a command
    room = sd.COMMAND_MAX - len('APPLY %s TO ;' % ('9' * sd.APPLY_VALUE_MAX))
    for w in kinds.values():
        if w[3] == '1' and len(w[2]) > room:
            err('%s' % rel, 'command "APPLY <%d characters> TO %s;" is longer than %d characters'
                % (sd.APPLY_VALUE_MAX, w[2], sd.COMMAND_MAX))
    return kinds


# ---- model values --------------------------------------------------------------------------------

def colours(run, v):
    """{band: how many of v's values in the series `run` read in it}, as the host gives their bands."""
    return collections.Counter(run.bands.get(v, ()))


def check_fixed_motions(kinds, series, err):
    """Variables whose motion the consoles rely on: clocks, the hint gate and the tank video's mass."""
    def var(v):
        return kinds.get(v, [None] * 6)
    clock, gate, mass, full = IDX['kElapsedIndex'], IDX['kHintGateIndex'], IDX['kTankMassIndex'], IDX['kFullTank']
    if var(clock)[5] != 'clock':
        err(sd.MODEL_DEF, 'value index %d must follow the model clock (elapsed time of hints, weather and clocks)'
            % clock)
    if var(gate)[5] != 'const' or number(var(gate)[4] or '') != 1:
        err(sd.MODEL_DEF, 'value index %d must stay 1, or no hint ever plays' % gate)
    for v in HINT_SWITCHES:
        if number(var(v)[4] or '') in (None, 0) or var(v)[5] != 'const':
            err(sd.MODEL_DEF, 'value index %d must stay non-zero, or its console plays no hints' % v)
    for v in (IDX['kCrew1Pulse'], IDX['kCrew2Pulse']):
        if (number(var(v)[4] or '') or 0) <= 0:
            err(sd.MODEL_DEF, 'value index %d (heart rate) must be positive to give a beat length' % v)
    vals = series.get(mass)
    if vals:
        if min(vals) < 0 or max(vals) > full:
            err(sd.MODEL_DEF, 'value index %d leaves 0-%d, where the External Tank video stops following it'
                % (mass, full))


def check_model_rules(records, kinds, err):
    """The model behaves as the consoles show it: an LCC shows the measurement it watches, a read-out of a
    command shows that command, a command keeps what it was given, a malfunction moves a measurement."""
    by_name = {name_key(w[2]): v for v, w in kinds.items()}
    motion = {v: w.motion for v, w in kinds.items()}

    def limits(v):
        return limits_of(records[v]) if v in records else None
    for v, r in sorted(records.items()):
        if v not in kinds or 'LCC' not in r['name']:
            continue
        m, args, source, upsets, scale = motion[v]
        watched = by_name.get(name_key(source or ''))
        if m != 'follow' or args != [1.0, 0.0] or upsets or scale or watched is None or \
                'LCC' in name_key(source):
            err(sd.MODEL_DEF, '%s must show the measurement it watches: "follow NAME"' % r['name'])
        elif limits(watched) != limits(v) or kinds[watched][3] != kinds[v][3]:
            err(sd.MODEL_DEF, '%s watches %s but has other limits or another kind' % (r['name'], source))
    for v, (cmd, scale, offset) in SHOWS_COMMAND.items():
        want = (kinds.get(cmd) or [None] * 3)[2]
        if v in motion and (motion[v][:2] != ('follow', [float(scale), float(offset)]) or
                            name_key(motion[v][2]) != name_key(want or '')):
            err(sd.MODEL_DEF, 'value index %d must follow its command %s (%s %s)' % (v, want, scale, offset))
    for v in FIXED:
        if v in motion and (motion[v][0] != 'const' or motion[v][3]):
            err(sd.MODEL_DEF, 'value index %d is a command: it changes only when commanded' % v)
    triggers = {v for t in HINT_TRIGGERS for v in t}
    for v, w in kinds.items():
        if w[3] == '0' and motion[v][0] == 'toggle' and v not in triggers:
            err(sd.MODEL_DEF, '%s toggles by itself, but is no malfunction a hint announces' % w[2])
    for t in sorted(triggers):
        name = (kinds.get(t) or [None] * 3)[2]
        moved = [v for v, m in motion.items() for u in m[3] if name and name_key(u[0]) == name_key(name) and
                 limits(v) and None not in limits(v) and not limits(v)[1] < u[2] < limits(v)[2]]
        if name and not moved:
            err(sd.MODEL_DEF, 'malfunction %s moves no measurement out of its normal band' % name)


def limits_of(r):
    return [number(r[k]) for k in LIMITS]


class Tables:
    """The rules' tables under data/: what each malfunction moves (data/malfunctions.tsv), the consoles,
    the records each shows and the pane it places them on (data/consoles.tsv, data/blocks.tsv), an engine's
    readings that do not follow its power level (data/unpowered.tsv) and the variables each console's Model
    Names list shows (data/model_lists.tsv). TableError when one cannot be read."""

    def __init__(self, data_dir=sd.DATA_DIR):
        try:
            self.effects = sd.load_malfunctions(os.path.join(data_dir, sd.MALFUNCTIONS_TABLE))
            self.consoles = sd.load_console_rows(data_dir)
            self.unpowered = sd.load_unpowered(os.path.join(data_dir, sd.UNPOWERED_TABLE))
            self.lists = sd.load_model_lists(data_dir)
        except (OSError, UnicodeDecodeError) as e:
            raise sd.TableError('%s: %s' % (data_dir, e))
        for c in self.consoles:
            if c.pane != '-' and c.pane not in PANES:
                raise sd.TableError('%s: %s places its labels on %s, which is no pane (%s)'
                                    % (sd.CONSOLES_TABLE, c.console, c.pane, ', '.join(PANES)))
        sd.consoles_named(self.consoles, sd.ENGINE_CONSOLES + (sd.MASTER_LCC,))


def check_values(records, kinds, off, on, tables, err):
    """With nothing on (`off`) analog values are mostly normal (a malfunction a hint announces keeps its
    measurement out of its band while it is on and while it comes back); each console shows its three
    limit colours: normal and a warning by drift with nothing on, a failure through a malfunction or a
    command (`on`)."""
    coloured = [c for c in tables.consoles if c.colours]
    drift = {c.console: False for c in coloured}
    fails = {c.console: False for c in coloured}
    for v, r in sorted(records.items()):
        if v not in off:
            continue
        if None in limits_of(r):
            continue
        normal = colours(off, v)['normal'] / len(off[v])
        where = '%s:%d' % (sd.DB_FILE, r['line'])
        if kinds[v][3] == '1' and normal < 0.5:
            err(where, '%s is normal only %d%% of the time' % (r['name'], 100 * normal))
        calm = set(colours(off, v))
        failed = 'fail' in colours(on, v)
        for c in coloured:
            if sd.shows_on(r, c):
                drift[c.console] = drift[c.console] or {'normal', 'warning'} <= calm
                fails[c.console] = fails[c.console] or failed
    for c in drift:
        if not drift[c]:
            err(sd.DB_FILE, 'no measurement of the %s console drifts into a warning with no malfunction on' % c)
        if not fails[c]:
            err(sd.DB_FILE, 'no malfunction or command fails a measurement of the %s console' % c)
    # heart beat: the unscaled inverse transform of the 64 bins must stay inside the trace window
    re_, im_ = [number(kinds[v][4]) if v in kinds else 0.0 for v in HEART_REAL], \
        [number(kinds[v][4]) if v in kinds else 0.0 for v in HEART_IMAG]
    for n in range(128):
        y = sum(re_[k] * math.cos(2 * math.pi * k * n / 128) - im_[k] * math.sin(2 * math.pi * k * n / 128)
                for k in range(64)) * 250
        if not 140 <= y <= 320:
            err(sd.MODEL_DEF, 'heart beat sample %d draws at %.0f, outside the trace (140-320)' % (n, y))
            break


def upset_triggers(kinds):
    """The value indexes of the variables that upset another: malfunctions and commands."""
    by_name = {name_key(w[2]): v for v, w in kinds.items()}
    return sorted({by_name[name_key(u[0])] for w in kinds.values() for u in w.motion[3]
                   if name_key(u[0]) in by_name})


def check_causes(records, kinds, off, err):
    """A measurement crosses a failure limit only through a malfunction a hint announces or a command:
    with none on and nothing commanded none does, in the run `off` nor anywhere the host says its motion
    can take it, and only those upset a measurement."""
    hint = {v for t in HINT_TRIGGERS for v in t}
    for v, r in sorted(records.items()):
        lim = limits_of(r)
        if v not in off or kinds[v][3] != '1' or None in lim or not any(lim):
            continue
        low, high = kinds[v].reach
        lo, hi = min(low, min(off[v])), max(high, max(off[v]))
        if lo < lim[0] or hi > lim[3]:
            err('%s:%d' % (sd.DB_FILE, r['line']),
                '%s reaches %g with no malfunction on and nothing commanded, beyond its failure limits %g and %g'
                % (r['name'], lo if lo < lim[0] else hi, lim[0], lim[3]))
    for t in upset_triggers(kinds):
        w = kinds[t]
        if t not in hint and not (w[3] == '0' and w.motion[0] == 'const'):
            err(sd.MODEL_DEF, '%s upsets a measurement but is neither a malfunction a hint announces nor a command'
                % w[2])


def check_countdown(kinds, model, err):
    """Each hold stops the countdown clock until it is released; with none on the clock runs."""
    if COUNTDOWN not in kinds:
        return
    name = kinds[COUNTDOWN][2]
    for h in HOLDS:
        if h not in kinds:
            continue
        x = model.series(1500, _switch(h, 500, 1000), [COUNTDOWN])[COUNTDOWN]
        held = x[500:1001]     # a command acts from the next step on
        if max(held) != min(held):
            err(sd.MODEL_DEF, '%s moves from %g to %g while %s holds the countdown'
                % (name, held[0], held[-1], kinds[h][2]))
        elif x[500] == x[0] or x[-1] == x[1000]:
            err(sd.MODEL_DEF, '%s does not run while no hold is on (%s released)' % (name, kinds[h][2]))


def check_tanks(kinds, model, off, err):
    """A tank's level and mass stand with its valves closed, fall with its drain valve open, rise with
    its fill valve open, and never jump."""
    for level, (mass, drain, fill) in TANKS.items():
        if any(v not in kinds for v in (level, mass, drain, fill)):
            continue
        x = model.series(1500, _switch(drain, 200, 800) + _switch(fill, 800), [level, mass])
        for v in (level, mass):
            name, ys = kinds[v][2], x[v]
            full = max(abs(y) for y in itertools.chain(ys, off.get(v, []))) or 1.0
            steps = [b - a for a, b in zip(ys, ys[1:])]     # steps[k]: into k + 1 s
            if off.get(v) and max(off[v]) - min(off[v]) >= full / 100:
                err(sd.MODEL_DEF, '%s moves %g with its valves closed' % (name, max(off[v]) - min(off[v])))
            if max(abs(d) for d in steps) > full / 20:
                err(sd.MODEL_DEF, '%s jumps by %g in a second' % (name, max(steps, key=abs)))
            # a command acts from the next step on
            if max(steps[200:800]) > 0 or ys[800] >= ys[200]:
                err(sd.MODEL_DEF, '%s does not fall steadily with its drain valve %s open' % (name, kinds[drain][2]))
            if min(steps[800:]) < 0 or ys[-1] <= ys[800]:
                err(sd.MODEL_DEF, '%s does not rise steadily with its fill valve %s open' % (name, kinds[fill][2]))


def check_weather(kinds, scenarios, err):
    """The weather panel's sky never reads Clear beside stormy weather."""
    for label, x in scenarios:
        if SKY not in x or WEATHER not in x:
            return
        sky = weather = None
        for t, (a, b) in enumerate(zip(x[SKY], x[WEATHER])):
            sky, weather = SKY_WORDS.get(int(a), sky), WEATHER_WORDS.get(int(b), weather)
            if sky == 'Clear' and weather in STORMY:
                err(sd.MODEL_DEF, 'the weather panel shows Sky Condition: Clear beside Weather: %s at %d s%s'
                    % (weather, t, label))
                break


def _at(r, k):
    """The record's number in column k; -99, no point, when it is none."""
    x = number(r[k])
    return -99 if x is None else x


def _drawn(r, consoles):
    """Whether a console draws the record's value: at its label point on the pane of a console that shows
    it, or in its box on the INTEGRATION console's LCC tab or an engine's tab."""
    return (any(c.pane != '-' and sd.shows_on(r, c) and _at(r, sd.label_point(c)[0]) > -99 for c in consoles) or
            sd.shows_on(r, *sd.consoles_named(consoles, (sd.MASTER_LCC,))) or
            sd.engine_console(r, consoles) is not None and _at(r, 'master_w') > 0)


def check_malfunctions_shown(records, kinds, tables, err):
    """Each malfunction a hint announces moves something a console shows, itself or through what follows it."""
    def shown(v):
        r = records.get(v)
        return bool(r) and (_at(r, 'label_x') > -99 or _drawn(r, tables.consoles) or
                            v in WEATHER_PANEL or v in TANK_READOUTS or v in CREW_PANELS)
    motion = {v: w.motion for v, w in kinds.items()}
    followers = {}
    for v, m in motion.items():
        for source in (m[2] if m[0] == 'follow' else None, m[4] and m[4][0]):
            if source:
                followers.setdefault(name_key(source), []).append(v)
    for t in sorted(v for pair in HINT_TRIGGERS for v in pair):
        name = (kinds.get(t) or [None] * 3)[2]
        moved = sorted(v for v, m in motion.items() if name and any(name_key(u[0]) == name_key(name) for u in m[3]))
        reach, todo = set(moved), list(moved)
        while todo:
            for f in followers.get(name_key(kinds[todo.pop()][2]), []):
                if f not in reach:
                    reach.add(f)
                    todo.append(f)
        if moved and not any(shown(v) for v in reach):
            err(sd.MODEL_DEF, 'malfunction %s moves %s, which no console shows'
                % (name, ', '.join(kinds[v][2] for v in moved)))


def _measured(records, kinds):
    """Value indexes with limits that colour them: the measurements a console can show failing."""
    return [v for v, r in sorted(records.items()) if v in kinds and None not in limits_of(r) and any(limits_of(r))]


def _set(variables, value, at=0):
    """Commands that give each of `variables` `value` at model time `at`."""
    return [(at, v, value) for v in variables]


def _switch(v, on_at, off_at=None):
    """Commands that hold v at 0, switch it on at on_at and, with off_at, off again."""
    return _set([v], 0.0) + _set([v], 1.0, on_at) + (_set([v], 0.0, off_at) if off_at is not None else [])


def _failing_side(run, v, t, lim):
    """1 where v reads as a failure above its normal band at sample t of `run`, -1 below it, else 0."""
    if run.bands.words(v, t, t + 1) != ['fail']:
        return 0
    return 1 if run[v][t] > lim[2] else -1


def _first_failing(run, v, start=0, stop=None):
    """The first sample time of `run` from start (up to stop) where v reads as a failure, or None."""
    bands = run.bands.words(v, start, stop) or []
    try:
        return start + bands.index('fail')
    except ValueError:
        return None


def check_discretes(records, kinds, err):
    """A discrete's limits say which of its states is normal, by the rule its kind of variable follows."""
    for v, r in sorted(records.items()):
        lim = limits_of(r)
        if v not in kinds or kinds[v][3] != '0' or None in lim or not any(lim):
            continue
        rule = next(((want, what) for pattern, want, what in DISCRETE_RULES if pattern.search(r['name'])), None)
        where = '%s:%d' % (sd.DB_FILE, r['line'])
        if rule is None:
            err(where, 'no rule says which state of the discrete %s is normal' % r['name'])
        elif lim != rule[0]:
            err(where, '%s is %s: its limits are %s, the rule gives %s' % (
                r['name'], rule[1], ' '.join('%g' % x for x in lim), ' '.join('%g' % x for x in rule[0])))


def check_calm(records, kinds, calm, err):
    """With every malfunction and hint trigger held off, nothing fails, the discretes included."""
    for v in _measured(records, kinds):
        lim, bad = limits_of(records[v]), _first_failing(calm, v)
        if bad is not None:
            err('%s:%d' % (sd.DB_FILE, records[v]['line']),
                '%s reads %g with every malfunction and hint trigger off, beyond its failure limits %g and %g'
                % (records[v]['name'], calm[v][bad], lim[0], lim[3]))


def _wrong_step(model, quiet, m, v, side, lim, first):
    """The first step of v away from its failure side after m is switched on, at every phase of the motions
    it rides on, until it fails: (from, to, seconds after) or None."""
    starts = range(first, first + 240, 30)
    runs = model.series_of([(start + MALFUNCTION_REACH + 1, quiet + _switch(m, start), [v]) for start in starts])
    for start, run in zip(starts, runs):
        y = run[v]
        for t in range(start, start + MALFUNCTION_REACH):
            if _failing_side(run, v, t, lim) == side:
                break
            if (y[t + 1] - y[t]) * side <= 0:
                return y[t], y[t + 1], t + 1 - start
    return None


def _shown_failing(records, v, consoles):
    """Whether a console colours v by its limits: on a pane, the tank's view, the Master's engine tabs or
    its LCC tab."""
    r = records.get(v)
    return bool(r) and None not in limits_of(r) and any(limits_of(r)) and _drawn(r, consoles)


def _effect_seen(records, x, v, side, seen, on_at):
    """Whether v, moved by a malfunction switched on at on_at, shows as `seen` says in its direction."""
    reach = slice(on_at, on_at + MALFUNCTION_REACH + 1)
    ys = x[v][reach]
    if seen == 'storm':
        return any(WEATHER_WORDS.get(int(y)) in STORMY for y in ys)
    lim = limits_of(records[v])
    want = 'fail' if seen == 'fail' else 'warning'
    return any(b == want and (y > lim[2] if side > 0 else y < lim[1])
               for b, y in zip(x.bands.words(v, reach.start, reach.stop) or [], ys))


def _holds_trigger_on(records, model, quiet, m, v, side, seen, on_at, off_at):
    """Why malfunction m does not bring hint trigger v on as a period of v's own would, or None: the quiet
    runs hold v off, so this run leaves v to its own motion, which must show v off somewhere while m is on
    (else the run could not tell), and v must read as `seen` from m's first second until it is switched
    off."""
    free = [c for c in quiet if c[1] != v]
    calm, x = model.series_of([(off_at + 1, free, [v]), (off_at + 1, free + _switch(m, on_at, off_at), [v])])
    lim = limits_of(records[v])
    on = range(on_at + 1, off_at)
    if all(calm.bands.get(v, [])[t] != 'normal' for t in on):
        return 'moves %s, whose own motion is never off from %d to %d s: no run can tell' % (
            records[v]['name'], on_at, off_at)
    want = 'fail' if seen == 'fail' else 'warning'
    late = [t for t in on if x.bands.get(v, [])[t] != want or
            not (x[v][t] > lim[2] if side > 0 else x[v][t] < lim[1])]
    if late:
        return 'does not keep %s %s at a %s while it is on: %g %d s after it is switched on' % (
            records[v]['name'], 'up' if side > 0 else 'down', want, x[v][late[0]], late[0] - on_at)
    return None


def check_malfunctions(records, kinds, model, quiet, tables, err):
    """Each malfunction switched on moves what data/malfunctions.tsv says, in its direction, so that the
    trainee sees it (a failure coloured on a console or an LCC, or the weather word); one a command turns
    on (MAL_*) also fails another measurement within its reach, moving toward that failure from its first
    second whenever it is switched on; switched off it lets everything back at the rate it came."""
    on_at, off_at, end = 200, 200 + 2 * MALFUNCTION_REACH, 200 + 4 * MALFUNCTION_REACH
    measured = _measured(records, kinds)
    by_name = {name_key(w[2]): v for v, w in kinds.items()}
    commanded = sorted(v for v, w in kinds.items() if w[2].startswith('MAL_'))
    tabled = sorted(by_name[name_key(m)] for m in tables.effects if name_key(m) in by_name)
    for name in sorted(m for m in tables.effects if name_key(m) not in by_name):
        err(sd.MODEL_DEF, 'malfunction %s of data/%s is not in the model' % (name, sd.MALFUNCTIONS_TABLE))
    malfunctions = sorted(set(commanded) | set(tabled))
    watched = sorted(set(measured) | {by_name[name_key(var)] for effects in tables.effects.values()
                                      for var, _, _ in effects if name_key(var) in by_name})
    calm, *runs = model.series_of([(end, quiet, watched)] +
                                  [(end, quiet + _switch(m, on_at, off_at), watched) for m in malfunctions])
    effects_of = {name_key(m): e for m, e in tables.effects.items()}
    held = {v for _, v, _ in quiet}
    own_steps = {}  # {value index: its largest step in a second without a malfunction}
    for m, x in zip(malfunctions, runs):
        name = kinds[m][2]
        effects = effects_of.get(name_key(name))
        if effects is None:
            err(sd.MODEL_DEF, 'malfunction %s is not in data/%s, the table of what each moves'
                % (name, sd.MALFUNCTIONS_TABLE))
            effects = []
        shown = False
        for var, side, seen in effects:
            v = by_name.get(name_key(var))
            if v is None or v not in records:
                err(sd.MODEL_DEF, 'malfunction %s moves %s, which is no variable of the data base' % (name, var))
            elif seen != 'storm' and None in limits_of(records[v]):
                continue    # the data base's check names its limits
            elif v in held:
                why = _holds_trigger_on(records, model, quiet, m, v, side, seen, on_at, off_at)
                if why:
                    err(sd.MODEL_DEF, 'malfunction %s %s' % (name, why))
                else:
                    shown = shown or seen == 'fail' and _shown_failing(records, v, tables.consoles)
            elif not _effect_seen(records, x, v, side, seen, on_at):
                err(sd.MODEL_DEF, 'malfunction %s does not take %s %s to a %s within %d model seconds'
                    % (name, var, 'up' if side > 0 else 'down', 'stormy weather word' if seen == 'storm' else
                       seen, MALFUNCTION_REACH))
            else:
                shown = shown or seen == 'storm' or seen == 'fail' and _shown_failing(records, v, tables.consoles)
        if m not in commanded:
            continue
        if effects and not shown:
            err(sd.MODEL_DEF, 'malfunction %s fails nothing a console colours or an LCC shows' % name)
        failed = {}
        for v in measured:
            first = _first_failing(x, v, on_at, on_at + MALFUNCTION_REACH + 1)
            side = 0 if first is None else _failing_side(x, v, first, limits_of(records[v]))
            if v != m and side:
                failed[v] = side
        if not failed:
            err(sd.MODEL_DEF, 'malfunction %s fails no other measurement within %d model seconds'
                % (name, MALFUNCTION_REACH))
        for v, side in sorted(failed.items()):
            wrong = _wrong_step(model, quiet, m, v, side, limits_of(records[v]), on_at)
            if wrong:
                err(sd.MODEL_DEF, '%s moves %s from %g to %g %d s after it is switched on, away from the failure '
                    'it brings' % ((name, kinds[v][2]) + wrong))
        settled = off_at + MALFUNCTION_REACH + 1
        for v in measured:
            if v == m:
                continue
            xs, cs = x[v], calm[v]
            if xs[settled:] != cs[settled:]:
                back = next(((t, y) for t, y in enumerate(xs[settled:], settled)
                             if abs(y - cs[t]) > 1e-6 * (1 + abs(y))), None)
                if back:
                    t, y = back
                    err(sd.MODEL_DEF, '%s stays at %g (%g without it) %d s after %s is switched off'
                        % (kinds[v][2], y, cs[t], t - off_at, name))
                    continue
            # the way back is no steeper than the way out; the value's own motion may slow the one and
            # speed the other
            if v not in own_steps:
                own_steps[v] = max(map(abs, map(operator.sub, cs[1:], cs)))
            own = own_steps[v]
            out_and_back = xs[on_at - 1:settled]
            steps = list(map(abs, map(operator.sub, out_and_back[1:], out_and_back)))
            came, went = max(steps[:off_at - on_at]), max(steps[off_at - on_at:])
            if went > came + 2 * own + 1e-6 * (1 + came):
                err(sd.MODEL_DEF, '%s jumps back by %g in a second after %s is switched off, having come by at '
                    'most %g a second' % (kinds[v][2], went, name, came))


def check_relief(records, kinds, model, quiet, err):
    """With the GOX vent failed, the relief command brings the vent pressure under its warning high."""
    if any(v not in kinds or v not in records for v in (GOX_VENT, GOX_PRESS, GOX_RELIEF)):
        return
    on_at, relief_at = 100, 100 + MALFUNCTION_REACH
    x = model.series(relief_at + 3 * RELIEF_REACH, quiet + _switch(GOX_VENT, on_at) + _switch(GOX_RELIEF, relief_at),
                     [GOX_PRESS])[GOX_PRESS]
    high = limits_of(records[GOX_PRESS])[2]
    after = x[relief_at + RELIEF_REACH:]
    if max(after) >= high:
        err(sd.MODEL_DEF, '%s reads %g %d s after %s with %s on, not under its warning high %g'
            % (kinds[GOX_PRESS][2], max(after), RELIEF_REACH, kinds[GOX_RELIEF][2], kinds[GOX_VENT][2], high))


def check_shutdowns(records, kinds, model, quiet, tables, err):
    """Each engine's shutdown command takes every reading of the running engine below half, its power level
    and with it its chamber pressure, pump speeds, flows, pressures and temperatures, and its ignition
    command brings them back; no malfunction or hint trigger raises a stopped engine's readings."""
    by_name = {name_key(w[2]): v for v, w in kinds.items()}
    down_at, ignite_at, settle = 100, 400, 30
    causes = [v for v in upset_triggers(kinds) if (0, v, 0.0) in quiet]
    for n in (1, 2, 3):
        shdn, ign = by_name.get('T%d_SHDN_CMD' % n), by_name.get('T%d_IGN_CMD' % n)
        readings = [v for v, w in sorted(kinds.items()) if w[2].startswith('T%d_' % n) and w[3] == '1' and
                    v in records and any(limits_of(records[v]))]
        engine = [v for v in readings if not kinds[v][2].endswith(tables.unpowered)]
        if shdn is None or ign is None or not engine:
            continue
        held = quiet + _switch(shdn, down_at) + _switch(ign, ignite_at)
        x, calm = model.series(700, held, readings), model.series(700, quiet, readings)
        # a reading the table leaves out of the engine's stays as it was without the shutdown
        for v in sorted(set(readings) - set(engine)):
            moved = max(abs(a - b) for a, b in zip(x[v][down_at:ignite_at], calm[v][down_at:ignite_at]))
            if moved > 0.01 * max(abs(y) for y in calm[v]) + 1e-6:
                err(sd.MODEL_DEF, '%s moves by %g after %s, though data/%s says it stays at a shutdown'
                    % (kinds[v][2], moved, kinds[shdn][2], sd.UNPOWERED_TABLE))
        for v in engine:
            down = x[v][down_at + settle:ignite_at]
            if max(down) >= max(calm[v]) / 2:
                err(sd.MODEL_DEF, '%s reads %g after %s, not below half of its %g'
                    % (kinds[v][2], max(down), kinds[shdn][2], max(calm[v])))
            again = [abs(a - b) for a, b in zip(x[v][ignite_at + settle:], calm[v][ignite_at + settle:])]
            if max(again) > 0.01 * max(calm[v]):
                err(sd.MODEL_DEF, '%s does not come back after %s: off by %g'
                    % (kinds[v][2], kinds[ign][2], max(again)))
        stopped = quiet + _set([shdn], 1.0)
        still, *raised = model.series_of([(700, stopped, engine)] +
                                         [(700, stopped + _set([c], 1.0, down_at), engine) for c in causes])
        for c, y in zip(causes, raised):
            for v in engine:
                rise = max(map(operator.sub, y[v][down_at:], still[v][down_at:]))
                if rise > 1e-6 * (1 + max(map(abs, still[v]))):
                    err(sd.MODEL_DEF, '%s raises %s by %g with %s on'
                        % (kinds[c][2], kinds[v][2], rise, kinds[shdn][2]))


def check_model_behaviour(records, kinds, model, tables, err):
    """The model as a running vehicle: the natural run (malfunctions come and go), the run with nothing on
    and the run with every malfunction and command that upsets a measurement on."""
    end = 2000
    causes = upset_triggers(kinds)
    # the host alone: every malfunction and hint trigger held off, then one cause at a time
    quiet = _set([v for v, w in sorted(kinds.items())
                  if w[2].startswith('MAL_') or any(v in t for t in HINT_TRIGGERS)], 0.0)
    series, off, on, calm = model.series_of([(end, (), None), (end, _set(causes, 0.0), None),
                                             (end, _set(causes, 1.0), None), (end, quiet, None)])
    check_model_rules(records, kinds, err)
    check_causes(records, kinds, off, err)
    check_values(records, kinds, off, on, tables, err)
    check_fixed_motions(kinds, series, err)
    check_countdown(kinds, model, err)
    check_tanks(kinds, model, off, err)
    check_weather(kinds, [('', series), (' with nothing on', off), (' with every malfunction on', on)], err)
    check_malfunctions_shown(records, kinds, tables, err)
    check_discretes(records, kinds, err)
    check_calm(records, kinds, calm, err)
    check_malfunctions(records, kinds, model, quiet, tables, err)
    check_relief(records, kinds, model, quiet, err)
    check_shutdowns(records, kinds, model, quiet, tables, err)
