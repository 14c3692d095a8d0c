#!/usr/bin/env python3
"""Checks a working directory against every rule the trainer's readers impose on its files.

    validate.py DIR --host ORVEN-MODELHOST [--no-decode] [--host-seconds S]

Prints one line per breach ("file:line: what is wrong") and exits with 1 when there is any.
"""

import argparse
import math
import operator
import os
import re
import stat
import struct
import array
import bisect
import errno
import fcntl
import itertools
import select
import signal
import subprocess
import tempfile
import time
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import avi  # noqa: E402
import cinepak  # noqa: E402
import readers  # noqa: E402
import sampledata as sd  # noqa: E402

NAME = re.compile(r'^[A-Z][A-Z0-9_]*$')
HOST = re.compile(r'^[A-Za-z0-9._-]{1,63}$')
INT = re.compile(r'^-?\d+$')
FORMAT = re.compile(r'^\d+\.\d$')
INT_FIELDS = (1, 2, 3, 5, 6, 7, 8, 9, 10, 14, 15, 19, 20)
FLOAT_FIELDS = (12, 13, 16, 17, 18, 21, 22, 23, 24, 25)

# the consoles' fixed variables: index -> name the console sends commands to, or None
FIXED = {119: 'ETVENTCAPRETRACTCMD', 122: 'GOXPRESSRELIEFCMD', 177: 'HOLDCOUNTBIO', 179: 'HOLDWEATHERCMD'}
HINT_TRIGGERS = {1: (191, 192), 2: (202, 203), 5: (370, 371)}
# read-outs that show a command: index -> (command's index, scale, offset)
SHOWS_COMMAND = {215: (179, 1, 0), 216: (177, 1, 0), 123: (119, -1, 1), 124: (119, 1, 0)}
HEART_REAL, HEART_IMAG = range(235, 299), range(299, 363)
# what a console shows besides its panes' values, the tank's and the LCCs: the weather panel's fields,
# the tank console's arm, cap and vent read-outs, the crew panels of the bio-med console
WEATHER_PANEL, TANK_READOUTS, CREW_PANELS = range(404, 411), (118, 121, 123, 124, 125), range(157, 179)
# the weather panel's words for its sky and weather codes (the code cut toward zero; a code without a
# word leaves the word shown before)
SKY, WEATHER = 409, 410
SKY_WORDS, WEATHER_WORDS = {1: 'Scattered Clouds', 2: 'Clear'}, {2: 'Clear', 10: 'Thunderstorms', 11: 'Rain'}
STORMY = ('Thunderstorms', 'Rain')
# the countdown clock and the holds that stop it
COUNTDOWN, HOLDS = 181, (179, 177, 180)
# tanks: level -> (mass, drain valve, fill valve)
TANKS = {106: (104, 88, 234), 107: (105, 87, 233)}
# the GOX vent: its malfunction, its pressure and the relief command a hint calls for
GOX_VENT, GOX_PRESS, GOX_RELIEF = 380, 121, 122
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

# visible label area of each pane (scene units or pixels) and its model types
PANES = {'TORQ': ((-11.1, 11.1), (-8.72, 8.72)), 'ECLSS': ((-11.1, 11.1), (-2.72, 14.72)),
         'External Tank': ((0, 560), (0, 400))}
MASTER_W, MASTER_H = 835, 670


class Report:
    def __init__(self):
        self.errors = []

    def __call__(self, where, msg):
        self.errors.append('%s: %s' % (where, msg))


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
READ_MAX = {sd.DB_FILE: (sd.DB_BYTES_MAX, 'the console'), sd.TORQ_LABELS: (sd.LABEL_BYTES_MAX, 'the console'),
            sd.TANK_LABELS: (sd.LABEL_BYTES_MAX, 'the console'), sd.ECLSS_LABELS: (sd.LABEL_BYTES_MAX, 'the console'),
            sd.HINT_TABLE: (sd.HINT_BYTES_MAX, 'the console'), sd.HINT_STATEMENTS: (sd.HINT_BYTES_MAX, 'the console'),
            sd.NAMES_FILE: (sd.NAMES_BYTES_MAX, 'Noxel')}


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


def _num(s):
    try:
        return float(s)
    except ValueError:
        return None


# ---- data base file ------------------------------------------------------------------------------

def check_database(root, err):
    """Records by value index, as {index: {column: text}}; reports every breach of the reader's rules."""
    rel = sd.DB_FILE
    text = read_text(root, rel, err)
    if text is None:
        return {}
    if not text.endswith('\n'):
        err(rel, 'last line has no line end')
    for n, line in enumerate(text.split('\n')[:-1], 1):
        where = '%s:%d' % (rel, n)
        if len(line) + 1 > sd.DB_LINE_MAX:
            err(where, 'line of %d characters with its line end, more than %d' % (len(line) + 1, sd.DB_LINE_MAX))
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
            if len(f) > sd.DB_FIELD_MAX:
                err(where, 'field %d is %d characters, more than %d' % (k, len(f), sd.DB_FIELD_MAX))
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
        check_record(where, rec, err)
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


def check_record(where, r, err):
    name = r['name']
    if not NAME.match(name) or len(name) > sd.NAME_MAX:
        err(where, 'name \'%s\' is not upper-case letters, digits and _ of at most %d characters' % (quote(name), sd.NAME_MAX))
    if len('SET %s OFF;' % name) > sd.COMMAND_MAX:
        err(where, 'command "SET %s OFF;" is longer than %d characters' % (quote(name), sd.COMMAND_MAX))
    if r['subsystem'] not in ('1', '2', '3', '4', '5', '6', '7', '9'):
        err(where, 'subsystem %s is not 1-7 or 9' % r['subsystem'])
    if r['alt_view'] not in ('0', '4'):
        err(where, 'alternate view %s is not 0 or 4' % r['alt_view'])
    if len(r['unit']) > sd.UNIT_MAX:
        err(where, 'unit \'%s\' longer than %d characters' % (quote(r['unit']), sd.UNIT_MAX))
    for k in ('format', 'alt_format'):
        if not FORMAT.match(r[k]):
            err(where, '%s \'%s\' is not width.precision' % (k, quote(r[k])))
    lim = [_num(r[k]) for k in ('fail_low', 'low', 'high', 'fail_high')]
    if None not in lim and any(lim) and not lim[0] <= lim[1] < lim[2] <= lim[3]:
        err(where, 'limits %s are not fail low <= low < high <= fail high' % lim)
    if '#' in r['spoken'] or ' ' in r['spoken']:
        err(where, 'spoken name \'%s\' holds a blank or #' % quote(r['spoken']))


# ---- names, commands, blocks, model ---------------------------------------------------------------

