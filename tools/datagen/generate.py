#!/usr/bin/env python3
"""Lays out the trainer's sample working directory from the variable table in data/.

    generate.py --out DIR --cache DIR [--data DIR] [--host ADDRESS] [--jobs N]

Writes the data files, labelling files, pictures and videos at the paths the programs open (data/files.tsv
of the data folder), Noxel's names file, "modelserveraddress" and the model definition of the emulated model
host. Pictures and
videos come from the cache folder when their recipe has not changed.
"""

import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import media  # noqa: E402
import sampledata as sd  # noqa: E402

DEFAULT_DATA = sd.DATA_DIR


def write_text(path, text):
    os.makedirs(os.path.dirname(path) or '.', exist_ok=True)
    tmp = path + '.part'
    with open(tmp, 'w', encoding='ascii', newline='\n') as f:
        f.write(text)
    os.replace(tmp, path)


def copy_if_changed(src, dst):
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    if os.path.exists(dst) and os.path.getsize(dst) == os.path.getsize(src) and \
            os.path.getmtime(dst) >= os.path.getmtime(src):
        return
    tmp = dst + '.part'
    shutil.copyfile(src, tmp)
    os.replace(tmp, dst)


def generate(out, cache, data=DEFAULT_DATA, host='127.0.0.1', jobs=None):
    src = sd.Sources(data)
    for rel, text in sd.text_files(src, host).items():
        write_text(os.path.join(out, rel), text)
    for rel, path in media.make_all(cache, src.passages, jobs).items():
        copy_if_changed(path, os.path.join(out, rel))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[1])
    ap.add_argument('--out', required=True, help='working directory to lay out')
    ap.add_argument('--cache', required=True, help='folder of cached pictures and videos')
    ap.add_argument('--data', default=DEFAULT_DATA, help='folder of the tables and texts, every one read from it')
    ap.add_argument('--host', default='127.0.0.1', help='model host address for "modelserveraddress"')
    ap.add_argument('--jobs', type=int, default=None, help='encoder processes at once')
    a = ap.parse_args(argv)
    t0 = time.monotonic()
    try:
        generate(a.out, a.cache, a.data, a.host, a.jobs)
    except (sd.TableError, media.MediaError, OSError, UnicodeDecodeError) as e:
        print('generate.py: %s' % e, file=sys.stderr)
        return 1
    print('generate.py: sample working directory in %s (%.1f s)' % (a.out, time.monotonic() - t0))
    return 0


if __name__ == '__main__':
    sys.exit(main())
