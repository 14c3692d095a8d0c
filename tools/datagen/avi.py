"""Reads an AVI file the way the trainer's video reader does and reports what it would get.

The trainer's reader does not walk RIFF in general: it reads the first stream's headers at fixed
offsets, finds the second stream list by stepping four bytes at a time, finds 'movi' at a fixed
position or by a bounded scan, and takes the index from behind the 'movi' list. `inspect` follows
the same steps and raises AviError with a plain message wherever the reader would go astray.
"""

import struct

FIXED_MOVI_LIST = 10240      # a 'movi' LIST header here is found without scanning
MOVI_SCAN_LIMIT = 40000
KEY_FRAME = 0x10
VIDEO_IDS = (b'00dc', b'00db')
AUDIO_ID = b'01wb'
NO_KEY_TABLE = (b'DIB ', b'hfyu', b'HFYU')


class AviError(Exception):
    pass


def _u32(data, pos):
    if pos < 0 or pos + 4 > len(data):
        raise AviError('field at byte %d lies past the end of the file' % pos)
    return struct.unpack_from('<I', data, pos)[0]


def _fourcc(data, pos):
    if pos < 0 or pos + 4 > len(data):
        raise AviError('code at byte %d lies past the end of the file' % pos)
    return data[pos:pos + 4]


STRH = ('fccType', 'fccHandler', 'dwFlags', 'wPriority', 'wLanguage', 'dwInitialFrames', 'dwScale', 'dwRate',
        'dwStart', 'dwLength', 'dwSuggestedBufferSize', 'dwQuality', 'dwSampleSize')


def _strh(data, pos, size):
    if size < 48:
        raise AviError("stream header at byte %d is %d bytes, shorter than 48" % (pos, size))
    f = struct.unpack_from('<4s4sIHHIIIIIIII', data, pos)
    return dict(zip(STRH, f))


def _stream(data, pos, kind, format_min):
    """Stream header at pos and the format chunk right behind it: (header, format position, format size)."""
    if _fourcc(data, pos) != b'strh':
        raise AviError("stream header of %r is not where its list begins (byte %d)" % (kind, pos))
    h = _strh(data, pos + 8, _u32(data, pos + 4))
    if h['fccType'] != kind:
        raise AviError('stream at byte %d is %r, expected %r' % (pos, h['fccType'], kind))
    pos += 8 + _u32(data, pos + 4)
    if _fourcc(data, pos) != b'strf':
        raise AviError("%r format does not follow its stream header directly (byte %d)" % (kind, pos))
    size = _u32(data, pos + 4)
    if size < format_min:
        raise AviError('%r format of %d bytes is shorter than %d' % (kind, size, format_min))
    return h, pos, size