def check_blocks(records, err):
    subs = {v: r['subsystem'] for v, r in records.items()}
    alts = {v: r['alt_view'] for v, r in records.items()}
    blocks = [('TORQ %d' % s, 'TORQ', lambda v, s=s: subs[v] in (str(s), '9')) for s in (1, 2, 3)]
    blocks += [('External Tank', 'External Tank', lambda v: alts[v] == '4' or subs[v] == '9'),
               ('BioSys', 'BioSys', lambda v: subs[v] in ('6', '9')),
               ('ECLSS', 'ECLSS', lambda v: subs[v] in ('7', '9')),
               ('Master LCC', 'LCC', lambda v: 'LCC' in records[v]['name'])]
    for label, block, pick in blocks:
        n = sum(1 for v in records if pick(v))
        room = sd.BLOCK_ROWS[block] - 1
        if n > room:
            err(sd.DB_FILE, '%s console gathers %d variables, its block holds %d and the end mark' % (label, n, room))


# ---- the model definition as the emulated host reads it ------------------------------------------

VERDICT_REASON = re.compile(r'line (\d+): (.*)')
# the longest the model host may take to give its verdict or one series
HOST_SECONDS = 60
# the most of a verdict kept: every line of the largest model the host reads, and room to spare
VERDICT_MAX = 256 << 20
# a series' head line, kept beside its values
SERIES_HEAD_MAX = 64


def quote(text, shown=40, blanks=False):
    """A piece of file text short enough for a message, every character printable (with `blanks`, a blank
    too)."""
    low = ' ' if blanks else '!'
    out = ''.join(c if low <= c <= '~' else '\\x%02x' % ord(c) for c in text[:shown])
    return out + ('... (%d characters)' % len(text) if len(text) > shown else '')


def name_key(name):
    """A variable name as the host compares it: upper case, ':' read as '_'."""
    return name.upper().replace(':', '_')


class VarLine(list):
    """A variable as the host reads it: the words of its var line up to its motion ("var", index, name,
    kind, initial, motion), its motion (motion, numbers, followed name, [(trigger, rate, target)...] of its
    upsets, (name, full value) of its scale or None) and the names of its gates."""
    def __init__(self, words, motion, gates):
        super().__init__(words)
        self.motion, self.gates = motion, gates


class HostFault(Exception):
    """The model host did not answer as it must: it cannot be run, ended without a verdict, took too long,
    or answered what no host gives."""


def _host_var(text):
    """One variable of the host's verdict: (its line, VarLine); HostFault for a line no host gives."""
    try:
        head, source, upset, gates, scale = text.split(' ; ')
        words = head.split(' ')
        upset = [] if upset == '-' else upset.split(' ')
        if len(words) < 6 or len(upset) % 3 or int(words[1]) < 0:
            raise ValueError
        upsets = [(upset[k], float(upset[k + 1]), float(upset[k + 2])) for k in range(0, len(upset), 3)]
        scale = None if scale == '-' else scale.split(' ')
        if scale is not None:
            name, full = scale
            scale = (name, float(full))
        motion = (words[5], [float(x) for x in words[6:]], None if source == '-' else source, upsets, scale)
        return int(words[0]), VarLine(['var'] + words[1:6], motion, gates.split())
    except ValueError:
        raise HostFault('gives a verdict line no model file gives: %s' % quote(text, 80, True)) from None


