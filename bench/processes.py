"""The processes that the benchmark measures and the figures it reads of them.

A private X server, one start of the saver with its own record of control
changes, and from /proc the processor time and the peak resident memory of
any process: the parts that the cycle, the way out and the side-by-side run
share.
"""

import os
import select
import signal
import shutil
import subprocess
import tempfile
import time

MICROS = 1_000_000
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

SCREEN = "1024x768x24"
# The same screen at 16 bits a pixel, where the saver's drawing converts
# every picture to the screen's layout.
SHORT_PIXEL_SCREEN = "1024x768x16"

EXIT_TIMEOUT_S = 5.0
START_TIMEOUT_S = 10.0
LOG_POLL_S = 0.005


def monotonic_us():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC) // 1000


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime are fields 14 and 15 of the line; fields[0] is field 3.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def run_seconds(pid):
    """The time every thread of the process has run, as the scheduler counts
    it (the first field of each thread's schedstat, in nanoseconds, the count
    that perf's task clock reads too), or None where the kernel keeps no such
    count. A thread that has ended is no longer counted: the saver's threads
    live as long as it does."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    return total / 1e9


def scheduler_counts(pid):
    return run_seconds(pid) is not None


class Span:
    """The time that one process runs from the moment this is made, as
    `reader` (pid -> seconds) counts it."""

    def __init__(self, pid, reader):
        self.pid = pid
        self.reader = reader
        self.start = reader(pid)

    def seconds(self):
        return self.reader(self.pid) - self.start

    def share(self, wall_s):
        """The share of one core over wall_s seconds of wall time."""
        return self.seconds() / wall_s


def RunSpan(pid):
    """As the scheduler counts it: to the nanosecond, where the kernel's tick
    accounting of /proc/<pid>/stat charges whole ticks to whoever runs when
    one falls and so misses or doubles bursts of some tens of microseconds,
    which is all a slide step is."""
    return Span(pid, run_seconds)


def CpuSpan(pid):
    """By the kernel's tick accounting (utime + stime)."""
    return Span(pid, cpu_seconds)


