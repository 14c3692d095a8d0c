"""The validator's checks of the pictures and videos: sizes and formats as the panes read them, and the
videos as libavcodec decodes them (started at once, read when a check asks)."""

import operator
import os
import struct
import subprocess
import tempfile

import avi
import cinepak
import readers
import sampledata as sd
from common import IDX, PANES, TANKS
from filechecks import open_regular, read_file, read_text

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
    for ET_LH2_LVL), and empties it: the pane follows the mass at kTankMassIndex alone, so the other
    tank must stay as it is in every frame."""
    rel, ((w, h), _), followed = sd.TANK_VIDEO, VIDEOS[sd.TANK_VIDEO], IDX['kTankMassIndex']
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