class ModelHost:
    """The emulated model host as the one engine of the model file: it reads the file once, gives its
    verdict, then computes the series asked of it on a fast clock (orven-modelhost --series). Every wait on
    it is bounded, and so is what it keeps of the host's output; it never shares the validator's standard
    input. The host runs in a session of its own, so that ending it ends whatever it started."""

    def __init__(self, host, path, seconds=HOST_SECONDS):
        self.host, self.seconds = host, seconds
        self.out, self.errors = bytearray(), bytearray()
        self.room, self.status = VERDICT_MAX, None
        try:
            self.proc = subprocess.Popen([host, '--series', path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.PIPE, close_fds=True, start_new_session=True)
        except OSError as e:
            raise HostFault('cannot be run (%s)' % e.strerror)
        os.set_blocking(self.proc.stdin.fileno(), False)
        try:    # a series comes in fewer, larger reads
            fcntl.fcntl(self.proc.stdout.fileno(), fcntl.F_SETPIPE_SZ, 1 << 20)
        except OSError:
            pass
        self.reading = {self.proc.stdout.fileno(), self.proc.stderr.fileno()}
        self.names = {}

    def _too_slow(self):
        self.close()
        return HostFault('gave no answer within %g s, so it was stopped' % self.seconds)

    def _wait(self, deadline, sending=False):
        """The host's descriptors ready to read (and with `sending` its input ready to write); HostFault past
        the deadline."""
        left = deadline - time.monotonic()
        if left <= 0:
            raise self._too_slow()
        poll = select.poll()
        for fd in self.reading:
            poll.register(fd, select.POLLIN)
        if sending:
            poll.register(self.proc.stdin.fileno(), select.POLLOUT)
        return [fd for fd, _ in poll.poll(left * 1000)]

    def _read(self, fd):
        """Reads what the host wrote on fd; True when it was standard output and not its end. HostFault when
        standard output holds more than the answers asked for can."""
        data = os.read(fd, 1 << 20)
        if not data:
            self.reading.discard(fd)
        elif fd == self.proc.stderr.fileno():
            self.errors += data[:4096 - len(self.errors)]
        else:
            if len(self.out) + len(data) > self.room:
                self.close()
                raise HostFault('writes more than the %d bytes its answer can hold, so it was stopped' % self.room)
            self.out += data
            return True
        return False

    def _fill(self, deadline):
        """Reads more of the host's standard output; False once it has ended."""
        while self.reading:
            if any([self._read(fd) for fd in self._wait(deadline)]):
                return True
        return False

    def _exit_status(self, deadline):
        """The host's exit status (negative: the signal that ended it), or None while it runs at the deadline.
        The host is left unreaped, so that its process group stays its own until close() ends it."""
        while self.status is None and time.monotonic() < deadline:
            info = os.waitid(os.P_PID, self.proc.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
            if info is not None and info.si_pid:
                self.status = info.si_status if info.si_code == os.CLD_EXITED else -info.si_status
            else:
                time.sleep(0.01)
        return self.status

    def _ended(self, deadline, what='series'):
        """HostFault naming how the host ended, read once its output has ended."""
        while self._fill(deadline):
            pass
        status = self._exit_status(deadline)
        if status is None:
            raise self._too_slow()
        if status < 0:
            return status, HostFault('was ended by signal %d' % -status)
        why = self.errors.decode('ascii', 'replace').strip()
        return status, HostFault('ended with status %d and no %s%s' % (status, what, ': ' + quote(why, 120, True) if why else ''))

    def verdict(self):
        """(value index count, model name or None, a function that gives its variables in the order the host
        computes them, each a line for _host_var), or (line, reason) where the host refuses the file (line 0: the
        file as a whole)."""
        deadline = time.monotonic() + self.seconds
        while not self.out.endswith(b'\nready\n'):
            if not self._fill(deadline):
                status, fault = self._ended(deadline, 'verdict')
                lines = self.out.decode('ascii', 'replace').split('\n')
                if status != 1 or len(lines) != 2 or lines[1] != '' or not lines[0]:
                    raise fault
                m = VERDICT_REASON.fullmatch(lines[0])
                return (int(m.group(1)), m.group(2)) if m else (0, lines[0])
        out, self.out = bytes(self.out[:-len(b'ready\n')]), bytearray()
        head = [x.decode('ascii', 'replace') for x in out.split(b'\n', 2)[:2]] + ['']
        if not re.fullmatch(r'indexes \d+', head[0]):
            self.close()
            raise HostFault('gives no verdict: %s' % quote(head[0]))
        named = head[1].startswith('model ')
        skip = len(head[0]) + 1 + (len(head[1]) + 1 if named else 0)
        return (int(head[0].split()[1]), head[1][len('model '):] if named else None,
                lambda: out[skip:].decode('ascii', 'replace').split('\n')[:-1])

    def _send(self, text, deadline):
        """Writes a request, reading what the host answers meanwhile, so that neither waits on the other."""
        data, fd = text.encode('ascii'), self.proc.stdin.fileno()
        while data:
            for ready in self._wait(deadline, True):
                if ready != fd:
                    self._read(ready)
                    continue
                try:
                    data = data[os.write(fd, data):]
                except BlockingIOError:
                    pass
                except BrokenPipeError:
                    raise self._ended(deadline)[1]

    def series(self, end, commands=(), watch=None):
        """{value index: its values at model times 0, 1, ... end - 1 s, an array of doubles}, of the variables
        in `watch` (every variable without it), each (time, value index, value) of `commands` given at its
        model time."""
        return self.series_of([(end, commands, watch)])[0]

    def series_of(self, asks):
        """series(*ask) of each ask, asked of the host at once so that it computes them side by side."""
        request, watches = [], []
        for end, commands, watch in asks:
            watches.append(sorted(self.names) if watch is None else list(watch))
            request += ['watch ' + ' '.join(self.names[v] for v in watches[-1]), 'times 0 %d 1' % (end - 1)]
            request += ['at %r APPLY %r TO %s;' % (float(t), float(x), self.names[v]) for t, v, x in commands]
            request.append('run')
        self.room = len(self.out) + sum(SERIES_HEAD_MAX + 8 * end * (len(w) + 1)
                                        for (end, _, _), w in zip(asks, watches))
        deadline = time.monotonic() + self.seconds * len(asks)
        self._send('\n'.join(request + ['']), deadline)
        return [self._series(end, w, deadline) for (end, _, _), w in zip(asks, watches)]

    def _series(self, end, watch, deadline):
        """The next series the host prints. Its sample k must stand at model time k s: a series at other
        times is the host's fault, not the model's."""
        while self.out.find(b'\n', 0, SERIES_HEAD_MAX) < 0 and len(self.out) < SERIES_HEAD_MAX:
            if not self._fill(deadline):
                raise self._ended(deadline)[1]
        nl = self.out.find(b'\n', 0, SERIES_HEAD_MAX)
        head = bytes(self.out[:max(nl, 0)])
        words = head.split()
        if len(words) != 3 or words[0] != b'series' or words[1:] != [b'%d' % end, b'%d' % len(watch)]:
            self.close()
            raise HostFault('answers %s to a series' % quote(head.decode('ascii', 'replace')))
        size = 8 * end * (len(watch) + 1)
        self.out = self.out[nl + 1:]
        while len(self.out) < size:
            if not self._fill(deadline):
                raise self._ended(deadline)[1]
        values = array.array('d', bytes(self.out[:size]))
        del self.out[:size]
        if sys.byteorder == 'big':
            values.byteswap()
        row = len(watch) + 1
        clock = values[::row]
        if clock != array.array('d', range(end)):
            k = next(k for k, t in enumerate(clock) if t != k)
            self.close()
            raise HostFault('answers a series whose sample %d stands at model time %g s, not %d s' % (k, clock[k], k))
        return {v: values[k + 1::row] for k, v in enumerate(watch)}

    def close(self):
        """Ends the host and all it started: its input closed, then its process group killed once the host has
        ended or a second has gone by. Leaves nothing to wait for; the host may be closed again."""
        if self.proc.returncode is None:
            try:
                self.proc.stdin.close()
            except OSError:
                pass
            self._exit_status(time.monotonic() + 1)
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except OSError:
                pass
            self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                f.close()
            except OSError:
                pass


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
    kinds = {}
    for n, w in (_host_var(v) for v in computed()):
        where = '%s:%d' % (rel, n)
        if w[3] not in ('0', '1'):
            err(where, 'kind %s is not 0 or 1' % quote(w[3]))
        index = int(w[1])
        kinds[index] = w
        engine.names[index] = w[2]
        if index in records and records[index]['name'] != w[2]:
            err(where, 'index %d is %s in the model but %s in the data base' % (index, w[2],
                                                                                 quote(records[index]['name'])))
    for v in records:
        if v not in kinds:
            err(rel, 'value index %d (%s) has no var line' % (v, quote(records[v]['name'])))
    for v, w in kinds.items():
        if w[3] == '1' and len('APPLY %s TO %s;' % ('9' * sd.APPLY_VALUE_MAX, w[2])) > sd.COMMAND_MAX:
            err('%s' % rel, 'command "APPLY <%d characters> TO %s;" is longer than %d characters'
                % (sd.APPLY_VALUE_MAX, w[2], sd.COMMAND_MAX))
    return kinds, engine


def check_names_file(root, records, err):
    rel = sd.NAMES_FILE
    text = read_text(root, rel, err)
    if text is None:
        return
    if not text.endswith('\n'):
        err(rel, 'last line has no line end, so Noxel drops it')
    for n, line in enumerate(text.split('\n')[:-1], 1):
        if len(line) + 1 > sd.NAMES_LINE_MAX:
            err('%s:%d' % (rel, n), 'line longer than %d characters' % sd.NAMES_LINE_MAX)
    got = readers.names_lines(text)
    for n, f in got:
        if len(f) != 4 or len(f[1]) != 1 or len(f[2]) != 1 or len(f[3]) > 64:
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
    rel = sd.HINT_TABLE
    text = read_text(root, rel, err)
    byname = {r['name']: v for v, r in records.items()}
    if text is not None:
        lines = text.split('\n')
        if lines and lines[-1] == '':
            lines.pop()
        seen = set()
        for n, line in enumerate(lines, 1):
            where = '%s:%d' % (rel, n)
            if len(line) + 1 > sd.HINT_LINE_MAX:
                err(where, 'line longer than %d characters' % sd.HINT_LINE_MAX)
            if n == 1:
                continue
            f = line.split()
            if len(f) != 2 + 3 * sd.HINT_STEPS:
                err(where, '%d fields, expected a name, a number and %d triples' % (len(f), sd.HINT_STEPS))
                continue
            if len(f[0]) > sd.HINT_NAME_MAX or f[0] not in byname:
                err(where, 'trigger %s is not a model variable name' % quote(f[0]))
                continue
            v = byname[f[0]]
            seen.add(v)
            if not any(v in t for t in HINT_TRIGGERS.values()):
                err(where, '%s (value index %d) is not one of the hint triggers %s' % (f[0], v, sorted(
                    i for t in HINT_TRIGGERS.values() for i in t)))
            for k in range(sd.HINT_STEPS):
                d, s, e = f[2 + 3 * k:5 + 3 * k]
                if _num(d) is None or not INT.match(s) or not INT.match(e):
                    err(where, 'step %d is not a delay and two frame numbers' % k)
                    continue
                if float(d) > 1.0 and not 0 <= int(s) < int(e) < hint_frames:
                    err(where, 'step %d plays frames %s-%s, outside the %d frames of the hint video'
                        % (k, s, e, hint_frames))
        for v in sorted(i for t in HINT_TRIGGERS.values() for i in t):
            if v not in seen:
                err(rel, 'no hint steps for trigger value index %d' % v)
    text = read_text(root, sd.HINT_STATEMENTS, err)
    if text is not None:
        lines = text.split('\n')[:-1]
        if len(lines) > sd.STATEMENTS:
            err(sd.HINT_STATEMENTS, '%d statements, at most %d are read' % (len(lines), sd.STATEMENTS))
        for n, line in enumerate(lines, 1):
            if len(line) + 1 > sd.DB_LINE_MAX:
                err('%s:%d' % (sd.HINT_STATEMENTS, n), 'statement longer than %d characters' % (sd.DB_LINE_MAX - 1))


# ---- labelling files -----------------------------------------------------------------------------

LABEL_LINE = re.compile(r'^(U|L|T11|T12|T13|T15) ("[^"#]*"|[^ "#]+) (\S+) (\S+) ( *#.*)?$')
OUTLINE_LINE = re.compile(r'^[PVE] (\S+) (\S+) (\S+) #.*$')


def check_labels(root, rel, outline_allowed, err):
    text = read_text(root, rel, err)
    if text is None:
        return
    if not text.endswith('\n'):
        err(rel, 'last line has no line end')
    intended, points = [], 0
    for n, line in enumerate(text.split('\n')[:-1], 1):
        where = '%s:%d' % (rel, n)
        if len(line) + 1 > sd.LABEL_LINE_MAX:
            err(where, 'line longer than %d characters' % sd.LABEL_LINE_MAX)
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
        m = LABEL_LINE.match(line + ' ' if not line.endswith(' ') and '#' not in line else line)
        if not m or not line.rstrip().endswith(' ') and '#' not in line and not line.endswith(' '):
            err(where, 'label line must be a keyword, a text, x and y, each followed by a blank')
            continue
        txt = m.group(2).strip('"')
        if len(txt) > sd.LABEL_TEXT_MAX:
            err(where, 'label text longer than %d characters' % sd.LABEL_TEXT_MAX)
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

def check_placement(records, err):
    for v, r in sorted(records.items()):
        where = '%s:%d' % (sd.DB_FILE, r['line'])
        f = {k: _num(r[k]) for k in ('label_x', 'label_y', 'alt_label_x', 'alt_label_y', 'master_x', 'master_y',
                                     'master_w', 'master_h', 'master_click_x', 'master_click_y')}
        if None in f.values():
            continue
        pane = {'1': 'TORQ', '2': 'TORQ', '3': 'TORQ', '7': 'ECLSS'}.get(r['subsystem'])
        if pane and f['label_x'] > -99:
            (x0, x1), (y0, y1) = PANES[pane]
            if not (x0 <= f['label_x'] <= x1 and y0 <= f['label_y'] <= y1):
                err(where, '%s label at (%g, %g) lies outside the %s pane' % (r['name'], f['label_x'], f['label_y'], pane))
        if r['alt_view'] == '4' and f['alt_label_x'] > -99:
            (x0, x1), (y0, y1) = PANES['External Tank']
            if not (x0 <= f['alt_label_x'] <= x1 and y0 <= f['alt_label_y'] <= y1):
                err(where, '%s label lies outside the External Tank pane' % r['name'])
        on_master = 'LCC' in r['name'] or r['subsystem'] in ('1', '2', '3')
        if on_master:
            x, y, w, h = f['master_x'], f['master_y'], f['master_w'], f['master_h']
            if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > MASTER_W or y + h > MASTER_H:
                err(where, '%s has no place on the Master console' % r['name'])
            elif not (x <= f['master_click_x'] <= x + w and y <= f['master_click_y'] <= y + h):
                err(where, '%s Master click point lies outside its box' % r['name'])


# ---- model values --------------------------------------------------------------------------------

def colour(v, lim):
    fl, lo, hi, fh = lim
    if fl == lo == hi == fh == 0:
        return 'normal'
    if lo < v < hi:
        return 'normal'
    if v < fl or v > fh:
        return 'fail'
    if fl < v < lo or hi < v < fh:
        return 'warning'
    return 'edge'


def colours(xs, lim):
    """{colour: how many of xs read in it}, as colour() gives it, counted on the sorted values."""
    fl, lo, hi, fh = lim
    if fl == lo == hi == fh == 0:
        return {'normal': len(xs)} if xs else {}
    if not fl <= lo < hi <= fh:
        out = {}
        for x in xs:
            c = colour(x, lim)
            out[c] = out.get(c, 0) + 1
        return out
    s = sorted(xs)

    def between(a, b):
        return max(0, bisect.bisect_left(s, b) - bisect.bisect_right(s, a))
    out = {'normal': between(lo, hi), 'fail': bisect.bisect_left(s, fl) + len(s) - bisect.bisect_right(s, fh),
           'warning': between(fl, lo) + between(hi, fh)}
    out['edge'] = len(s) - sum(out.values())
    return {c: n for c, n in out.items() if n}


def check_fixed_motions(kinds, series, err):
    """Variables whose motion the consoles rely on: clocks, the hint gate and the tank video's mass."""
    def var(v):
        return kinds.get(v, [None] * 6)
    if var(182)[5] != 'clock':
        err(sd.MODEL_DEF, 'value index 182 must follow the model clock (elapsed time of hints, weather and clocks)')
    gate = var(373)
    if gate[5] != 'const' or _num(gate[4] or '') != 1:
        err(sd.MODEL_DEF, 'value index 373 must stay 1, or no hint ever plays')
    for v in (229, 230):
        if _num(var(v)[4] or '') in (None, 0) or var(v)[5] != 'const':
            err(sd.MODEL_DEF, 'value index %d must stay non-zero, or its console plays no hints' % v)
    for v in (157, 168):
        if (_num(var(v)[4] or '') or 0) <= 0:
            err(sd.MODEL_DEF, 'value index %d (heart rate) must be positive to give a beat length' % v)
    vals = series.get(104)
    if vals:
        if min(vals) < 0 or max(vals) > 226236:
            err(sd.MODEL_DEF, 'value index 104 leaves 0-226236, where the External Tank video stops following it')


def check_model_rules(records, kinds, err):
    """The model behaves as the consoles show it: an LCC shows the measurement it watches, a read-out of a
    command shows that command, a command keeps what it was given, a malfunction moves a measurement."""
    by_name = {name_key(w[2]): v for v, w in kinds.items()}
    motion = {v: w.motion for v, w in kinds.items()}

    def limits(v):
        return [_num(records[v][k]) for k in ('fail_low', 'low', 'high', 'fail_high')] if v in records else None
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
    triggers = {v for t in HINT_TRIGGERS.values() for v in t}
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
    return [_num(r[k]) for k in ('fail_low', 'low', 'high', 'fail_high')]


class Tables:
    """The rules' tables under data/: what each malfunction moves (data/malfunctions.tsv), the consoles
    that colour measurements by their limits (data/consoles.tsv) and an engine's readings that do not
    follow its power level (data/unpowered.tsv). TableError when one cannot be read."""

    def __init__(self, data_dir=sd.DATA_DIR):
        try:
            self.effects = sd.load_malfunctions(os.path.join(data_dir, sd.MALFUNCTIONS_TABLE))
            self.consoles = sd.load_consoles(os.path.join(data_dir, sd.CONSOLES_TABLE))
            self.unpowered = sd.load_unpowered(os.path.join(data_dir, sd.UNPOWERED_TABLE))
        except (OSError, UnicodeDecodeError) as e:
            raise sd.TableError('%s: %s' % (data_dir, e))


def check_values(records, kinds, off, on, tables, err):
    """With nothing on (`off`) analog values are mostly normal (a malfunction a hint announces keeps its
    measurement out of its band while it is on and while it comes back); each console shows its three
    limit colours: normal and a warning by drift with nothing on, a failure through a malfunction or a
    command (`on`)."""
    drift = {c: False for c in tables.consoles}
    fails = {c: False for c in tables.consoles}
    for v, r in sorted(records.items()):
        if v not in off:
            continue
        w = kinds[v]
        lim = limits_of(r)
        if None in lim:
            continue
        vals = off[v]
        normal = colours(vals, lim).get('normal', 0) / len(vals)
        where = '%s:%d' % (sd.DB_FILE, r['line'])
        if w[3] == '1' and normal < 0.5:
            err(where, '%s is normal only %d%% of the time' % (r['name'], 100 * normal))
        calm = set(colours(off.get(v, []), lim))
        failed = 'fail' in colours(on.get(v, []), lim)
        for c, pick in tables.consoles.items():
            if pick(r):
                drift[c] = drift[c] or {'normal', 'warning'} <= calm
                fails[c] = fails[c] or failed
    for c in tables.consoles:
        if not drift[c]:
            err(sd.DB_FILE, 'no measurement of the %s console drifts into a warning with no malfunction on' % c)
        if not fails[c]:
            err(sd.DB_FILE, 'no malfunction or command fails a measurement of the %s console' % c)
    # heart beat: the unscaled inverse transform of the 64 bins must stay inside the trace window
    re_, im_ = [_num(kinds[v][4]) if v in kinds else 0.0 for v in HEART_REAL], \
        [_num(kinds[v][4]) if v in kinds else 0.0 for v in HEART_IMAG]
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
    with none on and nothing commanded (`off`) none does, and only those upset a measurement."""
    hint = {v for t in HINT_TRIGGERS.values() for v in t}
    for v, r in sorted(records.items()):
        lim = limits_of(r)
        if v not in off or kinds[v][3] != '1' or None in lim or not any(lim):
            continue
        motion, args = kinds[v].motion[:2]
        lo, hi = min(off[v]), max(off[v])
        if motion in ('sine', 'noise'):
            init = float(kinds[v][4])
            lo, hi = min(lo, init - abs(args[0])), max(hi, init + abs(args[0]))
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


def check_malfunctions_shown(records, kinds, err):
    """Each malfunction a hint announces moves something a console shows, itself or through what follows it."""
    def at(r, k):
        x = _num(r[k])
        return -99 if x is None else x

    def shown(v):
        r = records.get(v)
        return bool(r) and (at(r, 'label_x') > -99 or r['alt_view'] == '4' and at(r, 'alt_label_x') > -99 or
                            'LCC' in r['name'] or r['subsystem'] in ('1', '2', '3') and at(r, 'master_w') > 0 or
                            v in WEATHER_PANEL or v in TANK_READOUTS or v in CREW_PANELS)
    motion = {v: w.motion for v, w in kinds.items()}
    followers = {}
    for v, m in motion.items():
        for source in (m[2] if m[0] == 'follow' else None, m[4] and m[4][0]):
            if source:
                followers.setdefault(name_key(source), []).append(v)
    for t in sorted(v for pair in HINT_TRIGGERS.values() for v in pair):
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


def _failing_side(x, lim):
    return 1 if x > lim[3] else -1 if x < lim[0] else 0


def _first_failing(xs, lim):
    """The first of xs beyond its failure limits, or None."""
    if not xs or lim[0] <= min(xs) and max(xs) <= lim[3]:
        return None
    return next((x for x in xs if _failing_side(x, lim)), None)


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
        lim, xs = limits_of(records[v]), calm[v]
        bad = _first_failing(xs, lim)
        if bad is not None:
            err('%s:%d' % (sd.DB_FILE, records[v]['line']),
                '%s reads %g with every malfunction and hint trigger off, beyond its failure limits %g and %g'
                % (records[v]['name'], bad, lim[0], lim[3]))


def _wrong_step(model, quiet, m, v, side, lim, first):
    """The first step of v away from its failure side after m is switched on, at every phase of the motions
    it rides on, until it fails: (from, to, seconds after) or None."""
    starts = range(first, first + 240, 30)
    runs = model.series_of([(start + MALFUNCTION_REACH + 1, quiet + _switch(m, start), [v]) for start in starts])
    for start, run in zip(starts, runs):
        y = run[v]
        for t in range(start, start + MALFUNCTION_REACH):
            if _failing_side(y[t], lim) == side:
                break
            if (y[t + 1] - y[t]) * side <= 0:
                return y[t], y[t + 1], t + 1 - start
    return None


def _shown_failing(records, v):
    """Whether a console colours v by its limits: on a pane, the tank's view, the Master's engine tabs or
    its LCC tab."""
    r = records.get(v)
    if not r or None in limits_of(r) or not any(limits_of(r)):
        return False
    at = {k: _num(r[k]) if _num(r[k]) is not None else -99 for k in ('label_x', 'alt_label_x', 'master_w')}
    return (r['subsystem'] in ('1', '2', '3', '7') and at['label_x'] > -99 or
            r['alt_view'] == '4' and at['alt_label_x'] > -99 or 'LCC' in r['name'] or
            r['subsystem'] in ('1', '2', '3') and at['master_w'] > 0)


def _effect_seen(records, x, v, side, seen, on_at):
    """Whether v, moved by a malfunction switched on at on_at, shows as `seen` says in its direction."""
    ys = x[v][on_at:on_at + MALFUNCTION_REACH + 1]
    if seen == 'storm':
        return any(WEATHER_WORDS.get(int(y)) in STORMY for y in ys)
    lim = limits_of(records[v])
    want = 'fail' if seen == 'fail' else 'warning'
    return any(colour(y, lim) == want and (y > lim[2] if side > 0 else y < lim[1]) for y in ys)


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
            elif not _effect_seen(records, x, v, side, seen, on_at):
                err(sd.MODEL_DEF, 'malfunction %s does not take %s %s to a %s within %d model seconds'
                    % (name, var, 'up' if side > 0 else 'down', 'stormy weather word' if seen == 'storm' else
                       seen, MALFUNCTION_REACH))
            else:
                shown = shown or seen == 'storm' or seen == 'fail' and _shown_failing(records, v)
        if m not in commanded:
            continue
        if effects and not shown:
            err(sd.MODEL_DEF, 'malfunction %s fails nothing a console colours or an LCC shows' % name)
        failed = {}
        for v in measured:
            lim = limits_of(records[v])
            first = _first_failing(x[v][on_at:on_at + MALFUNCTION_REACH + 1], lim)
            side = 0 if first is None else _failing_side(first, lim)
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
        for v in measured:
            if v == m:
                continue
            back = [(t, y) for t, y in enumerate(x[v]) if t > off_at + MALFUNCTION_REACH and
                    abs(y - calm[v][t]) > 1e-6 * (1 + abs(y))]
            if back:
                t, y = back[0]
                err(sd.MODEL_DEF, '%s stays at %g (%g without it) %d s after %s is switched off'
                    % (kinds[v][2], y, calm[v][t], t - off_at, name))
                continue
            # the way back is no steeper than the way out; the value's own motion may slow the one and
            # speed the other
            steps = [abs(b - a) for a, b in zip(x[v], x[v][1:])]
            own = max(abs(b - a) for a, b in zip(calm[v], calm[v][1:]))
            came, went = max(steps[on_at - 1:off_at - 1]), max(steps[off_at - 1:off_at + MALFUNCTION_REACH])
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
        engine = [v for v, w in sorted(kinds.items()) if w[2].startswith('T%d_' % n) and w[3] == '1' and
                  v in records and any(limits_of(records[v])) and not w[2].endswith(tables.unpowered)]
        if shdn is None or ign is None or not engine:
            continue
        held = quiet + _switch(shdn, down_at) + _switch(ign, ignite_at)
        x, calm = model.series(700, held, engine), model.series(700, quiet, engine)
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
                rise = max(b - a for a, b in zip(still[v][down_at:], y[v][down_at:]))
                if rise > 1e-6 * (1 + max(abs(a) for a in still[v])):
                    err(sd.MODEL_DEF, '%s raises %s by %g with %s on'
                        % (kinds[c][2], kinds[v][2], rise, kinds[shdn][2]))


def check_model_behaviour(records, kinds, model, tables, err):
    """The model as a running vehicle: the natural run (malfunctions come and go), the run with nothing on
    and the run with every malfunction and command that upsets a measurement on."""
    end = 2000
    causes = upset_triggers(kinds)
    # the host alone: every malfunction and hint trigger held off, then one cause at a time
    quiet = _set([v for v, w in sorted(kinds.items())
                  if w[2].startswith('MAL_') or any(v in t for t in HINT_TRIGGERS.values())], 0.0)
    series, off, on, calm = model.series_of([(end, (), None), (end, _set(causes, 0.0), None),
                                             (end, _set(causes, 1.0), None), (end, quiet, None)])
    check_model_rules(records, kinds, err)
    check_causes(records, kinds, off, err)
    check_values(records, kinds, off, on, tables, err)
    check_fixed_motions(kinds, series, err)
    check_countdown(kinds, model, err)
    check_tanks(kinds, model, off, err)
    check_weather(kinds, [('', series), (' with nothing on', off), (' with every malfunction on', on)], err)
    check_malfunctions_shown(records, kinds, err)
    check_discretes(records, kinds, err)
    check_calm(records, kinds, calm, err)
    check_malfunctions(records, kinds, model, quiet, tables, err)
    check_relief(records, kinds, model, quiet, err)
    check_shutdowns(records, kinds, model, quiet, tables, err)


# ---- pictures and videos -------------------------------------------------------------------------

def jpeg_size(data):
    if data[:2] != b'\xff\xd8':
        return None
    p = 2
    while p + 9 < len(data):
        if data[p] != 0xFF:
            return None
        marker, length = data[p + 1], struct.unpack('>H', data[p + 2:p + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack('>HH', data[p + 5:p + 9])
            return w, h
        p += 2 + length
    return None


def check_pictures(root, err):
    from media import BIOMED, LAUNCHER
    want = {'Data/OrvenMain/SKR_112_Launcher%s.jpg' % m: s for m, s in LAUNCHER.items()}
    for mode, ((hw, hh), (lw, lh)) in BIOMED.items():
        want['Data/Biomed/EcgHeart_%s_%dx%d.jpg' % (mode, hw, hh)] = (hw, hh)
        want['Data/Biomed/RespLung_%s_%dx%d.jpg' % (mode, hw, hh)] = (hw, hh)
        want['Data/Biomed/EcgLegend_%s_%dx%d.jpg' % (mode, lw, lh)] = (lw, lh)
    for rel, size in want.items():
        data = read_file(root, rel, err)
        if data is None:
            continue
        got = jpeg_size(data)
        if got != size:
            err(rel, 'JPEG of %s, expected %dx%d' % (got, size[0], size[1]))
    data = read_file(root, sd.COCKPIT, err)
    if data is None:
        return
    try:
        (magic, size, _r, off, hdr, w, h, planes, bits, comp) = struct.unpack('<2sIIIIiiHHI', data[:34])
        if magic != b'BM' or size != len(data) or hdr != 40 or (w, h) != (1024, 1280) or bits != 24 or comp != 0 \
                or off + ((w * 3 + 3) // 4 * 4) * abs(h) > len(data):
            err(sd.COCKPIT, 'not an uncompressed 24-bit 1024x1280 bitmap with a 40-byte header')
    except struct.error:
        err(sd.COCKPIT, 'unreadable')


def check_video(root, rel, size, frames, handler, err, audio=False, decodes=None, fps=None):
    data = read_file(root, rel, err)
    if data is None:
        return None
    try:
        info = avi.inspect(data)
    except avi.AviError as e:
        err(rel, str(e))
        return None
    if (info['frame_width'], info['frame_height']) != size or (info['width'], info['height']) != size:
        err(rel, 'frames of %dx%d, expected %dx%d' % (info['frame_width'], info['frame_height'], *size))
    if (size[0] * 3) % 4:
        err(rel, 'frame rows of %d bytes are not a multiple of 4' % (size[0] * 3))
    if info['frame_count'] < frames:
        err(rel, '%d frames, the consoles read frames up to %d' % (info['frame_count'], frames - 1))
    if len(info['key_frames']) != info['frame_count'] or 0 in info['frame_sizes']:
        err(rel, 'every frame must be a non-empty key frame (%d of %d are)' % (len(info['key_frames']),
                                                                            info['frame_count']))
    if info['handler'] != handler or info['compression'] != handler:
        err(rel, 'video codec %r, expected %r' % (info['handler'], handler))
    sugg = info['video_header']['dwSuggestedBufferSize']
    if sugg and sugg < info['largest_frame']:
        err(rel, 'suggested buffer of %d bytes is smaller than the largest frame (%d)' % (sugg, info['largest_frame']))
    if fps and abs(info['fps'] - fps) > 1e-6:
        err(rel, '%g frames a second, expected %g' % (info['fps'], fps))
    a = info['audio']
    if audio:
        if not a or a['format_tag'] != 1 or a['sample_rate'] != 44100 or a['bits'] != 16:
            err(rel, 'needs a PCM 16-bit 44.1 kHz sound stream')
        elif not info['audio_chunks'] or abs(a['bytes_per_frame'] - a['bytes'] / info['frame_count']) > a['block_align']:
            err(rel, 'sound stream header gives %d bytes a frame, its chunks hold %.1f'
                % (a['bytes_per_frame'], a['bytes'] / max(1, info['frame_count'])))
    elif a:
        err(rel, 'has a sound stream the pane does not expect')
    if decodes:
        status, _, why = decodes.result(rel)
        if status != 0 or why.strip():
            err(rel, 'libavcodec does not decode it cleanly: %s' % why.strip()[:300])
    return info


# the videos as the consoles show them: size, codec; the frames whose decoding is checked
VIDEOS = {sd.HINT_VIDEO: ((200, 144), b'cvid'), sd.WEATHER_VIDEO: ((560, 400), b'cvid'),
          sd.TANK_VIDEO: ((1040, 749), b'MPNG')}
WEATHER_FRAMES, TANK_FRAMES = (0, 5, 6, 129, 385, 642), (0, 50, 100)


def hint_frames_checked(hint_frames):
    return 0, 105, max(0, hint_frames - 1)


class Decodes:
    """libavcodec's decoding of each video and of single frames, all started at once and read when a check
    asks, so that they run while the model is checked."""

    def __init__(self, root, hint_frames):
        self.tmp = tempfile.TemporaryDirectory()
        self.runs = {}
        for rel in VIDEOS:
            f = open_regular(root, rel, lambda where, what: None)
            if f is not None:
                f.close()
                self._start(rel, ['-i', os.path.join(root, rel), '-map', '0:v', '-f', 'null', '-'])
        frames = {sd.WEATHER_VIDEO: WEATHER_FRAMES, sd.HINT_VIDEO: hint_frames_checked(hint_frames),
                  sd.TANK_VIDEO: TANK_FRAMES}
        for rel, numbers in frames.items():
            data = read_file(root, rel, lambda where, what: None)
            for n in numbers:
                self._frame(data, rel, n)

    def _start(self, key, args, out=None):
        name = os.path.join(self.tmp.name, str(len(self.runs)))
        with open(name + '.err', 'wb') as errors, open(out or os.devnull, 'wb') as stdout:
            p = subprocess.Popen(['ffmpeg', '-nostdin', '-v', 'error'] + args, stdin=subprocess.DEVNULL,
                                 stdout=stdout, stderr=errors)
        self.runs[key] = (p, name + '.err', out)

    def _frame(self, data, rel, n):
        """Starts decoding frame n as the trainer's reader finds it (through the index), on its own."""
        try:
            info = avi.inspect(data) if data is not None else None
        except avi.AviError:
            info = None
        if not info or n >= info['frame_count'] or not info['frame_sizes'][n]:
            return
        (w, h), handler = VIDEOS[rel]
        at = info['movi_pos'] + 4 + info['frame_offsets'][n]      # the reader reads the chunk's size here
        chunk = data[at + 4:at + 4 + struct.unpack_from('<I', data, at)[0]]
        one = os.path.join(self.tmp.name, '%d.avi' % len(self.runs))
        avi.write(one, [chunk], w, h, 1, handler)
        self._start((rel, n), ['-i', one, '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-y',
                               one + '.rgb'], one + '.rgb')

    def result(self, key):
        """(exit status, output, what it said on standard error) of a decoding started; status None for none."""
        if key not in self.runs:
            return None, b'', ''
        p, errors, out = self.runs[key]
        status = p.wait()
        with open(errors, 'rb') as f:
            why = f.read().decode('utf-8', 'replace')
        data = b''
        if out and os.path.exists(out):
            with open(out, 'rb') as f:
                data = f.read()
        return status, data, why

    def frame(self, rel, n):
        """Frame n of the video at rel decoded by libavcodec, as RGB bytes, or None."""
        status, rgb, _ = self.result((rel, n))
        (w, h), _ = VIDEOS[rel]
        return rgb if status == 0 and len(rgb) == 3 * w * h else None

    def close(self):
        for p, _, _ in self.runs.values():
            p.wait()
        self.tmp.cleanup()


def check_frame_numbers(decodes, rel, size, scale, frames, err):
    """Frames decoded by libavcodec show their own number where the generator drew it."""
    from media import number_box
    w, h = size
    bx, by = number_box(w, h, scale)
    for n in frames:
        rgb = decodes.frame(rel, n)
        if rgb is None:
            err(rel, 'frame %d does not decode' % n)
            continue
        for k, want in cinepak.number_blocks(n, bx, by, scale, 3, w // 4).items():
            row, col = divmod(k, w // 4)
            o = 3 * ((4 * row + 1) * w + 4 * col + 1)
            level = sum(rgb[o:o + 3]) / 3
            if (level > 128) != (want == cinepak.WHITE):
                err(rel, 'frame %d does not show the number %d' % (n, n))
                break


def check_videos(root, hint_frames, err, decodes):
    """The three videos; with `decodes`, as libavcodec decodes them."""
    for rel, frames in ((sd.HINT_VIDEO, hint_frames), (sd.WEATHER_VIDEO, 643), (sd.TANK_VIDEO, 101)):
        size, handler = VIDEOS[rel]
        check_video(root, rel, size, frames, handler, err, audio=rel == sd.HINT_VIDEO, decodes=decodes,
                    fps=30 if rel == sd.HINT_VIDEO else None)
    if decodes:
        from media import HINT_SCALE, WEATHER_SCALE
        check_frame_numbers(decodes, sd.WEATHER_VIDEO, VIDEOS[sd.WEATHER_VIDEO][0], WEATHER_SCALE, WEATHER_FRAMES, err)
        check_frame_numbers(decodes, sd.HINT_VIDEO, VIDEOS[sd.HINT_VIDEO][0], HINT_SCALE,
                            hint_frames_checked(hint_frames), err)


def check_tank_frames(root, records, decodes, err):
    """The tank video darkens, as a level falls, only the tank under that level's caption ("LH2 TANK"
    for ET_LH2_LVL), and empties it: the pane follows the mass at value index 104 alone, so the other
    tank must stay as it is in every frame."""
    rel, ((w, h), _), followed = sd.TANK_VIDEO, VIDEOS[sd.TANK_VIDEO], 104
    text = read_text(root, sd.TANK_LABELS, err)
    frames = {n: decodes.frame(rel, n) for n in TANK_FRAMES}
    if text is None or None in frames.values():
        err(rel, 'frames 0, 50 and 100 do not decode')
        return
    (_, pw), (_, ph) = PANES['External Tank']
    zoom = min(pw / w, ph / h)      # the pane fits the frame, centred, y up
    dx, dy = (pw - w * zoom) / 2, (ph - h * zoom) / 2
    full = frames[0]

    def lums(rgb):
        """Each pixel's r + g + b, by its place y * w + x."""
        return list(map(operator.add, map(operator.add, rgb[0::3], rgb[1::3]), rgb[2::3]))
    colours0, lum0 = list(zip(full[0::3], full[1::3], full[2::3])), lums(full)

    def region(x, y):
        """The pixels of frame 0 joined to (x, y) through pixels of its colour: the tank it lies on. Filled a
        row's run at a time, with one seed for each run of the colour above and below it."""
        start = y * w + x
        want, seen, todo = colours0[start], set(), [start]
        while todo:
            i = todo.pop()
            if i in seen:
                continue
            row = i - i % w
            lo = hi = i
            while lo > row and colours0[lo - 1] == want:
                lo -= 1
            while hi + 1 < row + w and colours0[hi + 1] == want:
                hi += 1
            seen.update(range(lo, hi + 1))
            for side in (-w, w):
                if not 0 <= row + side < w * h:
                    continue
                before = False
                for k in range(lo + side, hi + side + 1):
                    here = colours0[k] == want
                    if here and not before and k not in seen:
                        todo.append(k)
                    before = here
        return seen

    lum_at = {n: lums(frames[n]) for n in TANK_FRAMES[1:]}
    tanks = {}
    for _, _, txt, x, y in readers.label_reader(text):
        if txt.endswith(' TANK'):
            fx, fy = int((x - dx) / zoom), int(h - 1 - (y - dy) / zoom)
            tanks[txt] = region(fx, fy) if 0 <= fx < w and 0 <= fy < h and lum0[fy * w + fx] > 150 else set()
    for level, (mass, _, _) in sorted(TANKS.items()):
        caption = '%s TANK' % records.get(level, {}).get('name', '_?').split('_')[1]
        mine = tanks.get(caption)
        if not mine:
            err(sd.TANK_LABELS, 'no caption "%s" on a full tank of frame 0' % caption)
            continue
        for n in (50, 100):
            dark = {i for i in mine if lum0[i] - lum_at[n][i] > 150}
            if mass != followed and dark:
                err(rel, 'frame %d darkens the tank captioned %s, whose level the frames do not follow' % (n, caption))
            elif mass == followed and len(dark) < len(mine) * n / 100 * 0.8:
                err(rel, 'frame %d (%s at %d%%) darkens %d of the %d pixels of the tank captioned %s'
                    % (n, records[level]['name'], 100 - n, len(dark), len(mine), caption))


def validate(root, host, decode=True, host_seconds=HOST_SECONDS, tables=None):
    """The breaches of the directory at root, one line each; `tables` the rules' tables (data/'s by
    default)."""
    tables = tables or Tables()
    err = Report()
    try:
        hint = read_file(root, sd.HINT_VIDEO, lambda where, what: None)
        hint_frames = avi.inspect(hint)['frame_count'] if hint is not None else 0
    except avi.AviError:
        hint_frames = 0
    decodes = Decodes(root, hint_frames) if decode else None
    try:
        return _validate(root, host, host_seconds, hint_frames, decodes, tables, err)
    finally:
        if decodes:
            decodes.close()


def _validate(root, host, host_seconds, hint_frames, decodes, tables, err):
    records = check_database(root, err)
    check_blocks(records, err)
    model = check_model(root, records, host, host_seconds, err)
    check_names_file(root, records, err)
    check_server(root, err)
    check_hints(root, records, hint_frames, err)
    check_labels(root, sd.TORQ_LABELS, True, err)
    check_labels(root, sd.TANK_LABELS, True, err)
    check_labels(root, sd.ECLSS_LABELS, False, err)
    check_placement(records, err)
    if model is not None:
        kinds, engine = model
        try:
            check_model_behaviour(records, kinds, engine, tables, err)
        except HostFault as e:
            err('model host %s' % host, str(e))
        finally:
            engine.close()
    check_pictures(root, err)
    check_videos(root, hint_frames, err, decodes)
    if decodes and records:
        check_tank_frames(root, records, decodes, err)
    return err.errors


def main(argv=None):
    ap = argparse.ArgumentParser(description='Checks a sample working directory against the readers\' rules.')
    ap.add_argument('dir')
    ap.add_argument('--host', required=True, help='the emulated model host (orven-modelhost) that reads the model')
    ap.add_argument('--no-decode', action='store_true', help='skip decoding the videos with ffmpeg')
    ap.add_argument('--host-seconds', type=float, default=HOST_SECONDS,
                    help='the longest the host may take for its verdict or one series (default %(default)g)')
    a = ap.parse_args(argv)
    if not 0 < a.host_seconds <= 3600:
        ap.error('--host-seconds takes a number above 0, at most 3600')
    try:
        tables = Tables()
    except sd.TableError as e:
        print('validate.py: %s' % e, file=sys.stderr)
        return 2
    errors = validate(a.dir, a.host, not a.no_decode, a.host_seconds, tables)
    for e in errors:
        print(e)
    if errors:
        print('validate.py: %d breaches in %s' % (len(errors), a.dir), file=sys.stderr)
        return 1
    print('validate.py: %s meets every rule' % a.dir)
    return 0


if __name__ == '__main__':
    sys.exit(main())
