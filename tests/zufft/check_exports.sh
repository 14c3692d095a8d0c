#!/bin/sh
# The shared library defines exactly its six exported functions in its
# dynamic symbol table, all of them functions.
set -eu
lib=$1
want="ZuFFT ZuFFTClose ZuFFTCopyWindowData ZuFFTGetSize ZuFFTGetWindowPtr ZuFFTInit"
got=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ' | sed 's/ $//')
types=$(nm -D --defined-only "$lib" | awk '{print $2}' | sort -u | tr '\n' ' ' | sed 's/ $//')
if [ "$got" != "$want" ] || [ "$types" != "T" ]; then
  echo "exports of $lib:"
  nm -D --defined-only "$lib"
  echo "expected (all T): $want"
  exit 1
fi
echo "exports: $got"
