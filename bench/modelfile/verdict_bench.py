#!/usr/bin/env python3
"""The validator's reading of the model host's verdict on a sample directory's model file, whatever its head
says. validate.py reads the variables only of a model of the sample's indexes, which a model of more
variables than those is not: so a timing reaches that reading of a large model through here.

    verdict_bench.py DATAGEN_DIR DIR ORVEN-MODELHOST

Prints how many variables were read and how many breaches were found; exits with 1 when the host refuses
the file or gives no verdict."""

import os
import sys

sys.path.insert(0, sys.argv[1])

import sampledata as sd  # noqa: E402
from behaviour import Tables, check_vars  # noqa: E402
from common import Report  # noqa: E402
from filechecks import check_database  # noqa: E402
from hostclient import HostFault, ModelHost  # noqa: E402


def main(root, host):
    err = Report()
    records = check_database(root, Tables().consoles, err)
    engine = ModelHost(host, os.path.join(root, sd.MODEL_DEF))
    try:
        verdict = engine.verdict()
        if len(verdict) == 2:
            print('%s:%d: %s' % ((sd.MODEL_DEF,) + verdict))
            return 1
        kinds = check_vars(sd.MODEL_DEF, records, engine, verdict[2](), err)
    except HostFault as e:
        print('model host %s %s' % (host, e))
        return 1
    finally:
        engine.close()
    print('%d variables read, %d breaches' % (len(kinds), len(err.errors)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[2], sys.argv[3]))
