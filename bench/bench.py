#!/usr/bin/env python3
"""Measures the real saver on a private X server.

One run plays a whole show cycle with the record of control changes turned
on; from it come the processor time of the saver and of the X server, the
peak resident memory, the time from exec to the first title frame and the
length of every scene, split by the test kit's scene splitter
(kazami-show-scenes), the same code that splits the show in the tests. Then the saver is started again and again and ended
by a key press or by one pointer movement, to time the way out; the input
comes from a small sender of fake events that stays connected to the X
server, so that the time measured is the saver's and not an input tool's.

Only the standard library is used, so that the benchmark runs wherever the
program builds.
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import sidebyside
from processes import (MICROS, SCREEN, START_TIMEOUT_S, CpuSpan, RunSpan, Saver, Xvfb, cpu_seconds, monotonic_us,
                       peak_rss_kb, run_seconds, scheduler_counts)

TWIPS_PER_PIXEL = 15
STAGE_WIDTH_PX = 640

# The paces of the show, in milliseconds.
BASE_TICK_MS = 100
SLIDE_TICK_MS = 30
SCROLL_TICK_MS = 50

TITLE_PASSES = 50
FRAMES_PER_PASS = 4
SHOT_HOLD_TICKS = 150
POEM_HOLD_TICKS = 100
POEM_ROWS = 1000
POEM_ROWS_LEFT = 280
STAGE_HEIGHT_PX = 480

# Targets.
CPU_TARGET = 0.0025
SCENE_CPU_TARGET = 0.0035
X_CPU_TARGET = 0.005
SCENE_TOLERANCE = 0.003
# The median over every start of the run (at least seven).
FIRST_FRAME_TARGET_S = 0.130
EXIT_MEDIAN_TARGET_S = 0.020
EXIT_WORST_TARGET_S = 0.040
# The saver's private memory, side by side, at most this much above a bare
# toolkit window's (BareWindow.cpp): what the saver holds of its own. The
# clean pages of its libraries and font files are page cache, shared with
# other programs and given back by the kernel at need.
PRIVATE_MARGIN_KB = 1024
# The saver's share in the slides, and its X server's, against the floor's
# beside it in the same minute.
FLOOR_RATIO_TARGET = 1.2
# The saver on Wayland, its pictures moved by the compositor, against the
# same saver on the X path in the same minutes.
WAYLAND_RATIO_TARGET = 1.5
# The picture of the first slide, which the floor slides.
FIRST_SLIDE_PICTURE = "assets/pictures/photo1.bmp"

SYSCALL_TARGET = 3
# How long the system calls of the first slide are counted, and how long the
# slide runs before that, so that the count starts well inside it.
SYSCALL_WINDOW_S = 10.0
SYSCALL_SETTLE_S = 1.0

STARTS = 10
# A start is left to settle into the show before it is ended.
SETTLE_S = 1.0
# Input that has not ended the saver after this long did not end it at all.
INPUT_FAULT_S = 1.0


def bmp_width(path):
    with open(path, "rb") as f:
        header = f.read(26)
    return int.from_bytes(header[18:22], "little", signed=True)


def run_scenes_tool(tool, *args):
    """The JSON that kazami-show-scenes prints."""
    done = subprocess.run([tool, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if done.returncode != 0:
        raise RuntimeError(f"{tool} failed: {done.stderr.strip()}")
    return json.loads(done.stdout)


def ideal_scenes(source_dir, table):
    """The length of every scene of the first cycle, in seconds, from the
    tick arithmetic of the show, for the scenes of the splitter's table. The
    slides' widths are read from their pictures, so that a curator's own
    photographs are measured against their own ideal."""
    scenes = []
    for scene in table["scenes"]:
        name, kind = scene["name"], scene["kind"]
        if kind == "title":
            # Both timers start with the window at the base interval, so the
            # first title wait ends at once with the tick that comes with the
            # start; every later wait of the title takes a whole base interval.
            title_waits = TITLE_PASSES * FRAMES_PER_PASS
            scenes.append((name, (title_waits - 1) * BASE_TICK_MS / 1000,
                           f"{title_waits} waits, the first ends with the start tick"))
        elif kind == "slide":
            w = bmp_width(os.path.join(source_dir, "assets", scene["picture"]))
            steps = (STAGE_WIDTH_PX + w) + 1
            scenes.append((name, steps * SLIDE_TICK_MS / 1000, f"{steps} ticks of {SLIDE_TICK_MS} ms (w = {w} px)"))
        elif kind == "shot":
            # The hold's first wait ends one base interval after the tick that
            # ended the scene before.
            scenes.append((name, (SHOT_HOLD_TICKS + 1) * BASE_TICK_MS / 1000,
                           f"{SHOT_HOLD_TICKS + 1} ticks of {BASE_TICK_MS} ms"))
        elif kind == "poem":
            positions = (STAGE_HEIGHT_PX + POEM_ROWS - POEM_ROWS_LEFT) + 1
            scenes.append((name, positions * SCROLL_TICK_MS / 1000 + (POEM_HOLD_TICKS + 1) * BASE_TICK_MS / 1000,
                           f"{positions} ticks of {SCROLL_TICK_MS} ms + {POEM_HOLD_TICKS + 1} of {BASE_TICK_MS} ms"))
        else:
            raise RuntimeError(f"the scene table has a scene of an unknown kind: {scene}")
    return scenes


def is_title_shown(change):
    return change[1] == "title" and change[2] == "Visible" and change[3] == 1


def closes_scene(change, table):
    """Whether a change is the one that, by the splitter's table, closes a scene."""
    closes = table["closes"]
    return change[1] == closes["control"] and change[2] == closes["property"] and change[3] == closes["number"]


