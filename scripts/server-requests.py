#!/usr/bin/env python3
"""The wineserver requests of the last process started in each of two logs, by kind.

Usage: server-requests.py PROGRAM_LOG FLOOR_LOG
Each log is a `wineserver -f -d2` trace (scripts/profile-start-up writes them). A request's
line is "TID: name( args )", its reply's "TID: name() = status { ... }"; the replies of
init_first_thread and init_thread tell which process each thread belongs to. The last
process a log saw created is the program started last, the one counted.
"""
import collections
import re
import sys

THREAD = re.compile(r"^([0-9a-f]{4}): init_(?:first_)?thread\(\) = 0 \{ pid=([0-9a-f]+), tid=")
CREATED = re.compile(r"^[0-9a-f]{4}: new_process\(\) = 0 \{ info=[0-9a-f]+, pid=([0-9a-f]+)")
REQUEST = re.compile(r"^([0-9a-f]{4}): ([a-z_0-9]+)\( ")


def requests_of_last_process(path):
    with open(path, errors="replace") as f:
        lines = f.read().splitlines()
    process_of = {}
    created = []
    for line in lines:
        if m := THREAD.match(line):
            process_of[m[1]] = m[2]
        elif m := CREATED.match(line):
            created.append(m[1])
    if not created:
        sys.exit(f"{path}: no process was started")
    last = created[-1]
    counts = collections.Counter()
    for line in lines:
        if (m := REQUEST.match(line)) and process_of.get(m[1]) == last:
            counts[m[2]] += 1
    return counts


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    program, floor = requests_of_last_process(argv[1]), requests_of_last_process(argv[2])
    print(f"All requests: tremblix {sum(program.values())}, required floor {sum(floor.values())}, "
          f"difference {sum(program.values()) - sum(floor.values()):+d}.\n")
    print("| request | tremblix | required floor | difference |")
    print("|---|---:|---:|---:|")
    for name in sorted(set(program) | set(floor), key=lambda n: (-abs(program[n] - floor[n]), n)):
        if program[name] != floor[name]:
            print(f"| {name} | {program[name]} | {floor[name]} | {program[name] - floor[name]:+d} |")


if __name__ == "__main__":
    main(sys.argv)
