"""Pictures (ImageMagick) and videos (ffmpeg) of the sample working directory, made once and cached.

Every product is keyed by a hash of the commands that make it and of the files they read, so a
second run copies the products from the cache folder instead of drawing and encoding them again.
"""

import array
import hashlib
import json
import math
import os
import shutil
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

import avi
import cinepak
import sampledata as sd

# the code that makes a product is part of its key, so a changed encoder makes its products anew
CODE = [os.path.join(os.path.dirname(os.path.abspath(__file__)), f) for f in ('media.py', 'cinepak.py', 'avi.py')]
FONT_FILE = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
IM_FONT = FONT_FILE if os.path.exists(FONT_FILE) else 'DejaVu-Sans-Bold'
FFMPEG = ['ffmpeg', '-nostdin', '-hide_banner', '-loglevel', 'error', '-y']

# weather radar video: (first frame, frame count, view); the pane's quadrant clicks jump between them
WEATHER_SEQUENCES = [(0, 129, 'all'), (129, 128, 'wind'), (257, 128, 'radar'), (385, 128, 'satellite'),
                     (513, 130, 'lightning')]
WEATHER_SIZE = (560, 400)
WEATHER_FPS = 15
WEATHER_SCALE = 1     # font block size of the frame number
HINT_SCALE = 1
HINT_SIZE = (200, 144)
HINT_FPS = 30
HINT_RATE = 44100
TANK_SIZE = (1040, 749)
TANK_FRAMES = 101
# the inside of the oxygen (upper) and hydrogen (lower) tanks: x0, y0, x1, y1, frame pixels y down
TANK_INSIDE = ((104, 34, 356, 316), (104, 384, 356, 636))
TANK_FUEL = '#ff8c1a'

LAUNCHER = {'1280x1024': (198, 765), '1024x768': (154, 568), '800x600': (116, 439)}
BIOMED = {'1280x1024': ((40, 40), (34, 98)), '1024x768': ((32, 32), (27, 73)), '800x600': ((25, 23), (21, 57))}


class MediaError(Exception):
    pass


def run(argv, cwd=None):
    p = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        raise MediaError('%s failed (%d): %s' % (argv[0], p.returncode, p.stderr.strip()[-2000:]))


class Cache:
    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)

    def key(self, recipe, inputs=()):
        h = hashlib.sha256(json.dumps(recipe, sort_keys=True).encode())
        for path in CODE + list(inputs):
            with open(path, 'rb') as f:
                h.update(hashlib.sha256(f.read()).digest())
        return h.hexdigest()[:24]

    def make(self, name, recipe, producer, inputs=()):
        """Path of the cached product; producer(tmp folder) makes it and returns its path when missing."""
        path = os.path.join(self.folder, '%s-%s' % (self.key(recipe, inputs), name))
        if os.path.exists(path):
            return path
        with tempfile.TemporaryDirectory(dir=self.folder) as tmp:
            made = producer(tmp)
            staged = path + '.%d.part' % os.getpid()
            shutil.move(made, staged)
            os.replace(staged, path)
        return path


# ---- pictures ------------------------------------------------------------------------------------

def _im(size, background, *draw):
    return ['convert', '-size', '%dx%d' % size, background, '-font', IM_FONT] + list(draw)


def _text(x, y, pt, colour, text, gravity='NorthWest'):
    return ['-gravity', gravity, '-fill', colour, '-stroke', 'none', '-pointsize', str(pt),
            '-annotate', '+%d+%d' % (x, y), text]


def launcher_cmd(w, h):
    s = w / 198.0
    c = lambda v: int(round(v * s))
    cx = w // 2
    draw = ['-fill', '#e07020', '-stroke', '#703010', '-draw', 'roundrectangle %d,%d %d,%d %d,%d' %
            (cx - c(17), c(100), cx + c(17), c(305), c(14), c(14)),
            '-fill', '#e8e8e8', '-stroke', '#808080',
            '-draw', 'roundrectangle %d,%d %d,%d %d,%d' % (cx - c(33), c(118), cx - c(21), c(312), c(6), c(6)),
            '-draw', 'roundrectangle %d,%d %d,%d %d,%d' % (cx + c(21), c(118), cx + c(33), c(312), c(6), c(6)),
            '-fill', '#f4f4f4', '-draw', 'polygon %d,%d %d,%d %d,%d %d,%d %d,%d' %
            (cx - c(7), c(175), cx + c(7), c(175), cx + c(12), c(300), cx, c(318), cx - c(12), c(300)),
            '-stroke', '#405070', '-draw', 'line %d,%d %d,%d' % (c(10), c(322), w - c(10), c(322))]
    return _im((w, h), 'gradient:#20345a-#04070d', *draw,
               *_text(0, c(12), c(30), '#f0f0f0', 'ORVEN', 'North'),
               *_text(0, c(50), max(6, c(10)), '#b0c4de', 'SKYRANE LAUNCH\nCONTROL TRAINER', 'North'))