def logged_scenes(tool, log_path, first_us, next_us):
    """The (opened, closed) times of the scenes the splitter finds in the
    record between the first title frame and the next cycle's."""
    found = run_scenes_tool(tool, "--log", log_path)["scenes"]
    return [(int(s["opened"]), int(s["closed"])) for s in found if first_us <= s["opened"] and s["closed"] < next_us]


def verdict(ok):
    return "met" if ok else "**missed**"


def measure_cycle(program, scenes_tool, table, display, xvfb_pid, work_dir, scenes_ideal):
    saver = Saver(program, display, work_dir, "cycle")
    first, seen_us = saver.wait_for(is_title_shown, START_TIMEOUT_S)
    if first is None:
        saver.kill()
        raise RuntimeError(f"the saver showed no title ({saver.exit_text()}): {open(saver.stderr_path).read()}")
    # The scheduler's own count where the kernel keeps it, else its ticks.
    precise = scheduler_counts(saver.pid) and scheduler_counts(xvfb_pid)
    span, used = (RunSpan, run_seconds) if precise else (CpuSpan, cpu_seconds)
    saver_span = span(saver.pid)
    server_span = span(xvfb_pid)
    wall_start = monotonic_us()
    cycle_ideal = sum(s[1] for s in scenes_ideal)
    # The processor time at each end of a scene, to see where it goes.
    scene_cpu = []
    last = (saver_span.start, monotonic_us())

    def scene_end_or_title(change):
        nonlocal last
        if closes_scene(change, table):
            now = (used(saver.pid), monotonic_us())
            scene_cpu.append((now[0] - last[0]) / ((now[1] - last[1]) / MICROS))
            last = now
        return is_title_shown(change)

    # The next title starts the second cycle.
    second, _ = saver.wait_for(scene_end_or_title, cycle_ideal * 1.5)
    wall_end = monotonic_us()
    cpu_used = saver_span.seconds()
    x_used = server_span.seconds()
    rss = peak_rss_kb(saver.pid)
    saver.kill()
    if second is None:
        raise RuntimeError(f"the second cycle did not start ({saver.exit_text()})")
    wall = (wall_end - wall_start) / MICROS
    cycle_changes = [c for c in saver.changes if first[0] <= c[0] < second[0]]
    first_slide = next((c for c in cycle_changes if sidebyside.is_first_slide(c)), None)
    if first_slide is None:
        raise RuntimeError("the cycle showed no slide")
    return {
        "exec_us": saver.exec_us,
        "first_us": first[0],
        "first_slide_s": (first_slide[0] - saver.exec_us) / MICROS,
        "seen_us": seen_us,
        "cpu": cpu_used / wall,
        "cpu_seconds": cpu_used,
        "x_cpu": x_used / wall,
        "wall": wall,
        "rss_kb": rss,
        "scenes": logged_scenes(scenes_tool, saver.log_path, first[0], second[0]),
        "cycle": (second[0] - first[0]) / MICROS,
        "changes": len(cycle_changes),
        "scene_cpu": scene_cpu,
        "cpu_counted_by": "the scheduler's count (/proc/<pid>/task/*/schedstat)" if precise
                          else "the kernel's tick accounting (utime + stime of /proc/<pid>/stat)",
    }


