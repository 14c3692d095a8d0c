#!/usr/bin/env python3
"""Fails when the sources' modules include each other in a circle.

    include_circles.py [ROOT]

A module is a folder's header and source of one name (MainInterface.h and
MainInterface.cpp). A quoted #include names the module of that file name in
the including file's folder, or else the only one of that name elsewhere;
a name several folders share outside the including one is not followed.
Exit 1, after one line per circle naming its modules, when there is one.
"""

import collections
import os
import re
import sys

SKIPPED = ('build', '.git')
SOURCE = ('.h', '.hpp', '.c', '.cpp')
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def modules(root):
    files, headers = collections.defaultdict(list), collections.defaultdict(list)
    for folder, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(SKIPPED))
        for name in names:
            if name.endswith(SOURCE):
                path = os.path.join(folder, name)
                stem = os.path.relpath(os.path.splitext(path)[0], root)
                files[stem].append(path)
                if name.endswith(('.h', '.hpp')):
                    headers[name].append(stem)
    return files, headers


def edges(files, headers):
    out = collections.defaultdict(set)
    for stem, paths in files.items():
        for path in paths:
            with open(path, errors='replace') as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    found = headers.get(os.path.basename(m.group(1)), [])
                    here = [s for s in found if os.path.dirname(s) == os.path.dirname(stem)]
                    target = here[0] if here else found[0] if len(found) == 1 else None
                    if target and target != stem:
                        out[stem].add(target)
    return out


def circles(graph, nodes):
    """The strongly connected sets of more than one module (Tarjan, without recursion)."""
    index, low, on, stack, found, counter = {}, {}, set(), [], [], 0
    for start in sorted(nodes):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on.add(start)
        while work:
            v, it = work[-1]
            w = next(it, None)
            if w is not None:
                if w not in index:
                    index[w] = low[w] = counter
                    counter += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(sorted(graph[w]))))
                elif w in on:
                    low[v] = min(low[v], index[w])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                group = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    group.append(w)
                    if w == v:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    files, headers = modules(root)
    found = circles(edges(files, headers), files)
    for group in found:
        print('modules that include each other: ' + ' <-> '.join(group))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
