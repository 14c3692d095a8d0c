"""Writes the seed corpora of the fuzz targets: small valid files and malformed variants.

    python3 tests/fuzz/make_seeds.py

Run again after changing it; the files are kept in the tree beside each target.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools', 'datagen'))
import avi  # noqa: E402


def raw_frame(w, h, n):
    stride = (w * 3 + 3) // 4 * 4
    return bytes((n * 37 + i) & 0xff for i in range(stride * h))


def put32(data, at, v):
    data = bytearray(data)
    struct.pack_into('<I', data, at, v & 0xffffffff)
    return bytes(data)


def avi_seeds(folder):
    w, h = 8, 6
    frames = [raw_frame(w, h, n) for n in range(6)]
    sound = bytes(range(256)) * 6
    path = os.path.join(folder, 'tmp.avi')
    avi.write(path, frames, w, h, 30, handler=b'DIB ', audio=sound, sample_rate=8000)
    good = open(path, 'rb').read()
    avi.write(path, frames, w, h, 30, handler=b'DIB ')
    video_only = open(path, 'rb').read()
    os.remove(path)
    movi = good.find(b'movi')
    idx1 = good.rfind(b'idx1')
    seeds = {
        'good_sound': good,
        'good_video_only': video_only,
        'idx1_past_end': put32(good, idx1 + 4, 0x7fffff00),
        'video_length_0': put32(good, 140, 0),
        'buffer_4gb': put32(good, 144, 0xffffffff),
        'width_561': put32(put32(video_only, 176, 561), 64, 561),
        'no_key_flags': bytes(good[:idx1 + 8]) + b''.join(
            good[p:p + 4] + b'\0\0\0\0' + good[p + 8:p + 16] for p in range(idx1 + 8, len(good), 16)),
        'scale_0': put32(good, 128, 0),
        'entry_outside': put32(good, idx1 + 16, 0x40000000),
        'streams_2_no_audio': put32(video_only, 56, 2),
        'strh_huge': put32(good, 104, 0x40000000),
        'movi_size_wrong': put32(good, movi - 4, 12),
        'no_index': good[:idx1],
        'cut_header': good[:150],
        'cut_in_movi': good[:movi + 300],
        'codec_unknown': put32(put32(good, 112, 0x44434241), 188, 0x44434241),
        'mpeg4_garbage': put32(put32(video_only, 112, 0x30355844), 188, 0x30355844),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + '.avi'), 'wb') as f:
            f.write(data)


def bmp(w, h, bits, palette=None, top_down=False, header=40):
    stride = (w * bits + 31) // 32 * 4
    pixels = bytes((i * 7) & 0xff for i in range(stride * h))
    pal = palette if palette is not None else (bytes(4 * (1 << bits)) if bits <= 8 else b'')
    info = struct.pack('<IiiHHIIiiII', header, w, -h if top_down else h, 1, bits, 0, len(pixels), 0, 0, 0, 0)
    info += bytes(header - 40)
    off = 14 + len(info) + len(pal)
    return b'BM' + struct.pack('<IHHI', off + len(pixels), 0, 0, off) + info + pal + pixels


def bmp_seeds(folder):
    good24 = bmp(5, 3, 24)
    seeds = {
        'good_24': good24,
        'good_32_top_down': bmp(4, 4, 32, top_down=True),
        'good_8': bmp(6, 2, 8),
        'good_4': bmp(7, 3, 4),
        'good_1': bmp(9, 2, 1),
        'good_v5_header': bmp(3, 3, 24, header=124),
        'short_palette': bmp(6, 2, 8, palette=bytes(8)),
        'cut_rows': good24[:-5],
        'cut_header': good24[:30],
        'width_huge': put32(good24, 18, 0x7fffffff),
        'height_negative_huge': put32(good24, 22, 0x80000000),
        'offset_past_end': put32(good24, 10, 0xfffffff0),
        'header_size_huge': put32(good24, 14, 0xffffff00),
        'rle8': put32(bmp(6, 2, 8), 30, 1),
        'bits_16': bytes(good24[:28]) + struct.pack('<H', 16) + bytes(good24[30:]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + '.bmp'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    avi_seeds(os.path.join(HERE, 'avi', 'corpus'))
    bmp_seeds(os.path.join(HERE, 'bmp', 'corpus'))
