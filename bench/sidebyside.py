"""The saver side by side with the floor and with screen savers of the
desktop's own collection.

Every program gets an X server of its own, all of them start together, and
all are measured over the same spans: the saver's title from 2 s after it
appears to the first slide, and the minute that begins with the saver's first
slide, its heaviest kind of scene. The figures are the processor time of the
program and of its X server in each span, and the program's private and peak
resident memory; the slides' figures also as ratios to the floor's. The floor
(Floor.c) does only the first slide's step, the cheapest way the X server
offers, so that its figures are the least that the work can cost. A bare
toolkit window with a text box (BareWindow.cpp) runs beside them as the
reference for the saver's private memory.
"""

import os
import subprocess
import time

import processes

HACK_DIR = "/usr/libexec/xscreensaver"
# Hacks from the Debian xscreensaver-data packages that, like the saver, move
# pictures or text over a still screen.
HACKS = ["slidescreen", "fontglide", "noseguy", "popsquares"]
WINDOW_S = 60.0
SLIDE_TIMEOUT_S = 60.0
# The saver runs here without its record of changes, which would cost it
# time that no user's saver spends; its scenes are placed by the times that
# the cycle's run measured with the record. The title's span starts this
# long after exec, past the start, and ends this long before the first
# slide; the slides' span starts this long after it.
TITLE_SETTLE_S = 2.0
SCENE_MARGIN_S = 0.5
FLOOR = "floor"
# The floor again, reading this many more cache lines of its own memory a
# step (Floor.c's second argument): beside the plain floor it prices a line
# that a step finds cold, the currency of what a larger program's step costs.
COLD_LINES = 400
COLD_FLOOR = "floor-cold"
BARE = "bare"
# The saver again in the other ways it is run beside the standalone show at
# 24 bits: on a screen of 16 bits a pixel, and drawing on the root window
# (-root) at either depth: {name: (screen, arguments, label)}.
SAVER_VARIANTS = {
    "saver-16": (processes.SHORT_PIXEL_SCREEN, ("/s",), "kazami.scr /s at 16 bits a pixel"),
    "saver-root": (processes.SCREEN, ("-root",), "kazami.scr -root"),
    "saver-root-16": (processes.SHORT_PIXEL_SCREEN, ("-root",), "kazami.scr -root at 16 bits a pixel"),
}
# The saver again, each as a client of a Wayland compositor of its own: a
# headless sway (pixman renderer), KWin on its virtual output and a headless
# weston (pixman renderer, a full-screen toplevel where it has no layer
# shell), each twice:
# once with the compositor moving the pictures on surfaces of the saver's
# own, once through the toolkit's own Wayland client, which draws every frame
# itself (KAZAMI_TOOLKIT_DRAWING=1). Their server column is the compositor's.
# {compositor: (its class in processes, own surfaces, toolkit's client)}
WAYLAND = "saver-wayland"
WAYLAND_TOOLKIT = "saver-wayland-toolkit"
WAYLAND_KWIN = "saver-kwin"
WAYLAND_KWIN_TOOLKIT = "saver-kwin-toolkit"
WAYLAND_WESTON = "saver-weston"
WAYLAND_WESTON_TOOLKIT = "saver-weston-toolkit"
COMPOSITORS = {
    "sway": (processes.Sway, WAYLAND, WAYLAND_TOOLKIT),
    "KWin": (processes.KWin, WAYLAND_KWIN, WAYLAND_KWIN_TOOLKIT),
    "weston": (processes.Weston, WAYLAND_WESTON, WAYLAND_WESTON_TOOLKIT),
}
WAYLAND_NAMES = [name for _, own, toolkit in COMPOSITORS.values() for name in (own, toolkit)]
STEPS_PER_SECOND = 1000.0 / 30.0
NANOS_PER_SECOND = 1e9


def is_first_slide(change):
    # The caption appears with the first sliding photograph.
    return change[1] == "bun" and change[2] == "Visible" and change[3] == 1


