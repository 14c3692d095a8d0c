"""The validator's client of the emulated model host (orven-modelhost --series): its verdict on a model
file and the series of values it computes, every wait bounded and what is kept of its output capped."""

import array
import collections.abc
import fcntl
import os
import re
import select
import signal
import subprocess
import sys
import time

from common import quote

# ---- the model definition as the emulated host reads it ------------------------------------------

VERDICT_REASON = re.compile(r'line (\d+): (.*)')
# the longest the model host may take to give its verdict or one series
HOST_SECONDS = 60
# the most of a verdict kept: every line of the largest model the host reads, and room to spare
VERDICT_MAX = 256 << 20
# a series' head line, kept beside its values
SERIES_HEAD_MAX = 64


def name_key(name):
    """A variable name as the host compares it: upper case, ':' read as '_'."""
    return name.upper().replace(':', '_')


# a band's code in a series, as the word the checks use: where a value stands against its limits as the
# consoles colour it ('edge': on a limit, where a console keeps the colour it showed)
BANDS = ('normal', 'warning', 'fail', 'edge')
BAND_OF_CODE = {float(k): band for k, band in enumerate(BANDS)}
BAND_CODES = frozenset(BAND_OF_CODE)


class VarLine(tuple):
    """A variable as the host reads it: the words of its var line up to its motion ("var", index, name,
    kind, initial, motion), then its line of the verdict. The rest is read from that line when asked: its
    `motion` (motion, numbers, followed name, [(trigger, rate, target)...] of its upsets, (name, full value)
    of its scale or None), the names of its `gates` and the (low, high) `reach` of the values it can take
    with nothing on and nothing commanded. So a model of a million variables keeps one short tuple each."""
    __slots__ = ()

    @property
    def motion(self):
        return _host_fields(self[6])[1]

    @property
    def gates(self):
        return _host_fields(self[6])[2]

    @property
    def reach(self):
        return _host_fields(self[6])[3]


class Bands:
    """{value index: the band (a word of BANDS) of each value} as get() gives it, read from the host's series
    only for the variables asked for (most series carry bands that no check reads); HostFault when a code
    there is no band's."""
    def __init__(self, values, row, columns, names):
        self._values, self._row, self._columns, self._names = values, row, columns, names
        self._words = {}

    def get(self, v, default=None):
        if v not in self._columns:
            return default
        if v not in self._words:
            self._words[v] = self.words(v, 0)
        return self._words[v]

    def words(self, v, start, stop=None):
        """The bands of v's samples start to stop (not included; the last with None), or None for a variable
        without bands."""
        if v not in self._columns:
            return None
        if stop is None:
            stop = len(self._values) // self._row
        if v in self._words:
            return self._words[v][start:stop]
        first = self._columns[v] + self._row * max(start, 0)
        codes = self._values[first:max(first, self._columns[v] + self._row * stop):self._row]
        if not BAND_CODES.issuperset(codes):
            raise HostFault('answers a series with a band of %s that is no band' % self._names[v])
        return list(map(BAND_OF_CODE.__getitem__, codes))


class Series(collections.abc.Mapping):
    """{value index: its values}, each taken from the host's series when first asked for (most series carry
    variables that no check reads), and `bands` (Bands) of the values the host was given limits for."""
    def __init__(self, values, row, columns, bands):
        self._values, self._row, self._columns, self._taken = values, row, columns, {}
        self.bands = bands

    def __getitem__(self, v):
        if v not in self._taken:
            self._taken[v] = self._values[self._columns[v]::self._row]
        return self._taken[v]

    def __contains__(self, v):
        return v in self._columns

    def __iter__(self):
        return iter(self._columns)

    def __len__(self):
        return len(self._columns)


class HostFault(Exception):
    """The model host did not answer as it must: it cannot be run, ended without a verdict, took too long,
    or answered what no host gives."""


def _host_fields(text):
    """A line of the host's verdict as (the words of its var line from its line number on, motion, gates,
    reach), as VarLine gives them; ValueError for a line no host gives."""
    head, source, upset, gates, scale, reach = text.split(' ; ')
    low, high = reach.split(' ')
    words = head.split(' ')
    upset = [] if upset == '-' else upset.split(' ')
    if len(words) < 6 or len(upset) % 3 or int(words[1]) < 0:
        raise ValueError
    upsets = [(upset[k], float(upset[k + 1]), float(upset[k + 2])) for k in range(0, len(upset), 3)]
    if scale != '-':
        name, full = scale.split(' ')
        scale = (name, float(full))
    else:
        scale = None
    motion = (words[5], [float(x) for x in words[6:]], None if source == '-' else source, upsets, scale)
    return words, motion, gates.split(), (float(low), float(high))


