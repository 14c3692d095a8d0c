#!/usr/bin/env python3
"""Checks a working directory against every rule the trainer's readers impose on its files.

    validate.py DIR --host ORVEN-MODELHOST [--no-decode] [--host-seconds S] [--data DIR]

Prints one line per breach ("file:line: what is wrong") and exits with 1 when there is any; every table of
the rules is read from the data folder (--data, by default the project's data/), 2 after a line when one
cannot be.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import avi  # noqa: E402
import common  # noqa: E402
import sampledata as sd  # noqa: E402
from common import Report  # noqa: E402
from hostclient import HOST_SECONDS, HostFault  # noqa: E402


def validate(root, host, decode=True, host_seconds=HOST_SECONDS, tables=None):
    """The breaches of the directory at root, one line each, by the tables of the data folder last read
    (common.use_data; data/ by default); `tables` the rules' tables (behaviour.Tables, data/'s by default).
    The checks' modules make constants of the tables as they are imported, so they are imported here."""
    from behaviour import Tables
    from filechecks import read_file
    from mediachecks import Decodes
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
    from behaviour import check_model, check_model_behaviour
    from filechecks import (check_blocks, check_database, check_hints, check_labels, check_model_lists,
                            check_names_file, check_placement, check_server)
    from mediachecks import check_pictures, check_tank_frames, check_videos
    records = check_database(root, tables.consoles, err)
    check_blocks(records, tables.consoles, err)
    check_model_lists(records, tables.lists, err)
    model = check_model(root, records, host, host_seconds, err)
    check_names_file(root, records, err)
    check_server(root, err)
    check_hints(root, records, hint_frames, err)
    check_labels(root, sd.TORQ_LABELS, True, err)
    check_labels(root, sd.TANK_LABELS, True, err)
    check_labels(root, sd.ECLSS_LABELS, False, err)
    check_placement(records, tables.consoles, err)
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
    ap.add_argument('--data', default=sd.DATA_DIR,
                    help='the folder of the tables, every one read from it (default: the project\'s data/)')
    ap.add_argument('--host-seconds', type=float, default=HOST_SECONDS,
                    help='the longest the host may take for its verdict or one series (default %(default)g)')
    a = ap.parse_args(argv)
    if not 0 < a.host_seconds <= 3600:
        ap.error('--host-seconds takes a number above 0, at most 3600')
    try:
        common.use_data(a.data)
        from behaviour import Tables
        tables = Tables(a.data)
    except (sd.TableError, OSError, UnicodeDecodeError) as e:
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