def inspect(data):
    """Returns a dict describing the file as the reader sees it; raises AviError on a layout it cannot read."""
    if len(data) < 200:
        raise AviError('file of %d bytes is too short for an AVI' % len(data))
    if data[0:4] != b'RIFF' or data[8:12] != b'AVI ':
        raise AviError('no RIFF AVI header at the start')
    if _u32(data, 4) + 8 != len(data):
        raise AviError('RIFF size %d does not match the file size %d' % (_u32(data, 4) + 8, len(data)))
    if data[12:16] != b'LIST' or data[20:24] != b'hdrl':
        raise AviError("no LIST 'hdrl' at byte 12")
    if data[24:28] != b'avih' or _u32(data, 28) != 56:
        raise AviError("no 56-byte 'avih' at byte 24")
    (usec, _maxbps, _pad, _flags, total_frames, _init, streams, _sugg, width, height) = \
        struct.unpack_from('<10I', data, 32)
    info = dict(usec_per_frame=usec, total_frames=total_frames, streams=streams, width=width, height=height)

    # first stream: read at fixed offsets right after the main header
    if data[88:92] != b'LIST' or data[96:100] != b'strl':
        raise AviError("first stream list is not at byte 88")
    vh, pos, strf_size = _stream(data, 100, b'vids', 40)
    (bi_size, bi_w, bi_h, _planes, bi_bits, bi_comp) = struct.unpack_from('<IiiHHI', data, pos + 8)
    info.update(video_header=vh, handler=vh['fccHandler'], compression=struct.pack('<I', bi_comp),
                frame_width=bi_w, frame_height=bi_h, bit_count=bi_bits,
                fps=vh['dwRate'] / vh['dwScale'] if vh['dwScale'] else 0.0)
    pos += 8 + strf_size

    # second stream: the reader steps four bytes at a time from the end of the video format
    info['audio'] = None
    if streams > 1:
        limit = pos + len(data) // 20
        while pos + 4 <= len(data) and data[pos:pos + 4] != b'strl':
            pos += 4
            if pos > limit:
                raise AviError("second 'strl' not found in 4-byte steps after the video format")
        if data[pos:pos + 4] != b'strl':
            raise AviError("second 'strl' not found in 4-byte steps after the video format")
        ah, pos, _ = _stream(data, pos + 4, b'auds', 16)
        (tag, channels, rate, avg_bps, align, bits) = struct.unpack_from('<HHIIHH', data, pos + 8)
        info['audio'] = dict(header=ah, format_tag=tag, channels=channels, sample_rate=rate,
                             avg_bytes_per_sec=avg_bps, block_align=align, bits=bits)

    # 'movi': fixed place first, else a scan of even positions below 40000
    if data[FIXED_MOVI_LIST + 8:FIXED_MOVI_LIST + 12] == b'movi':
        m = FIXED_MOVI_LIST + 8
        info['movi_fixed'] = True
    else:
        info['movi_fixed'] = False
        m = -1
        for p in range(0, min(MOVI_SCAN_LIMIT, len(data) - 4), 2):
            if data[p:p + 4] == b'movi':
                m = p
                break
        if m < 0:
            raise AviError("'movi' not found at byte %d nor at an even position below %d"
                           % (FIXED_MOVI_LIST + 8, MOVI_SCAN_LIMIT))
    if data[m - 8:m - 4] != b'LIST':
        raise AviError("the first 'movi' the reader finds (byte %d) is not the fourcc of a LIST" % m)
    movi_base = m + 4
    index_pos = m + 4 + _u32(data, m - 4)
    info['movi_pos'] = m
    if _fourcc(data, index_pos - 4) != b'idx1':
        raise AviError("'idx1' does not follow the 'movi' list (byte %d)" % (index_pos - 4))
    idx_size = _u32(data, index_pos)
    first = index_pos + 4
    if _fourcc(data, first) not in VIDEO_IDS + (AUDIO_ID,):
        raise AviError('the index does not begin with a stream chunk entry')
    # the reader takes the first entry where the first chunk id shows up among the next 1000 bytes
    window = data[index_pos:index_pos + 1003]
    hits = [window.find(c) for c in VIDEO_IDS + (AUDIO_ID,)]
    hits = [h for h in hits if 0 <= h <= 999]
    if not hits or min(hits) != 4:
        raise AviError('a chunk id shows up inside the index size field')
    if first + idx_size > len(data):
        raise AviError('index of %d bytes runs past the end of the file' % idx_size)
    n_entries = idx_size // 16

    frames, keys, audio, sizes = [], [], [], []
    for e in range(n_entries):
        cid, flags, off, size = struct.unpack_from('<4sIII', data, first + 16 * e)
        if cid in VIDEO_IDS and len(frames) < total_frames:
            frames.append(off if size else 0)
            sizes.append(size)
            if flags & KEY_FRAME:
                keys.append(len(frames) - 1)
        elif cid == AUDIO_ID:
            audio.append((off, size))
        for o, s in ((off, size),):
            if cid in VIDEO_IDS + (AUDIO_ID,) and s:
                at = movi_base + o - 4      # the chunk id sits just before the size the reader reads
                if _fourcc(data, at) != cid:
                    raise AviError('index entry %d points at %r, not at its chunk %r' % (e, data[at:at + 4], cid))
                if _u32(data, at + 4) != s:
                    raise AviError('index entry %d gives size %d, its chunk says %d' % (e, s, _u32(data, at + 4)))
    info.update(frame_count=len(frames), key_frames=keys, frame_sizes=sizes, audio_chunks=audio, frame_offsets=frames,
                largest_frame=max(sizes) if sizes else 0,
                key_table=vh['fccHandler'] not in NO_KEY_TABLE)
    if info['audio']:
        ah = info['audio']['header']
        info['audio']['bytes_per_frame'] = (ah['dwLength'] * ah['dwScale']) // vh['dwLength'] if vh['dwLength'] else 0
        info['audio']['bytes'] = sum(s for _, s in audio)
    return info


def inspect_file(path):
    with open(path, 'rb') as f:
        return inspect(f.read())


