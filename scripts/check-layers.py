#!/usr/bin/env python3
"""Checks every library include against layers.txt: a folder may include its
own files and the folders it reaches downward through the file's rows.

    check-layers.py [ROOT]     check a tree (default: the repository)
    check-layers.py --self-test

Exit 0 when every include is allowed; 1 with one line per offending include
(and per library folder without a row)."""
import os
import re
import sys
import tempfile

# Folders that are not the library: tests, tools, build output.
NOT_LIBRARY = {'tests', 'bench', 'fuzz', 'demo', 'scripts', 'cmake', 'exports',
               'third_party', 'build', '.git', '.ci'}
SOURCE = ('.h', '.hpp', '.cpp', '.cc', '.c', '.inc')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_layers(path):
    rows = {}
    for number, line in enumerate(open(path), 1):
        line = line.split('#', 1)[0].strip()
        if not line:
            continue
        folder, sep, below = line.partition(':')
        if not sep:
            raise SystemExit(f'{path}:{number}: expected "folder: folders below"')
        rows[folder.strip()] = below.split()
    return rows


def reachable(rows):
    """Every folder's downward closure; fails on a row naming an unknown
    folder or on a cycle."""
    done, visiting = {}, set()

    def visit(folder):
        if folder in done:
            return done[folder]
        if folder in visiting:
            raise SystemExit(f'layers.txt: cycle through {folder}')
        if folder not in rows:
            raise SystemExit(f'layers.txt: {folder} is named below another folder but has no row')
        visiting.add(folder)
        below = set()
        for b in rows[folder]:
            below.add(b)
            below |= visit(b)
        visiting.discard(folder)
        done[folder] = below
        return below

    for folder in rows:
        visit(folder)
    return done


def folder_of(rel):
    parts = rel.split('/')
    if len(parts) < 2 or parts[0] in NOT_LIBRARY or parts[0].startswith('build'):
        return None
    return parts[0] + ('/portable' if 'portable' in parts[1:-1] else '')


def check(root):
    allowed = reachable(read_layers(os.path.join(root, 'layers.txt')))
    problems = []
    unlisted = set()
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == '.':
            dirnames[:] = [d for d in dirnames if d not in NOT_LIBRARY and not d.startswith('build')]
        for name in sorted(filenames):
            if not name.endswith(SOURCE):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root).replace(os.sep, '/')
            here = folder_of(rel)
            if here is None:
                continue
            if here not in allowed:
                unlisted.add(here)
                continue
            text = open(path, errors='replace').read()
            for target in INCLUDE.findall(text):
                for candidate in (os.path.join(root, target), os.path.join(dirpath, target)):
                    if os.path.exists(candidate):
                        there = folder_of(os.path.relpath(os.path.normpath(candidate), root).replace(os.sep, '/'))
                        if there and there != here and there not in allowed[here]:
                            problems.append(f'{rel}: includes "{target}" ({here} may not include {there})')
                        break
    problems += [f'{f}: library folder without a row in layers.txt' for f in sorted(unlisted)]
    return problems


def self_test():
    """The check passes a tree whose includes point down and fails one with
    an include pointing up."""
    with tempfile.TemporaryDirectory() as root:
        def write(rel, text):
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            open(os.path.join(root, rel), 'w').write(text)
        write('layers.txt', 'core/portable:\ncore: core/portable\nrender: core\n')
        write('core/portable/bytes.h', '#pragma once\n')
        write('core/blocks.h', '#include "core/portable/bytes.h"\n')
        write('render/blit.cpp', '#include "core/blocks.h"\n#include "render/blit.h"\n')
        write('render/blit.h', '#pragma once\n')
        if check(root):
            return 'a downward include was refused'
        write('core/blocks.cpp', '#include "render/blit.h"\n')
        found = check(root)
        if len(found) != 1 or 'core may not include render' not in found[0]:
            return f'an upward include was not reported: {found}'
        write('sound/play.cpp', '#include "core/blocks.h"\n')
        if not any('without a row' in p for p in check(root)):
            return 'a folder without a row was not reported'
    return None


def main():
    if sys.argv[1:] == ['--self-test']:
        failure = self_test()
        print('layer check self-test: ' + (failure or 'ok'))
        return 1 if failure else 0
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), '..'))
    problems = check(root)
    for p in problems:
        print(p)
    print(f'layer check: {len(problems)} include(s) against layers.txt')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