def host_vars(lines):
    """The variables of the host's verdict lines: (line, VarLine) each, in their order; HostFault for a line
    no host gives. A line without upsets or scale, most of a large model, is checked without keeping its
    fields; the short words many variables share are kept once."""
    shared = {}
    for text in lines:
        try:
            head, _, upset, _, scale, reach = text.split(' ; ')
            if upset == '-' and scale == '-':
                low, high = reach.split(' ')
                float(low), float(high)
                words = head.split(' ')
                line, index, name, kind, initial, motion = words[:6]
                for x in words[6:]:
                    float(x)
                if int(index) < 0:
                    raise ValueError
            else:
                line, index, name, kind, initial, motion = _host_fields(text)[0][:6]
            yield int(line), VarLine(('var', index, name, shared.setdefault(kind, kind),
                                      shared.setdefault(initial, initial), shared.setdefault(motion, motion), text))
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
        # {value index: name}; {value index: its four limits as the data base's text}, whose bands every
        # series gives beside the watched values
        self.names, self.limits = {}, {}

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
        computes them, each a line for host_vars), or (line, reason) where the host refuses the file (line 0: the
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
        return (int(head[0].split()[1]), head[1][len('model '):] if named else None,
                lambda: out.decode('ascii', 'replace').split('\n')[2 if named else 1:-1])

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
        """Series {value index: its values at model times 0, 1, ... end - 1 s, an array of doubles}, of the
        variables in `watch` (every variable without it), each (time, value index, value) of `commands` given
        at its model time; with the bands of those of them in `limits`."""
        return self.series_of([(end, commands, watch)])[0]

    def series_of(self, asks):
        """series(*ask) of each ask, asked of the host at once so that it computes them side by side."""
        request, watches = [], []
        for end, commands, watch in asks:
            watch = sorted(self.names) if watch is None else list(watch)
            watches.append((watch, [v for v in watch if v in self.limits]))
            request += ['watch ' + ' '.join(self.names[v] for v in watch), 'times 0 %d 1' % (end - 1)]
            request += ['band %s %s' % (self.names[v], ' '.join(self.limits[v])) for v in watches[-1][1]]
            request += ['at %r APPLY %r TO %s;' % (float(t), float(x), self.names[v]) for t, v, x in commands]
            request.append('run')
        self.room = len(self.out) + sum(SERIES_HEAD_MAX + 8 * end * (len(w) + len(b) + 1)
                                        for (end, _, _), (w, b) in zip(asks, watches))
        deadline = time.monotonic() + self.seconds * len(asks)
        self._send('\n'.join(request + ['']), deadline)
        return [self._series(end, w, deadline) for (end, _, _), w in zip(asks, watches)]

    def _series(self, end, watched, deadline):
        """The next series the host prints, of `watched` (the watched value indexes, those of them with
        bands). Its sample k must stand at model time k s and its bands be codes of BANDS (told as a band is
        read): else it is the host's fault, not the model's."""
        watch, banded = watched
        while self.out.find(b'\n', 0, SERIES_HEAD_MAX) < 0 and len(self.out) < SERIES_HEAD_MAX:
            if not self._fill(deadline):
                raise self._ended(deadline)[1]
        nl = self.out.find(b'\n', 0, SERIES_HEAD_MAX)
        head = bytes(self.out[:max(nl, 0)])
        words = head.split()
        columns = len(watch) + len(banded)
        if len(words) != 3 or words[0] != b'series' or words[1:] != [b'%d' % end, b'%d' % columns]:
            self.close()
            raise HostFault('answers %s to a series' % quote(head.decode('ascii', 'replace')))
        size = 8 * end * (columns + 1)
        del self.out[:nl + 1]
        while len(self.out) < size:
            if not self._fill(deadline):
                raise self._ended(deadline)[1]
        values = array.array('d')
        with memoryview(self.out) as out:
            values.frombytes(out[:size])
        del self.out[:size]
        if sys.byteorder == 'big':
            values.byteswap()
        row = columns + 1
        clock = values[::row]
        if clock != array.array('d', range(end)):
            k = next(k for k, t in enumerate(clock) if t != k)
            self.close()
            raise HostFault('answers a series whose sample %d stands at model time %g s, not %d s' % (k, clock[k], k))
        bands = Bands(values, row, {v: len(watch) + k + 1 for k, v in enumerate(banded)}, self.names)
        return Series(values, row, {v: k + 1 for k, v in enumerate(watch)}, bands)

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