class InputSender:
    """The benchmark's sender of fake input (InputSender.cpp): connected once,
    it sends a key press and release or a pointer movement for each command
    and answers with the CLOCK_MONOTONIC time right after flushing it to the
    server, and the time the server had processed it."""

    COMMANDS = {"key": "key", "mouse": "move"}

    def __init__(self, path, display):
        self.process = subprocess.Popen([path], env=dict(os.environ, DISPLAY=display), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        line = self.process.stdout.readline().strip()
        if line != "ready":
            self.close()
            raise RuntimeError(f"the input sender did not start: {line or 'no answer'}")

    def send(self, how):
        self.process.stdin.write(self.COMMANDS[how] + "\n")
        self.process.stdin.flush()

    def answer(self):
        """The times of the input last sent: (flushed, processed) in µs."""
        line = self.process.stdout.readline().strip()
        fields = line.split()
        if len(fields) != 2 or not all(f.isdigit() for f in fields):
            raise RuntimeError(f"the input sender failed: {line or 'no answer'}")
        return int(fields[0]), int(fields[1])

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def measure_exits(program, display, work_dir, sender, how):
    """Ends ten starts with one key press or one pointer movement each. The
    input moment is the sender's time right after its flush, the exit the
    return of the wait on the saver's pidfd; also returns how long the X
    server took to have processed the input."""
    times = []
    processing = []
    failures = []
    first_frames = []
    label = "key press" if how == "key" else "pointer movement"
    for i in range(STARTS):
        saver = Saver(program, display, work_dir, f"{how}-{i}")
        first, _ = saver.wait_for(is_title_shown, START_TIMEOUT_S)
        if first is None:
            failures.append(f"start {i}: no title ({saver.exit_text()})")
            saver.kill()
            continue
        first_frames.append((first[0] - saver.exec_us) / MICROS)
        time.sleep(SETTLE_S)
        if saver.exited(0):
            failures.append(f"start {i}: ended before any input ({saver.exit_text()})")
            continue
        sender.send(how)
        ended = saver.exited(INPUT_FAULT_S)
        after = monotonic_us()
        sent, processed = sender.answer()
        processing.append((processed - sent) / MICROS)
        if not ended:
            failures.append(f"start {i}: still running {INPUT_FAULT_S:.0f} s after one {label}")
            saver.kill()
            continue
        if saver.exit_text() != "status 0":
            failures.append(f"start {i}: ended with {saver.exit_text()}")
        times.append((after - sent) / MICROS)
    return times, processing, failures, first_frames


def is_slide_step(change):
    return change[1] == "photo" and change[2] == "Left"


def parse_strace_summary(path):
    """The calls of each system call in the table of strace -c."""
    counts = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            # Rows: % time, seconds, usecs/call, calls, [errors,] syscall.
            if len(fields) >= 5 and fields[3].isdigit() and fields[-1] != "total":
                counts[fields[-1]] = int(fields[3])
    return counts


def measure_syscalls(program, display, work_dir):
    """The system calls of every thread of the saver per step of its first
    slide, counted by strace -f -c over SYSCALL_WINDOW_S. Every change the
    record logs is one write of the benchmark's own, counted apart."""
    saver = Saver(program, display, work_dir, "syscalls")
    try:
        slide, _ = saver.wait_for(sidebyside.is_first_slide, sidebyside.SLIDE_TIMEOUT_S)
        if slide is None:
            raise RuntimeError(f"the saver showed no slide for the count of system calls ({saver.exit_text()})")
        time.sleep(SYSCALL_SETTLE_S)
        summary = os.path.join(work_dir, "strace-slide.txt")
        tracer = subprocess.Popen(["strace", "-f", "-c", "-o", summary, "-p", str(saver.pid)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        start_us = monotonic_us()
        time.sleep(SYSCALL_WINDOW_S)
        end_us = monotonic_us()
        tracer.send_signal(signal.SIGINT)
        tracer.wait()
        saver.poll_log()
    finally:
        saver.kill()
    changes = [c for c in saver.changes if start_us <= c[0] < end_us]
    steps = sum(1 for c in changes if is_slide_step(c))
    counts = parse_strace_summary(summary)
    if steps == 0:
        raise RuntimeError("no slide step in the window of the count of system calls")
    # The record writes one line per change; a call that the tracer's
    # attaching interrupted is restarted by the kernel, once per thread.
    own = dict(counts)
    own["write"] = own.get("write", 0) - len(changes)
    own.pop("restart_syscall", None)
    return {"steps": steps, "counts": {k: v for k, v in own.items() if v > 0}, "record_writes": len(changes)}


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def percent(fraction):
    return f"{fraction * 100:.2f} %"


def report(result, scenes_ideal, exits, syscalls, side_by_side, precise, missing, environment):
    rows = []
    cpu_ok = result["cpu"] <= CPU_TARGET
    rows.append(("processor time of the saver over the cycle", f"{percent(result['cpu'])} of one core "
                 f"({result['cpu_seconds']:.2f} s in {result['wall']:.1f} s)", f"≤ {percent(CPU_TARGET)}",
                 verdict(cpu_ok)))
    scene_cpus = [(cpu, name) for cpu, (name, _, _) in zip(result["scene_cpu"], scenes_ideal) if cpu is not None]
    heaviest_ok = False
    if scene_cpus:
        heaviest, heaviest_name = max(scene_cpus)
        # The peers are weighed side by side below, in the same minutes.
        heaviest_ok = heaviest <= SCENE_CPU_TARGET
        rows.append((f"processor time of the saver in its heaviest scene ({heaviest_name})", percent(heaviest),
                     f"≤ {percent(SCENE_CPU_TARGET)}", verdict(heaviest_ok)))
    x_ok = result["x_cpu"] <= X_CPU_TARGET
    rows.append(("processor time of the X server over the cycle", f"{percent(result['x_cpu'])} of one core",
                 f"≤ {percent(X_CPU_TARGET)}", verdict(x_ok)))
    saver_private = side_by_side[0][6]
    bare_row = sidebyside.row_of(side_by_side, sidebyside.BARE)
    bare_private = bare_row[6] if bare_row else None
    private_ok = saver_private is not None and bare_private is not None and \
        saver_private <= bare_private + PRIVATE_MARGIN_KB
    rows.append(("private memory (Private_Dirty), side by side with a bare Qt window with a text box",
                 f"{sidebyside.megabytes(saver_private)} against {sidebyside.megabytes(bare_private)}",
                 f"≤ the bare window's + {PRIVATE_MARGIN_KB // 1024} MB", verdict(private_ok)))
    rows.append(("peak resident memory over the cycle (VmHWM; shared pages included)",
                 f"{result['rss_kb'] / 1024:.1f} MB", "(no target)", ""))
    starts = [(result["first_us"] - result["exec_us"]) / MICROS]
    for how in ("key", "mouse"):
        starts += exits[how][3]
    first = statistics.median(starts)
    first_ok = len(starts) >= 7 and first <= FIRST_FRAME_TARGET_S
    rows.append((f"exec to the first title frame, median of {len(starts)} starts (fastest / slowest)",
                 f"{ms(first)} ({ms(min(starts))} / {ms(max(starts))})", f"≤ {ms(FIRST_FRAME_TARGET_S)}",
                 verdict(first_ok)))
    saver_row, floor_row = side_by_side[0], side_by_side[1]
    floor_ok = True
    for what, index in (("processor time of the saver in the slides", 3),
                        ("processor time of the saver's X server in the slides", 4)):
        mine, least = saver_row[index], floor_row[index]
        ok = mine is not None and bool(least) and mine <= FLOOR_RATIO_TARGET * least
        floor_ok = floor_ok and ok
        times_text = f"{mine / least:.2f} times the floor's" if mine is not None and least else "–"
        rows.append((f"{what}, side by side with the floor", f"{times_text} ({percent(mine) if mine else '–'} "
                     f"against {percent(least) if least else '–'})", f"≤ {FLOOR_RATIO_TARGET:.1f} times",
                     verdict(ok)))
    wayland_ok = True
    for compositor in sidebyside.COMPOSITORS:
        x_row, wayland_row, toolkit_row = sidebyside.wayland_rows(side_by_side, compositor)
        mine, base = wayland_row[3] if wayland_row else None, x_row[3] if x_row else None
        ok = mine is not None and bool(base) and mine <= WAYLAND_RATIO_TARGET * base
        why_not = f"–: {compositor} did not start ({missing[compositor]})" if compositor in missing else "–"
        rows.append((f"processor time of the saver in the slides on Wayland ({compositor}, its own surfaces), "
                     "against the X path, side by side",
                     f"{mine / base:.2f} times ({percent(mine)} against {percent(base)})" if mine is not None and base
                     else why_not, f"≤ {WAYLAND_RATIO_TARGET:.1f} times", verdict(ok)))
        wayland_ok = wayland_ok and ok
        mine, base = wayland_row[4] if wayland_row else None, toolkit_row[4] if toolkit_row else None
        ok = mine is not None and bool(base) and mine <= base
        rows.append((f"processor time of {compositor} in the slides with the saver's own surfaces, against the "
                     "toolkit's Wayland client, side by side",
                     f"{mine / base:.2f} times ({percent(mine)} against {percent(base)})" if mine is not None and base
                     else why_not, "≤ 1.0 times", verdict(ok)))
        wayland_ok = wayland_ok and ok
    floor_ok = floor_ok and wayland_ok
    peer_ok = True
    for what, index in (("title", 1), ("slides", 3)):
        mine = saver_row[index]
        lighter = [(row[0], row[index]) for row in sidebyside.peers(side_by_side)
                   if row[index] is not None and mine is not None and row[index] < mine]
        ok = mine is not None and not lighter
        peer_ok = peer_ok and ok
        text = ", ".join(f"{name} {percent(cpu)}" for name, cpu in lighter) or "none"
        rows.append((f"peers lighter than the saver in the {what}, side by side",
                     f"{text} (the saver {percent(mine) if mine is not None else '–'})", "none", verdict(ok)))
    steps = syscalls["steps"]
    per_step = sum(syscalls["counts"].values()) / steps
    calls_ok = per_step <= SYSCALL_TARGET
    detail = ", ".join(f"{name} {count / steps:.2f}" for name, count in
                       sorted(syscalls["counts"].items(), key=lambda item: -item[1]))
    rows.append((f"system calls per slide step, every thread (strace -f -c, {SYSCALL_WINDOW_S:.0f} s, {steps} steps)",
                 f"{per_step:.2f}: {detail}; besides, {syscalls['record_writes'] / steps:.2f} writes of the "
                 f"change record", f"≤ {SYSCALL_TARGET}", verdict(calls_ok)))
    measured = result["scenes"]
    all_ok = cpu_ok and heaviest_ok and x_ok and private_ok and first_ok and calls_ok and floor_ok and peer_ok
    if len(measured) != len(scenes_ideal):
        rows.append(("scenes in the cycle", str(len(measured)), str(len(scenes_ideal)), verdict(False)))
        all_ok = False
    scene_cpu = result["scene_cpu"] + [None] * len(scenes_ideal)
    for (name, ideal, why), (start, end), cpu in zip(scenes_ideal, measured, scene_cpu):
        length = (end - start) / MICROS
        off = (length - ideal) / ideal
        ok = abs(off) <= SCENE_TOLERANCE
        all_ok = all_ok and ok
        cpu_text = f"; processor {cpu * 100:.2f} %" if cpu is not None else ""
        rows.append((f"scene: {name} ({why})", f"{length:.3f} s ({off * 100:+.2f} %){cpu_text}",
                     f"{ideal:.3f} s ± {SCENE_TOLERANCE * 100:.1f} %", verdict(ok)))
    cycle_ideal = sum(s[1] for s in scenes_ideal)
    off = (result["cycle"] - cycle_ideal) / cycle_ideal
    ok = abs(off) <= SCENE_TOLERANCE
    all_ok = all_ok and ok
    rows.append(("whole cycle", f"{result['cycle']:.3f} s ({off * 100:+.2f} %)",
                 f"{cycle_ideal:.3f} s ± {SCENE_TOLERANCE * 100:.1f} %", verdict(ok)))
    for how, label in (("key", "key press"), ("mouse", "pointer movement")):
        times, processing, failures, _ = exits[how]
        target = f"≤ {ms(EXIT_MEDIAN_TARGET_S)} / {ms(EXIT_WORST_TARGET_S)}"
        if times:
            median = statistics.median(times)
            worst = max(times)
            ok = median <= EXIT_MEDIAN_TARGET_S and worst <= EXIT_WORST_TARGET_S and not failures
            rows.append((f"{label} to exit, median / worst of {STARTS} starts ({len(times)} ended)",
                         f"{ms(median)} / {ms(worst)}", target, verdict(ok)))
        else:
            ok = False
            rows.append((f"{label} to exit", "no start ended", target, verdict(False)))
        all_ok = all_ok and ok
        if processing:
            rows.append((f"(of which the X server's handling of the {label}, median)",
                         f"{statistics.median(processing) * 1000:.2f} ms", "(included above)", ""))
        for failure in failures:
            rows.append((f"{label}: {failure}", "", "", "**missed**"))

    lines = ["| figure | measured | target | |", "|---|---|---|---|"]
    lines += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in rows]
    lines.append("")
    lines.append(f"{environment}. Clock check: exec at {result['exec_us']} µs, first title frame logged at "
                 f"{result['first_us']} µs, read by the driver at {result['seen_us']} µs (one clock: "
                 f"{'yes' if result['exec_us'] <= result['first_us'] <= result['seen_us'] else 'NO'}); "
                 f"{result['changes']} control changes in the cycle.")
    lines.append("")
    lines.append("Side by side:")
    lines.append("")
    lines.append(sidebyside.table(side_by_side, precise))
    return "\n".join(lines), all_ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the built kazami.scr")
    parser.add_argument("--floor", required=True, help="the built floor of the slide (Floor.c)")
    parser.add_argument("--sender", required=True, help="the built input sender (InputSender.cpp)")
    parser.add_argument("--bare", required=True, help="the built bare toolkit window (BareWindow.cpp)")
    parser.add_argument("--scenes", required=True, help="the built scene table of the test kit (kazami-show-scenes)")
    parser.add_argument("--source", required=True, help="the top of the source tree")
    parser.add_argument("--output", required=True, help="where the table is written (Markdown)")
    parser.add_argument("--keep", help="keep the change records in this directory")
    args = parser.parse_args()

    table = run_scenes_tool(args.scenes)
    scenes_ideal = ideal_scenes(args.source, table)
    work_dir = args.keep or tempfile.mkdtemp(prefix="kazami-bench-")
    os.makedirs(work_dir, exist_ok=True)
    xvfb = Xvfb()
    try:
        print(f"bench: Xvfb on {xvfb.display}; one show cycle takes about "
              f"{sum(s[1] for s in scenes_ideal):.0f} s", flush=True)
        result = measure_cycle(args.program, args.scenes, table, xvfb.display, xvfb.process.pid, work_dir,
                               scenes_ideal)
        print("bench: cycle measured; timing the way out", flush=True)
        sender = InputSender(args.sender, xvfb.display)
        try:
            exits = {how: measure_exits(args.program, xvfb.display, work_dir, sender, how)
                     for how in ("key", "mouse")}
        finally:
            sender.close()
        print("bench: counting the system calls of a slide step", flush=True)
        syscalls = measure_syscalls(args.program, xvfb.display, work_dir)
    finally:
        xvfb.close()
    print("bench: the saver side by side with other screen savers", flush=True)
    side_by_side, precise, missing = sidebyside.measure(args.program, args.floor, args.bare,
                                               os.path.join(args.source, FIRST_SLIDE_PICTURE), work_dir,
                                               result["first_slide_s"])

    uname = os.uname()
    environment = (f"Measured {time.strftime('%Y-%m-%d')} on {os.cpu_count()} processors, Linux {uname.release}, "
                   f"Xvfb {SCREEN}; the cycle's processor time by {result['cpu_counted_by']}")
    table, all_ok = report(result, scenes_ideal, exits, syscalls, side_by_side, precise, missing, environment)
    with open(args.output, "w") as f:
        f.write(table + "\n")
    print(table)
    if not args.keep:
        subprocess.run(["rm", "-rf", work_dir])
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main())
