#!/usr/bin/env python3
"""Rebuilds tests/data/fbx/assimp-peer-differences.txt from a run of the
bridge's assimp peer test (tests/fbx-bridge/AssimpPeerTest.cpp).

  python3 tests/tools/assimp_peer_table.py [build folder]

Runs every Assimp*Peer suite of fbx_bridge_tests once with
TESS_ASSIMP_PEER_WRITE, which appends the differences found now in the
table's format (reasons carried over from the current table where a row for
the same file and quantity exists, "?" for a new one), then writes the table:
its comment lines as they were, then the new rows. Rows that no longer occur
are gone; write the reasons of the "?" rows by hand. Prints what changed.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.realpath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
TABLE = os.path.join(SOURCE, 'tests', 'data', 'fbx', 'assimp-peer-differences.txt')


def rows_of(lines):
    return [l for l in lines if l.strip() and not l.startswith('#')]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, 'build')
    program = os.path.join(build, 'tests', 'fbx_bridge_tests')
    old = open(TABLE, encoding='utf-8').read().splitlines()
    with tempfile.TemporaryDirectory() as folder:
        found = os.path.join(folder, 'rows.txt')
        open(found, 'w').close()
        env = dict(os.environ, TESS_ASSIMP_PEER_WRITE=found)
        run = subprocess.run([program, '--gtest_filter=Assimp*Peer.*'], cwd=os.path.dirname(program), env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            sys.stdout.write(run.stdout)
            sys.exit('the peer test failed to run; the table is unchanged')
        new = open(found, encoding='utf-8').read().splitlines()
    header = [l for l in old if l.startswith('#')]
    with open(TABLE, 'w', encoding='utf-8') as out:
        out.write('\n'.join(header + new) + '\n')
    for line in run.stdout.splitlines():
        if 'files agree' in line:
            print(line)
    before, after = set(rows_of(old)), set(new)
    for line in sorted(before - after):
        print('- ' + line)
    for line in sorted(after - before):
        print('+ ' + line)
    unexplained = sum(1 for l in new if l.endswith('\t?'))
    if unexplained:
        print('%d rows need a reason (marked "?")' % unexplained)


if __name__ == '__main__':
    main()