def heart_cmd(w, h):
    sx, sy = w / 40.0, h / 40.0
    p = lambda x, y: '%d,%d' % (round(x * sx), round(y * sy))
    return _im((w, h), 'xc:black', '-fill', '#d01818', '-stroke', '#ff6060',
               '-draw', 'circle %s %s' % (p(13, 14), p(13, 5)), '-draw', 'circle %s %s' % (p(27, 14), p(27, 5)),
               '-draw', 'polygon %s %s %s' % (p(4.5, 17), p(35.5, 17), p(20, 36)))


def lung_cmd(w, h):
    sx, sy = w / 40.0, h / 40.0
    p = lambda x, y: '%d,%d' % (round(x * sx), round(y * sy))
    return _im((w, h), 'xc:black', '-fill', '#e08890', '-stroke', '#ffc0c8',
               '-draw', 'ellipse %s %d,%d 0,360' % (p(12, 22), round(8 * sx), round(14 * sy)),
               '-draw', 'ellipse %s %d,%d 0,360' % (p(28, 22), round(8 * sx), round(14 * sy)),
               '-stroke', '#ffffff', '-strokewidth', str(max(1, round(2 * sx))),
               '-draw', 'line %s %s' % (p(20, 2), p(20, 14)))


def legend_cmd(w, h):
    sy = h / 98.0
    pt = max(5, round(9 * w / 34.0))
    draw = ['-stroke', '#c0c0c0', '-draw', 'line %d,%d %d,%d' % (w - 4, round(6 * sy), w - 4, round(74 * sy))]
    for k, label in enumerate(('+1', '0', '-1')):
        y = round((8 + 32 * k) * sy)
        draw += ['-stroke', '#c0c0c0', '-draw', 'line %d,%d %d,%d' % (w - 9, y, w - 4, y)]
        draw += _text(1, max(0, y - pt // 2), pt, '#c0c0c0', label)
    draw += _text(1, round(96 * sy) - pt, pt, '#80ff80', 'mV')
    return _im((w, h), 'xc:black', *draw)


def cockpit_cmd():
    w, h = 1024, 1280
    draw = ['-fill', '#30343a', '-stroke', '#707880', '-strokewidth', '3']
    for r in range(4):
        for c in range(3):
            x, y = 40 + c * 330, 160 + r * 270
            draw += ['-draw', 'roundrectangle %d,%d %d,%d 18,18' % (x, y, x + 300, y + 240)]
            for g in range(3):
                gx, gy = x + 55 + g * 95, y + 95
                draw += ['-fill', '#101214', '-draw', 'circle %d,%d %d,%d' % (gx, gy, gx + 38, gy),
                         '-fill', '#30343a']
    return _im((w, h), 'xc:#1a1c20', *draw, *_text(0, 50, 64, '#d8d8d8', 'SKYRANE COCKPIT', 'North'))


def picture_jobs():
    """[(relative path, convert argv without the output)]"""
    jobs = []
    for mode, (w, h) in LAUNCHER.items():
        jobs.append(('Data/OrvenMain/SKR_112_Launcher%s.jpg' % mode, launcher_cmd(w, h) + ['-quality', '92']))
    for mode, ((hw, hh), (lw, lh)) in BIOMED.items():
        jobs.append(('Data/Biomed/EcgHeart_%s_%dx%d.jpg' % (mode, hw, hh), heart_cmd(hw, hh) + ['-quality', '95']))
        jobs.append(('Data/Biomed/RespLung_%s_%dx%d.jpg' % (mode, hw, hh), lung_cmd(hw, hh) + ['-quality', '95']))
        jobs.append(('Data/Biomed/EcgLegend_%s_%dx%d.jpg' % (mode, lw, lh), legend_cmd(lw, lh) + ['-quality', '95']))
    jobs.append((sd.COCKPIT, cockpit_cmd() + ['-type', 'TrueColor']))
    return jobs


def _out_spec(rel, path):
    return ('BMP3:' + path) if rel.endswith('.bmp') else path


def make_picture(cache, rel, argv):
    ext = os.path.splitext(rel)[1]

    def producer(tmp):
        out = os.path.join(tmp, 'out' + ext)
        run(argv + [_out_spec(rel, out)])
        return out
    return cache.make(os.path.basename(rel), argv, producer)


# ---- videos --------------------------------------------------------------------------------------

def _drawtext(text, size, x, y, colour='white'):
    font = "fontfile=%s" % FONT_FILE if os.path.exists(FONT_FILE) else "font=Sans"
    return 'drawtext=' + ':'.join([font, "text='%s'" % text, 'fontsize=%d' % size, 'fontcolor=%s' % colour,
                                   'x=%s' % x, 'y=%s' % y, 'box=1', 'boxcolor=black@0.65', 'boxborderw=6'])


def _rgb(argv):
    """Raw 8-bit RGB bytes of the picture an ImageMagick command draws."""
    p = subprocess.run(argv + ['-depth', '8', 'rgb:-'], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if p.returncode != 0:
        raise MediaError('convert failed (%d): %s' % (p.returncode, p.stderr.decode(errors='replace')[-2000:]))
    return p.stdout


def _weather_view(kind, x0, y0, w, h):
    """ImageMagick drawing of one weather view inside the rectangle."""
    cx, cy = x0 + w // 2, y0 + h // 2
    r = min(w, h) // 2 - 12
    d = ['-strokewidth', '2', '-fill', 'none']
    if kind == 'radar':
        d += ['-stroke', '#2e7d32']
        for k in (1, 2, 3):
            d += ['-draw', 'circle %d,%d %d,%d' % (cx, cy, cx + r * k // 3, cy)]
        d += ['-stroke', 'none', '-fill', '#43a047', '-draw', 'ellipse %d,%d %d,%d 0,360' % (cx - r // 3, cy - r // 4, r // 4, r // 6),
              '-fill', '#fdd835', '-draw', 'ellipse %d,%d %d,%d 0,360' % (cx - r // 3, cy - r // 4, r // 8, r // 10),
              '-fill', '#e53935', '-draw', 'ellipse %d,%d %d,%d 0,360' % (cx + r // 3, cy + r // 5, r // 10, r // 12)]
    elif kind == 'lightning':
        d += ['-stroke', '#5c6bc0', '-draw', 'circle %d,%d %d,%d' % (cx, cy, cx + r, cy), '-stroke', '#ffee58']
        for k, (dx, dy) in enumerate(((-0.5, -0.3), (0.2, -0.5), (0.45, 0.3), (-0.2, 0.45))):
            px, py = cx + int(dx * r), cy + int(dy * r)
            d += ['-draw', 'polyline %d,%d %d,%d %d,%d %d,%d' % (px, py - 10, px - 5, py, px + 5, py, px, py + 10)]
    elif kind == 'wind':
        d += ['-stroke', '#4fc3f7']
        for gx in range(3):
            for gy in range(3):
                px, py = x0 + w * (gx + 1) // 4, y0 + h * (gy + 1) // 4
                d += ['-draw', 'line %d,%d %d,%d' % (px - 14, py + 8, px + 14, py - 8),
                      '-draw', 'line %d,%d %d,%d' % (px + 14, py - 8, px + 5, py - 8),
                      '-draw', 'line %d,%d %d,%d' % (px + 14, py - 8, px + 9, py)]
    else:  # satellite
        d += ['-stroke', 'none', '-fill', '#90a4ae']
        for dx, dy, a, b in ((-0.4, -0.2, 0.35, 0.2), (0.3, 0.1, 0.4, 0.25), (-0.1, 0.45, 0.3, 0.15)):
            d += ['-draw', 'ellipse %d,%d %d,%d 0,360' % (cx + int(dx * r), cy + int(dy * r), int(a * r), int(b * r))]
    return d


WEATHER_TITLES = {'radar': 'WEATHER RADAR', 'lightning': 'LIGHTNING DETECTION', 'wind': 'WIND PROFILE',
                  'satellite': 'SATELLITE'}
QUADRANTS = (('radar', 0, 0), ('lightning', 1, 0), ('wind', 0, 1), ('satellite', 1, 1))


def weather_background_cmd(view):
    w, h = WEATHER_SIZE
    if view == 'all':
        draw = ['-stroke', '#37474f', '-strokewidth', '2', '-draw', 'line %d,0 %d,%d' % (w // 2, w // 2, h),
                '-draw', 'line 0,%d %d,%d' % (h // 2, w, h // 2)]
        for kind, qx, qy in QUADRANTS:
            x0, y0 = qx * w // 2, qy * h // 2
            draw += _weather_view(kind, x0, y0, w // 2, h // 2)
            corner = ('North' if qy == 0 else 'South') + ('West' if qx == 0 else 'East')
            draw += _text(6, 4, 13, '#cfd8dc', WEATHER_TITLES[kind], corner)
    else:
        draw = _weather_view(view, 0, 0, w, h) + _text(8, 6, 18, '#cfd8dc', WEATHER_TITLES[view] + '  (ZOOM)')
    return _im(WEATHER_SIZE, 'xc:#071018', '+antialias', *draw)


def hint_background_cmd(caption, number):
    w, h = HINT_SIZE
    return _im(HINT_SIZE, 'xc:#0d1b2a', '+antialias', '-stroke', '#415a77', '-fill', 'none', '-draw',
               'rectangle 2,2 %d,%d' % (w - 3, h - 3),
               *_text(8, 6, 12, '#ffd166', 'HINT %d' % number),
               '(', '-size', '%dx44' % (w - 16), '-background', 'none', '-fill', 'white', '-font', IM_FONT,
               '-pointsize', '15', '-gravity', 'center', 'caption:' + caption, ')', '-gravity', 'NorthWest',
               '-geometry', '+8+24', '-composite')


def hint_sound(passages, frames):
    """Mono 16-bit sound of the hint video: one tone a passage, faded at its ends."""
    total = frames * HINT_RATE // HINT_FPS
    pcm = array.array('h', bytes(2 * total))
    fade = HINT_RATE // 50
    for first, last, tone, _ in passages:
        a, b = first * HINT_RATE // HINT_FPS, min(total, (last + 1) * HINT_RATE // HINT_FPS)
        step = 2 * math.pi * tone / HINT_RATE
        for n in range(a, b):
            env = min(1.0, (n - a) / fade, (b - n) / fade)
            pcm[n] = int(9000 * env * math.sin(step * (n - a)))
    return pcm


def tank_commands(tmp):
    w, h = TANK_SIZE
    black = os.path.join(tmp, 'black.png')
    tank = os.path.join(tmp, 'tank.png')
    grey = '#c0c8d0'
    frame = _im(TANK_SIZE, 'xc:#0b1626', '-fill', '#0e1d30', '-stroke', '#22344a', '-draw',
                'rectangle %d,10 %d,%d' % (455, w - 10, h - 10), '-fill', '#2a3440', '-stroke', grey,
                '-strokewidth', '4', '-draw', 'rectangle 100,318 360,382', '-fill', 'none',
                '-draw', 'roundrectangle 100,30 360,320 70,70', '-draw', 'roundrectangle 100,380 360,640 40,40',
                *_text(130, 8, 18, grey, 'ET PROPELLANT'),
                '(', '-size', '%dx%d' % TANK_SIZE, 'xc:white', '-fill', 'black', '-stroke', 'none',
                '-draw', 'roundrectangle %d,%d %d,%d 66,66' % TANK_INSIDE[0],
                '-draw', 'roundrectangle %d,%d %d,%d 36,36' % TANK_INSIDE[1], ')',
                '-alpha', 'off', '-compose', 'CopyOpacity', '-composite', 'PNG32:' + tank)
    # The frame follows the hydrogen's mass alone (frame n: 100 - n percent left), so the lower tank,
    # which the labelling file captions LH2, drains from its top and the oxygen tank above stays full.
    lo2, lh2 = TANK_INSIDE
    base = ['convert', '-size', '%dx%d' % TANK_SIZE, 'xc:black', '-fill', TANK_FUEL, '-draw',
            'rectangle %d,%d %d,%d' % lo2, black]
    lh2w, lh2h = lh2[2] - lh2[0] + 1, lh2[3] - lh2[1] + 1
    fuel = 'color=c=0x%s:s=%dx%d:r=10' % (TANK_FUEL[1:], lh2w, lh2h)
    drain = "[0:v][1:v]overlay=x=%d:y='%d+%g*n':eval=frame[a]" % (lh2[0], lh2[1], lh2h / 100.0)
    fc = ';'.join([drain, '[a][2:v]overlay=0:0[b]',
                   '[b]' + _drawtext('FRAME %{eif\\:n\\:d}', 18, '14', 'h-th-14') + ',format=rgb24[v]'])
    return base, frame, fc, fuel, black, tank


def tank_video(cache):
    recipe = tank_commands('TMP')
    recipe = [recipe[0], recipe[1], recipe[2], recipe[3], TANK_FRAMES]

    def producer(tmp):
        base, frame, fc, fuel, black, tank = tank_commands(tmp)
        run(base)
        run(frame)
        out = os.path.join(tmp, 'tank.avi')
        run(FFMPEG + ['-loop', '1', '-framerate', '10', '-i', black, '-f', 'lavfi', '-i',
                      fuel, '-loop', '1', '-framerate', '10', '-i', tank,
                      '-filter_complex', fc, '-map', '[v]', '-frames:v', str(TANK_FRAMES), '-c:v', 'png', out])
        _place_movi(out)
        return out
    return cache.make(os.path.basename(sd.TANK_VIDEO), recipe, producer)


def _place_movi(path):
    with open(path, 'rb') as f:
        data = avi.place_movi(f.read())
    with open(path, 'wb') as f:
        f.write(data)


def number_box(w, h, scale):
    """Block position of the frame number, one block in from the right edge, where no view shows anything:
    just below the middle of the weather video (its corners hold the views' titles, its middle the views and
    the overview's dividing line), in the bottom corner of the small hint video (its caption above)."""
    bw, bh = w // 4, h // 4
    bx = bw - (3 * 6 * scale + scale) - 1
    by = bh - 9 * scale - 1 if h < 200 else bh // 2 + 1
    return bx, by


def check_number_clear(rgb, w, h, scale, what):
    """The frame number covers only the plain background of the picture it is laid over."""
    bx, by = number_box(w, h, scale)
    x0, y0, x1, y1 = 4 * bx, 4 * by, 4 * (bx + 3 * 6 * scale + scale), 4 * (by + 9 * scale)
    under = {bytes(rgb[3 * (y * w + x):3 * (y * w + x) + 3]) for y in range(y0, y1) for x in range(x0, x1)}
    if len(under) != 1:
        raise MediaError('the frame number of %s would cover its picture at %d,%d-%d,%d' % (what, x0, y0, x1, y1))


def _number_frames(picture, first, count, scale):
    """Frames first .. first + count - 1 of one picture, each showing its frame number."""
    bx, by = number_box(picture.w, picture.h, scale)
    return [picture.frame(picture.number_blocks(first + k, bx, by, scale, 3)) for k in range(count)]


def weather_video(cache):
    recipe = [(first, count, weather_background_cmd(view)) for first, count, view in WEATHER_SEQUENCES]

    def producer(tmp):
        frames = []
        for first, count, view in WEATHER_SEQUENCES:
            rgb = _rgb(weather_background_cmd(view))
            check_number_clear(rgb, *WEATHER_SIZE, WEATHER_SCALE, 'the %s weather view' % view)
            pic = cinepak.Picture(rgb, *WEATHER_SIZE)
            frames += _number_frames(pic, first, count, WEATHER_SCALE)
        out = os.path.join(tmp, 'weather.avi')
        avi.write(out, frames, WEATHER_SIZE[0], WEATHER_SIZE[1], WEATHER_FPS)
        return out
    return cache.make(os.path.basename(sd.WEATHER_VIDEO), recipe, producer)


def hint_spans(passages):
    """(first frame, count, caption) covering every frame; frames outside a passage show no caption."""
    spans, k = [], 0
    for first, last, _, caption in passages:
        if first > k:
            spans.append((k, first - k, ''))
        spans.append((first, last - first + 1, caption))
        k = last + 1
    return spans


def hint_video(cache, passages):
    spans = hint_spans(passages)
    recipe = [(f, c, hint_background_cmd(t, n)) for n, (f, c, t) in enumerate(spans)]
    recipe.append([list(p) for p in passages])

    def producer(tmp):
        frames = []
        for n, (first, count, caption) in enumerate(spans):
            rgb = _rgb(hint_background_cmd(caption, n))
            check_number_clear(rgb, *HINT_SIZE, HINT_SCALE, 'hint picture %d' % n)
            pic = cinepak.Picture(rgb, *HINT_SIZE)
            frames += _number_frames(pic, first, count, HINT_SCALE)
        out = os.path.join(tmp, 'hint.avi')
        avi.write(out, frames, HINT_SIZE[0], HINT_SIZE[1], HINT_FPS,
                  audio=hint_sound(passages, len(frames)).tobytes(), sample_rate=HINT_RATE)
        return out
    return cache.make(os.path.basename(sd.HINT_VIDEO), recipe, producer)


def make_all(cache_dir, passages, jobs=None):
    """{relative path: cached file} of every picture and video."""
    cache = Cache(cache_dir)
    with ThreadPoolExecutor(jobs or os.cpu_count() or 4) as pool:
        futures = {sd.WEATHER_VIDEO: pool.submit(weather_video, cache),
                   sd.HINT_VIDEO: pool.submit(hint_video, cache, passages),
                   sd.TANK_VIDEO: pool.submit(tank_video, cache)}
        for rel, argv in picture_jobs():
            futures[rel] = pool.submit(make_picture, cache, rel, argv)
        return {rel: f.result() for rel, f in futures.items()}
