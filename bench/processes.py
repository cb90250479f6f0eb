"""The processes that the benchmark measures and the figures it reads of them.

A private X server, one start of the saver with its own record of control
changes, and from /proc the processor time and the peak resident memory of
any process: the parts that the cycle, the way out and the side-by-side run
share.
"""

import os
import select
import signal
import subprocess
import time

MICROS = 1_000_000
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

SCREEN = "1024x768x24"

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


class CpuSpan:
    """The processor time (utime + stime) that one process uses from the
    moment this is made."""

    def __init__(self, pid):
        self.pid = pid
        self.start = cpu_seconds(pid)

    def seconds(self):
        return cpu_seconds(self.pid) - self.start

    def share(self, wall_s):
        """The share of one core over wall_s seconds of wall time."""
        return self.seconds() / wall_s


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


class Xvfb:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-noreset", "-screen", "0", SCREEN],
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

    def __init__(self, program, display, work_dir, tag, extra_env=None):
        self.log_path = os.path.join(work_dir, f"changes-{tag}.log")
        runtime_dir = os.path.join(work_dir, f"runtime-{tag}")
        # A private directory for the record of running copies, so that no
        # other copy on the machine (a test run, say) counts as a second one.
        os.mkdir(runtime_dir, 0o700)
        env = dict(os.environ)
        env.update(DISPLAY=display, KAZAMI_CHANGE_LOG=self.log_path, XDG_RUNTIME_DIR=runtime_dir)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("XAUTHORITY", None)
        env.update(extra_env or {})
        self.stderr_path = os.path.join(work_dir, f"stderr-{tag}.txt")
        err = os.open(self.stderr_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        null = os.open(os.devnull, os.O_RDWR)
        actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1),
                   (os.POSIX_SPAWN_DUP2, err, 2)]
        self.exec_us = monotonic_us()
        self.pid = os.posix_spawn(program, [program, "/s"], env, file_actions=actions)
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