class Hack:
    """A program beside the saver: a hack drawing on the root window, or the floor."""

    def __init__(self, name, command, display, work_dir):
        self.name = name
        self.stderr_path = os.path.join(work_dir, f"stderr-{name}.txt")
        with open(self.stderr_path, "w") as err:
            env = dict(os.environ, DISPLAY=display)
            env.pop("XAUTHORITY", None)
            self.process = subprocess.Popen(command, env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.running():
            self.process.kill()
        self.process.wait()


def private_memory_kb(pid):
    """The private memory a process holds now (processes.private_kb's
    measure, RssAnon where smaps_rollup is missing)."""
    private = processes.private_kb(pid)
    return private if private is not None else processes.anonymous_kb(pid)


def available_hacks():
    return [h for h in HACKS if os.access(os.path.join(HACK_DIR, h), os.X_OK)]


class Spans:
    """The processor time of every program and of its X server from the
    moment this is made: by the scheduler's count (perf's task clock) where
    perf works, else by the kernel's tick accounting."""

    def __init__(self, programs, servers, work_dir, tag, precise):
        def span(pid, role):
            return processes.TaskClock(pid, work_dir, f"{tag}-{role}") if precise else processes.CpuSpan(pid)

        self.spans = {name: (span(programs[name].pid, name), span(servers[name].process.pid, f"{name}-x"))
                      for name in programs}
        self.wall_start = time.monotonic()

    def shares(self, programs):
        """{name: (program share or None when it ended, X server share)}."""
        wall = time.monotonic() - self.wall_start
        result = {}
        for name, (program, server) in self.spans.items():
            p = programs[name]
            alive = p.running() if isinstance(p, Hack) else not p.exited(0)
            program_s, server_s = program.seconds(), server.seconds()
            result[name] = (program_s / wall if alive and program_s is not None else None,
                            server_s / wall if server_s is not None else None)
        return result


def measure(program, floor, bare, picture, work_dir, first_slide_s):
    """Returns one row per program, the saver's first and the floor's
    second: (name, title cpu, title X server cpu, slides cpu, slides X
    server cpu, peak kB, private kB), whether the task clock counted, and
    {compositor: why it could not start} for the Wayland compositors left out.
    The private memory is the larger of two readings, at the title's end and
    at the slides' end. The saver's first slide comes first_slide_s after
    its exec (as measured in the cycle's run); bare is the built reference
    window (BareWindow.cpp)."""
    hacks = available_hacks()
    names = ["saver", FLOOR] + hacks + [COLD_FLOOR] + list(SAVER_VARIANTS) + [BARE] + WAYLAND_NAMES
    precise = processes.task_clock_works()
    # Every name but the Wayland ones has an Xvfb of its own, at its
    # variant's screen; the Wayland ones get a compositor each, below.
    servers = {name: processes.Xvfb(SAVER_VARIANTS[name][0] if name in SAVER_VARIANTS else processes.SCREEN)
               for name in names if name not in WAYLAND_NAMES}
    programs = {}
    # A compositor that cannot start on this machine leaves its rows out,
    # and the table says so by name.
    missing = {}
    try:
        for compositor, (kind, own, toolkit) in COMPOSITORS.items():
            for name in (own, toolkit):
                try:
                    servers[name] = kind(work_dir, name)
                except (OSError, RuntimeError) as error:
                    missing[compositor] = str(error)
        for compositor, (_, own, toolkit) in COMPOSITORS.items():
            if compositor in missing:
                for name in (own, toolkit):
                    if name in servers:
                        servers.pop(name).close()
                    names.remove(name)
        saver = processes.Saver(program, servers["saver"].display, work_dir, "side-by-side", record=False)
        programs["saver"] = saver
        for name, (_, args, _) in SAVER_VARIANTS.items():
            programs[name] = processes.Saver(program, servers[name].display, work_dir, f"side-by-side-{name}",
                                             record=False, args=args)
        exec_s = saver.exec_us / processes.MICROS
        for _, own, toolkit in COMPOSITORS.values():
            for name, extra in ((own, {}), (toolkit, {"KAZAMI_TOOLKIT_DRAWING": "1"})):
                if name not in servers:
                    continue
                programs[name] = processes.Saver(program, None, work_dir, f"side-by-side-{name}",
                                                 extra_env=dict(extra, WAYLAND_DISPLAY=servers[name].socket),
                                                 record=False)
        programs[FLOOR] = Hack(FLOOR, [floor, picture], servers[FLOOR].display, work_dir)
        programs[COLD_FLOOR] = Hack(COLD_FLOOR, [floor, picture, str(COLD_LINES)], servers[COLD_FLOOR].display,
                                    work_dir)
        for name in hacks:
            programs[name] = Hack(name, [os.path.join(HACK_DIR, name), "-root"], servers[name].display, work_dir)
        programs[BARE] = Hack(BARE, [bare], servers[BARE].display, work_dir)

        def private_now():
            return {name: private_memory_kb(p.pid) if (p.running() if isinstance(p, Hack) else not p.exited(0))
                    else None for name, p in programs.items()}

        def sleep_until(offset_s):
            time.sleep(max(0.0, exec_s + offset_s - processes.monotonic_us() / processes.MICROS))

        sleep_until(TITLE_SETTLE_S)
        if saver.exited(0):
            raise RuntimeError(f"the saver ended in the side-by-side run ({saver.exit_text()})")
        title_spans = Spans(programs, servers, work_dir, "title", precise)
        sleep_until(first_slide_s - SCENE_MARGIN_S)
        title_shares = title_spans.shares(programs)
        title_private = private_now()
        sleep_until(first_slide_s + SCENE_MARGIN_S)
        slide_spans = Spans(programs, servers, work_dir, "slides", precise)
        time.sleep(WINDOW_S)
        slide_shares = slide_spans.shares(programs)
        slide_private = private_now()
        rows = []
        for name in names:
            p = programs[name]
            alive = slide_shares[name][0] is not None
            rss = processes.peak_rss_kb(p.pid) if alive else None
            readings = [kb for kb in (title_private[name], slide_private[name]) if kb is not None]
            private = max(readings) if alive and readings else None
            rows.append((name, *title_shares[name], *slide_shares[name], rss, private))
        return rows, precise, missing
    finally:
        for p in programs.values():
            p.kill()
        for server in servers.values():
            server.close()


def ratio(value, base):
    if value is None or not base:
        return "–"
    return f"{value / base:.2f}"


def share_text(value, missing="ended early"):
    return f"{value * 100:.2f} %" if value is not None else missing


def table(rows, precise):
    """The side-by-side table in Markdown."""
    floor = rows[1]
    lines = ["| program | title | its X server | slides | its X server | slides, times the floor | "
             "its X server, times the floor's | private memory | peak resident |",
             "|---|---|---|---|---|---|---|---|---|"]
    for name, title_cpu, title_x, cpu, x_cpu, rss, private in rows:
        label = {"saver": "kazami.scr", FLOOR: "the floor (Floor.c)",
                 COLD_FLOOR: f"the floor and {COLD_LINES} cold cache lines a step",
                 BARE: "a bare Qt window with a text box (BareWindow.cpp)",
                 **{own: f"kazami.scr on {compositor}, the compositor moving its surfaces (server column: "
                          f"{compositor})" for compositor, (_, own, _) in COMPOSITORS.items()},
                 **{toolkit: f"kazami.scr on {compositor}, the toolkit's Wayland client (server column: "
                              f"{compositor})" for compositor, (_, _, toolkit) in COMPOSITORS.items()},
                 **{variant: text for variant, (_, _, text) in SAVER_VARIANTS.items()}}.get(name, name)
        lines.append(f"| {label} | {share_text(title_cpu)} | {share_text(title_x, '–')} | {share_text(cpu)} | "
                     f"{share_text(x_cpu, '–')} | {ratio(cpu, floor[3])} | {ratio(x_cpu, floor[4])} | "
                     f"{megabytes(private)} | {megabytes(rss)} |")
    lines.append("")
    lines.append(f"Each program on its own Xvfb {processes.SCREEN} (the saver's rows at 16 bits a pixel on "
                 f"{processes.SHORT_PIXEL_SCREEN}; the Wayland rows on a headless sway of that size with the "
                 f"pixman renderer, on KWin's virtual output of that size and on a headless weston of that size "
                 f"with the pixman renderer), all started together; the title from "
                 f"{TITLE_SETTLE_S:.0f} s after exec to {SCENE_MARGIN_S:.1f} s before the first slide, the slides "
                 f"over the {WINDOW_S:.0f} s from {SCENE_MARGIN_S:.1f} s after it; the saver without its record of "
                 f"changes, its scenes placed by the times the cycle's run measured. The hacks draw on the root window (-root); the floor only slides the "
                 f"first photograph. Processor time "
                 + ("as the scheduler counts it (perf stat -e task-clock on each process)." if precise else
                    "by the kernel's tick accounting (utime + stime; perf could not count here).")
                 + " The X server's share is left out (–) where it could not be counted. Private memory: "
                 "Private_Dirty of /proc/<pid>/smaps_rollup, the larger of its readings at the title's end and "
                 "the slides' end; peak resident: VmHWM at the slides' end.")
    lines.append("")
    lines.append(cold_line_text(rows))
    return "\n".join(lines)


def megabytes(kb):
    return f"{kb / 1024:.1f} MB" if kb is not None else "–"


def row_of(rows, name):
    return next((row for row in rows if row[0] == name), None)


def peers(rows):
    """The hacks' rows (neither the saver in any of its ways, nor a floor,
    nor the bare window)."""
    return [row for row in rows[2:]
            if row[0] not in (COLD_FLOOR, BARE) and row[0] not in SAVER_VARIANTS and row[0] not in WAYLAND_NAMES]


def wayland_rows(rows, compositor):
    """The X saver's row, the saver's on the compositor's Wayland with its
    own surfaces and the one through the toolkit's client, or None for one
    missing."""
    by_name = {row[0]: row for row in rows}
    _, own, toolkit = COMPOSITORS[compositor]
    return by_name.get("saver"), by_name.get(own), by_name.get(toolkit)


def cold_line_price(rows):
    """What a cache line found cold costs a slide step, in nanoseconds, and
    how many such lines the saver's step costs above the floor's: (price,
    lines), or None where a figure is missing or the price is not above 0."""
    by_name = {row[0]: row for row in rows}
    saver, floor, cold = by_name.get("saver"), by_name.get(FLOOR), by_name.get(COLD_FLOOR)
    if not saver or not floor or not cold or None in (saver[3], floor[3], cold[3]):
        return None
    per_step = lambda share: share * NANOS_PER_SECOND / STEPS_PER_SECOND
    price = (per_step(cold[3]) - per_step(floor[3])) / COLD_LINES
    if price <= 0:
        return None
    return price, (per_step(saver[3]) - per_step(floor[3])) / price


def cold_line_text(rows):
    """One sentence on the price of a cold line, for under the table."""
    priced = cold_line_price(rows)
    if priced is None:
        return "A cold cache line could not be priced in this run."
    price, lines = priced
    return (f"A cache line that a step finds cold cost {price:.0f} ns in these minutes (the floor with "
            f"{COLD_LINES} more against the plain floor); the saver's step cost as much as the floor's and "
            f"{lines:.0f} such lines.")