def _chunks(data, pos, end):
    """(position, id, size) of the chunks between pos and end, one level deep."""
    out = []
    while pos + 8 <= end:
        cid, size = data[pos:pos + 4], _u32(data, pos + 4)
        out.append((pos, cid, size))
        pos += 8 + size + (size & 1)
    return out


def place_movi(data):
    """Moves the 'movi' LIST of an AVI written by ffmpeg to byte 10240, where the trainer's reader looks
    first, by growing the JUNK chunk before it. Index offsets are relative to 'movi' and stay valid."""
    data = bytearray(data)
    top = _chunks(data, 12, len(data))
    for k, (pos, cid, size) in enumerate(top):
        if cid == b'LIST' and data[pos + 8:pos + 12] == b'movi':
            grow = FIXED_MOVI_LIST - pos
            if grow == 0:
                break
            prev = top[k - 1] if k else None
            if grow < 0 or grow & 1 or prev is None or prev[1] != b'JUNK':
                raise AviError("cannot move 'movi' from byte %d to byte %d" % (pos, FIXED_MOVI_LIST))
            struct.pack_into('<I', data, prev[0] + 4, prev[2] + grow)
            data[pos:pos] = bytes(grow)
            struct.pack_into('<I', data, 4, len(data) - 8)
            break
    return bytes(data)


def _ck(cid, body):
    return cid + struct.pack('<I', len(body)) + body + (b'\0' if len(body) & 1 else b'')


def write(path, frames, width, height, fps, handler=b'cvid', audio=None, sample_rate=44100):
    """Writes frames (encoded video chunks, every one a key frame) and optional mono 16-bit sound.

    The layout is the classic one the trainer's reader expects: video stream first, the sound stream
    second, a JUNK chunk that puts the 'movi' LIST at byte 10240, one sound chunk before each frame's
    chunk, and an 'idx1' index with offsets relative to the 'movi' code.
    """
    n = len(frames)
    per_frame = []
    if audio is not None:
        total = len(audio) // 2
        per_frame = [audio[2 * (k * total // n):2 * ((k + 1) * total // n)] for k in range(n)]
    biggest = max(len(f) for f in frames)
    usec = int(round(1e6 / fps))
    streams = 2 if audio is not None else 1
    avih = struct.pack('<10I4I', usec, int(biggest * fps) + (2 * sample_rate if audio is not None else 0), 0,
                       0x10 | 0x100, n, 0, streams, biggest, width, height, 0, 0, 0, 0)
    vstrh = struct.pack('<4s4sIHHIIIIIIII4h', b'vids', handler, 0, 0, 0, 0, 1, int(fps), 0, n, biggest,
                        0xFFFFFFFF, 0, 0, 0, width, height)
    vstrf = struct.pack('<IiiHH4sIiiII', 40, width, height, 1, 24, handler, width * height * 3, 0, 0, 0, 0)
    hdrl = _ck(b'avih', avih) + _ck(b'LIST', b'strl' + _ck(b'strh', vstrh) + _ck(b'strf', vstrf))
    if audio is not None:
        biggest_a = max(len(a) for a in per_frame)
        astrh = struct.pack('<4sIIHHIIIIIIII4h', b'auds', 0, 0, 0, 0, 0, 2, 2 * sample_rate, 0, len(audio) // 2,
                            biggest_a, 0xFFFFFFFF, 2, 0, 0, 0, 0)
        astrf = struct.pack('<HHIIHHH', 1, 1, sample_rate, 2 * sample_rate, 2, 16, 0)
        hdrl += _ck(b'LIST', b'strl' + _ck(b'strh', astrh) + _ck(b'strf', astrf))
    head = b'RIFF\0\0\0\0AVI ' + _ck(b'LIST', b'hdrl' + hdrl)
    pad = FIXED_MOVI_LIST - len(head) - 8
    if pad < 0:
        raise AviError('headers too long for the fixed movi position')
    head += _ck(b'JUNK', bytes(pad))
    movi, index = [b'movi'], []
    pos = 4
    for k, f in enumerate(frames):
        for cid, body in (((AUDIO_ID, per_frame[k]),) if audio is not None else ()) + ((VIDEO_IDS[0], f),):
            index.append(struct.pack('<4sIII', cid, KEY_FRAME, pos, len(body)))
            c = _ck(cid, body)
            movi.append(c)
            pos += len(c)
    data = head + _ck(b'LIST', b''.join(movi)) + _ck(b'idx1', b''.join(index))
    data = data[:4] + struct.pack('<I', len(data) - 8) + data[8:]
    with open(path, 'wb') as f:
        f.write(data)
