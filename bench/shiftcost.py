#!/usr/bin/env python3
"""The X server's processor time for the ways of shifting a picture it holds.

Runs ShiftCost (built by run.sh beside the saver) once for each way, all at
the same time, each on an Xvfb of its own, and prints the share of one core
that each server used over the same steps. Not part of bench/run.sh's
table: it measures the ways the stage could take, not the saver.
"""

import argparse
import os
import subprocess
import time

from processes import CpuSpan, Xvfb

MODES = ["move", "copy", "background"]
STEPS = 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tool", required=True, help="the built ShiftCost")
    parser.add_argument("--steps", type=int, default=STEPS)
    args = parser.parse_args()
    servers = {mode: Xvfb() for mode in MODES}
    try:
        tools = {}
        for mode in MODES:
            env = dict(os.environ, DISPLAY=servers[mode].display)
            env.pop("XAUTHORITY", None)
            tools[mode] = subprocess.Popen([args.tool, mode, str(args.steps)], env=env, stdout=subprocess.PIPE,
                                           text=True)
        for mode in MODES:
            if tools[mode].stdout.readline().strip() != "ready":
                raise RuntimeError(f"ShiftCost {mode} did not start")
        spans = {mode: CpuSpan(servers[mode].process.pid) for mode in MODES}
        start = time.monotonic()
        ends = {}
        for mode in MODES:
            tools[mode].wait()
            ends[mode] = (spans[mode].seconds(), time.monotonic() - start)
        print("| way of shifting a 400 x 300 picture by one pixel every 30 ms | the X server's share of a core |")
        print("|---|---|")
        for mode in MODES:
            used, wall = ends[mode]
            print(f"| {mode} | {used / wall * 100:.2f} % ({used:.2f} s in {wall:.1f} s) |")
    finally:
        for server in servers.values():
            server.close()


if __name__ == "__main__":
    main()
