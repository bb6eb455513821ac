#!/usr/bin/env python3
"""interleave.py N CMD1 CMD2 ...: runs the commands alternately N times (after two
warm-up rounds) and prints each one's median and minimum wall time.

hyperfine runs all repetitions of one command before the next, so a machine
whose speed drifts (shared hosts do, by 10 % and more) can favour whichever
command ran in the quiet minute. Alternating the commands makes any drift hit
all of them alike, so their ratio holds even when the absolute times move.
Not a test: run it on a machine that is otherwise idle.
"""
import statistics
import subprocess
import sys
import time


def run_interleaved(rounds, commands, warmup=2):
    """Wall times in ms of each command (a list of argument lists), the
    commands run alternately: warmup rounds, then `rounds` measured ones."""
    times = [[] for _ in commands]
    for i in range(rounds + warmup):
        for k, command in enumerate(commands):
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
            if i >= warmup:
                times[k].append(1e3 * (time.perf_counter() - start))
    return times


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    rounds = int(sys.argv[1])
    commands = [c.split() for c in sys.argv[2:]]
    times = run_interleaved(rounds, commands)
    for k, command in enumerate(commands):
        print("%-60s median %7.1f ms  min %7.1f ms" % (" ".join(command)[:60], statistics.median(times[k]), min(times[k])))


if __name__ == "__main__":
    main()