class TaskClock:
    """The processor time of one process's threads from the moment this is
    made, as the scheduler adds it up (perf's task-clock), to the
    nanosecond: unlike the kernel's tick accounting of /proc/<pid>/stat it
    sees the short bursts of a program that wakes 33 times a second and
    works for some tens of microseconds each time."""

    def __init__(self, pid, work_dir, tag):
        self.pid = pid
        self.path = os.path.join(work_dir, f"task-clock-{tag}-{pid}.csv")
        self.tracer = subprocess.Popen(["perf", "stat", "-x", ",", "-e", "task-clock", "-p", str(pid), "-o", self.path],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def seconds(self):
        """Stops counting; the seconds counted, or None when perf could not count."""
        if self.tracer.poll() is None:
            self.tracer.send_signal(signal.SIGINT)
        self.tracer.wait()
        try:
            with open(self.path) as f:
                for line in f:
                    fields = line.strip().split(",")
                    if len(fields) > 2 and fields[2].startswith("task-clock"):
                        return float(fields[0]) / 1000 if fields[1] == "msec" else None
        except (FileNotFoundError, ValueError):
            pass
        return None


def task_clock_works():
    """Whether perf can count the task clock of a process here."""
    try:
        done = subprocess.run(["perf", "stat", "-x", ",", "-e", "task-clock", "true"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, timeout=START_TIMEOUT_S)
    except (FileNotFoundError, subprocess.TimeoutExpired):
        return False
    return done.returncode == 0 and "msec,task-clock" in done.stderr


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def private_kb(pid):
    """The process's private memory now, in kB: the pages it has written
    that no other process maps (Private_Dirty of /proc/<pid>/smaps_rollup),
    its heap, its stacks and the relocated data of its libraries. These stay
    the process's own until it ends; the clean pages of files it maps (code,
    fonts) are page cache that the kernel shares and takes back at need.
    None where the kernel does not say."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Private_Dirty:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return None


def anonymous_kb(pid):
    """The process's resident anonymous memory now (RssAnon), in kB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("RssAnon:"):
                return int(line.split()[1])
    return None


class Xvfb:
    def __init__(self, screen=SCREEN):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-noreset", "-screen", "0", screen],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        while True:
            ready, _, _ = select.select([read_fd], [], [], START_TIMEOUT_S)
            if not ready:
                break
            c = os.read(read_fd, 1)
            if not c or c == b"\n":
                break
            number += c
        os.close(read_fd)
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode()

    def close(self):
        self.process.terminate()
        self.process.wait()


class Saver:
    """One start of the saver, with its own record of control changes."""

    def __init__(self, program, display, work_dir, tag, extra_env=None, record=True, args=("/s",)):
        self.log_path = os.path.join(work_dir, f"changes-{tag}.log")
        runtime_dir = os.path.join(work_dir, f"runtime-{tag}")
        # A private directory for the record of running copies, so that no
        # other copy on the machine (a test run, say) counts as a second one.
        os.mkdir(runtime_dir, 0o700)
        env = dict(os.environ)
        env.update(XDG_RUNTIME_DIR=runtime_dir)
        # No display at all: the saver is a client of the Wayland
        # compositor that extra_env names.
        if display is None:
            env.pop("DISPLAY", None)
        else:
            env.update(DISPLAY=display)
        # The record is the benchmark's own and costs the saver time; a
        # start that is only timed from outside goes without it.
        if record:
            env.update(KAZAMI_CHANGE_LOG=self.log_path)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("XAUTHORITY", None)
        env.update(extra_env or {})
        self.stderr_path = os.path.join(work_dir, f"stderr-{tag}.txt")
        err = os.open(self.stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        null = os.open(os.devnull, os.O_RDWR)
        actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1),
                   (os.POSIX_SPAWN_DUP2, err, 2)]
        self.exec_us = monotonic_us()
        self.pid = os.posix_spawn(program, [program, *args], env, file_actions=actions)
        os.close(err)
        os.close(null)
        self.pidfd = os.pidfd_open(self.pid)
        self.status = None
        self.offset = 0
        self.pending = b""
        self.changes = []

    def poll_log(self):
        """Reads the change lines written since the last call."""
        try:
            with open(self.log_path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return []
        self.offset += len(data)
        data = self.pending + data
        lines = data.split(b"\n")
        self.pending = lines.pop()
        new = []
        for line in lines:
            parts = line.decode("utf-8", "replace").split(" ", 4)
            if len(parts) < 4:
                continue
            change = (int(parts[0]), parts[1], parts[2], float(parts[3]), parts[4] if len(parts) > 4 else "")
            new.append(change)
        self.changes.extend(new)
        return new

    def wait_for(self, predicate, timeout_s):
        """Polls the record until a change matches; returns it with the time it was seen."""
        until = time.monotonic() + timeout_s
        while time.monotonic() < until:
            for change in self.poll_log():
                if predicate(change):
                    return change, monotonic_us()
            if self.exited(0):
                return None, None
            time.sleep(LOG_POLL_S)
        return None, None

    def exited(self, timeout_s):
        if self.status is not None:
            return True
        ready = select.poll()
        ready.register(self.pidfd, select.POLLIN)
        if not ready.poll(timeout_s * 1000):
            return False
        _, status = os.waitpid(self.pid, 0)
        self.status = status
        os.close(self.pidfd)
        return True

    def kill(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            self.exited(EXIT_TIMEOUT_S)

    def exit_text(self):
        if self.status is None:
            return "running"
        if os.WIFSIGNALED(self.status):
            return f"signal {os.WTERMSIG(self.status)}"
        return f"status {os.WEXITSTATUS(self.status)}"


def answers_sync(path):
    """Whether the Wayland compositor at the socket path answers a
    wl_display.sync: one request and its callback's done event, in the
    protocol's own wire format. A compositor makes its socket before it
    serves, so a client's first round trip is the sign that it is ready."""
    import socket
    import struct
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            client.settimeout(START_TIMEOUT_S)
            client.connect(path)
            # wl_display (object 1), request 0 (sync), 12 bytes, new callback object 2.
            client.sendall(struct.pack("=III", 1, (12 << 16) | 0, 2))
            data = b""
            while len(data) < 8 or struct.unpack_from("=I", data)[0] != 2:
                if len(data) >= 8:
                    data = data[struct.unpack_from("=I", data, 4)[0] >> 16:]
                    continue
                chunk = client.recv(4096)
                if not chunk:
                    return False
                data += chunk
            return True
    except OSError:
        return False


def compositor_home(tag):
    """A private home with a runtime directory in it, for a compositor of
    the benchmark's own: (home, runtime directory)."""
    home = tempfile.mkdtemp(prefix=f"kazami-bench-{tag}-")
    runtime_dir = os.path.join(home, "run")
    os.makedirs(runtime_dir, 0o700)
    return home, runtime_dir


def serves_within(process, socket, timeout_s):
    """Whether the compositor answers a client on its socket before it ends
    or the time runs out: the socket is there before it serves."""
    until = time.monotonic() + timeout_s
    while time.monotonic() < until and process.poll() is None:
        if os.path.exists(socket) and answers_sync(socket):
            return True
        time.sleep(0.1)
    return False


def end_process(process):
    """Asks a process to end, and kills it if it lingers."""
    if process is not None and process.poll() is None:
        process.terminate()
        try:
            process.wait(EXIT_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Sway:
    """A headless sway of the same size as the Xvfb, with the pixman
    renderer, for the saver as a client of a Wayland compositor alone. sway
    refuses to run as root: as root it runs as the ordinary user `nobody`,
    in a runtime directory given to that user."""

    USER = "nobody"
    # Options to sway, such as "-D noscanout", which has it compose every
    # frame even where one full-screen buffer could be shown as it is.
    OPTIONS = []
    # The wallpaper, drawn by swaybg as a desktop has one.
    BACKGROUND = " bg #000000 solid_color"

    def __init__(self, work_dir, tag):
        width, height = SCREEN.split("x")[:2]
        # A home of its own in the system's temporary folder, which the user
        # it runs as can reach, where the benchmark's work folder is root's.
        home = tempfile.mkdtemp(prefix=f"kazami-bench-{tag}-")
        self.home = home
        self.runtime_dir = os.path.join(home, "run")
        os.makedirs(self.runtime_dir, 0o700)
        config = os.path.join(home, "config")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    f"output HEADLESS-1 resolution {width}x{height} position 0 0{self.BACKGROUND}\n")
        command = ["sway", *self.OPTIONS, "--config", config]
        if os.geteuid() == 0:
            import pwd
            user = pwd.getpwnam(self.USER)
            for path in (home, self.runtime_dir, config):
                os.chown(path, user.pw_uid, user.pw_gid)
            command = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"] + command
        env = {"HOME": home, "XDG_RUNTIME_DIR": self.runtime_dir, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        until = time.monotonic() + START_TIMEOUT_S
        self.socket = None
        while time.monotonic() < until and self.process.poll() is None:
            names = [n for n in os.listdir(self.runtime_dir) if n.startswith("wayland-") and not n.endswith(".lock")]
            if names:
                self.socket = os.path.join(self.runtime_dir, names[0])
                break
            time.sleep(LOG_POLL_S)
        if not self.socket:
            self.close()
            raise RuntimeError("sway did not start")

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)


class KWin:
    """A KWin of the same size as the Xvfb on its virtual output (no GPU:
    KWin composes in software), for the saver as a client of a Wayland
    compositor alone. The installed binary carries a file capability that
    an unprivileged container cannot grant, so a copy without it runs, as
    the test kit does; KWin wants a session bus, which it gets of its own."""

    INSTALLED = "/usr/bin/kwin_wayland"
    SOCKET = "wayland-bench"

    def __init__(self, work_dir, tag):
        width, height = SCREEN.split("x")[:2]
        home, runtime_dir = compositor_home(tag)
        self.home = home
        self.process = None
        self.bus = None
        # A plain copy leaves the extended attributes, the capability among them, behind.
        binary = os.path.join(home, "kwin_wayland")
        shutil.copyfile(self.INSTALLED, binary)
        os.chmod(binary, 0o700)
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ready, _, _ = select.select([self.bus.stdout], [], [], START_TIMEOUT_S)
        address = self.bus.stdout.readline().decode().strip() if ready else ""
        if not address:
            self.close()
            raise RuntimeError("the session bus for KWin did not start")
        env = {"HOME": home, "XDG_RUNTIME_DIR": runtime_dir, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "XDG_CONFIG_HOME": os.path.join(home, "config"), "XDG_DATA_HOME": os.path.join(home, "data"),
               "XDG_CACHE_HOME": os.path.join(home, "cache"), "DBUS_SESSION_BUS_ADDRESS": address,
               "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1"}
        self.process = subprocess.Popen(
            [binary, "--virtual", "--socket", self.SOCKET, "--width", width, "--height", height,
             "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.socket = os.path.join(runtime_dir, self.SOCKET)
        # KWin takes seconds to start on a loaded machine; the socket is
        # there before it serves, so a client's first round trip is the sign.
        if serves_within(self.process, self.socket, 6 * START_TIMEOUT_S):
            return
        self.close()
        raise RuntimeError("KWin did not start")

    def close(self):
        for process in (self.process, self.bus):
            end_process(process)
        shutil.rmtree(self.home, ignore_errors=True)


class Weston:
    """A headless weston of the same size as the Xvfb with the pixman
    renderer and its desktop shell, for the saver as a client of a Wayland
    compositor alone. weston offers no layer shell: the saver covers its
    output with a full-screen toplevel. No idle time, or weston's shell
    would lock its screen under the show; no configuration of the user's."""

    INSTALLED = "/usr/bin/weston"
    SOCKET = "wayland-bench"

    def __init__(self, work_dir, tag):
        width, height = SCREEN.split("x")[:2]
        home, runtime_dir = compositor_home(tag)
        self.home = home
        self.process = None
        if not os.access(self.INSTALLED, os.X_OK):
            self.close()
            raise RuntimeError("weston is not installed")
        env = {"HOME": home, "XDG_RUNTIME_DIR": runtime_dir, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "XDG_CONFIG_HOME": os.path.join(home, "config")}
        self.process = subprocess.Popen(
            [self.INSTALLED, "--backend=headless-backend.so", "--use-pixman", f"--width={width}",
             f"--height={height}", f"--socket={self.SOCKET}", "--no-config", "--idle-time=0"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.socket = os.path.join(runtime_dir, self.SOCKET)
        if serves_within(self.process, self.socket, START_TIMEOUT_S):
            return
        self.close()
        raise RuntimeError("weston did not start")

    def close(self):
        end_process(self.process)
        shutil.rmtree(self.home, ignore_errors=True)
