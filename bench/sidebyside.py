"""The saver side by side with screen savers of the desktop's own collection.

Every program gets an X server of its own, all of them start together, and
all are measured over the same minute: the one that begins with the saver's
first slide, its heaviest kind of scene. The figures are the processor time
of the program and of its X server, and the program's peak resident memory,
each also as a ratio to the saver's.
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


def is_first_slide(change):
    # The caption appears with the first sliding photograph.
    return change[1] == "bun" and change[2] == "Visible" and change[3] == 1


class Hack:
    def __init__(self, name, display, work_dir):
        self.name = name
        self.stderr_path = os.path.join(work_dir, f"stderr-{name}.txt")
        with open(self.stderr_path, "w") as err:
            env = dict(os.environ, DISPLAY=display)
            env.pop("XAUTHORITY", None)
            self.process = subprocess.Popen([os.path.join(HACK_DIR, name), "-root"], env=env,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.running():
            self.process.kill()
        self.process.wait()


def available_hacks():
    return [h for h in HACKS if os.access(os.path.join(HACK_DIR, h), os.X_OK)]


def measure(program, work_dir):
    """Returns one row per program, the saver's first: (name, program cpu,
    X server cpu, peak kB), or raises when the saver shows no slide."""
    names = ["saver"] + available_hacks()
    servers = {name: processes.Xvfb() for name in names}
    programs = {}
    try:
        programs["saver"] = processes.Saver(program, servers["saver"].display, work_dir, "side-by-side")
        for name in names[1:]:
            programs[name] = Hack(name, servers[name].display, work_dir)
        slide, _ = programs["saver"].wait_for(is_first_slide, SLIDE_TIMEOUT_S)
        if slide is None:
            raise RuntimeError("the saver showed no slide in the side-by-side run")
        spans = {name: (processes.CpuSpan(programs[name].pid), processes.CpuSpan(servers[name].process.pid))
                 for name in names}
        wall_start = time.monotonic()
        time.sleep(WINDOW_S)
        wall = time.monotonic() - wall_start
        rows = []
        for name in names:
            p = programs[name]
            alive = p.running() if isinstance(p, Hack) else not p.exited(0)
            cpu = spans[name][0].share(wall) if alive else None
            x_cpu = spans[name][1].share(wall)
            rss = processes.peak_rss_kb(p.pid) if alive else None
            rows.append((name, cpu, x_cpu, rss))
        return rows
    finally:
        for p in programs.values():
            p.kill()
        for server in servers.values():
            server.close()


def ratio(value, base):
    if value is None or not base:
        return "–"
    return f"{value / base:.2f}"


def table(rows):
    """The side-by-side table in Markdown."""
    saver = rows[0]
    lines = ["| program | processor time | ratio | its X server | ratio | peak memory | ratio |",
             "|---|---|---|---|---|---|---|"]
    for name, cpu, x_cpu, rss in rows:
        label = "kazami.scr (first slide onwards)" if name == "saver" else name
        cpu_text = f"{cpu * 100:.2f} %" if cpu is not None else "ended early"
        rss_text = f"{rss / 1024:.1f} MB" if rss is not None else "–"
        lines.append(f"| {label} | {cpu_text} | {ratio(cpu, saver[1])} | {x_cpu * 100:.2f} % | "
                     f"{ratio(x_cpu, saver[2])} | {rss_text} | {ratio(rss, saver[3])} |")
    lines.append("")
    lines.append(f"Each program on its own Xvfb {processes.SCREEN}, all over the same {WINDOW_S:.0f} s; the hacks draw "
                 f"on the root window (-root). Ratios are to the saver.")
    return "\n".join(lines)


def lightest_hack_cpu(rows):
    hacks = [cpu for name, cpu, _, _ in rows[1:] if cpu is not None]
    return min(hacks) if hacks else None
