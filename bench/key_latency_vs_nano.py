#!/usr/bin/env python3
"""How soon a key is answered, beside nano: the editor and nano each run on a pseudo-terminal of
their own, 80 x 25 as xterm-256color, driven by this one process, which types a cursor key into
one, then the same key into the other, alternating key by key (and which goes first), so both
meet the same machine.
A key's figure is the time from writing it to the last byte of the answer (the answer has ended
when the output has been quiet for a while). Also the processor time each spends per key and the
wake-ups of each while it waits for a key (voluntary and involuntary context switches of all its
threads, from /proc, over a few seconds of nothing happening).

  bench/key_latency_vs_nano.py [path/to/fenro] [keys]

The editor shows the editing grid of a font whose glyphs are checkerboards; nano shows a file of
80-column lines. The keys are Right and Left in turn, so the cursor stays where it is.
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

QUIET_S = 0.03  # the answer has ended when nothing more came for this long
IDLE_S = 5.0
KEYS = {"Right": b"\x1bOC", "Left": b"\x1bOD"}


class Program:
    def __init__(self, name, argv):
        self.name = name
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execvpe(argv[0], argv, env)
        self.output = bytearray()
        self.latencies_ms = []

    def read_until_quiet(self, quiet_s=QUIET_S, first_s=None, longest_s=10.0):
        """Reads until the output has been quiet for quiet_s (first_s, when given, for the first
        byte); returns the time of the last byte."""
        last = None
        end = time.monotonic() + longest_s
        while time.monotonic() < end:
            wait_s = first_s if last is None and first_s is not None else quiet_s
            ready, _, _ = select.select([self.master], [], [], wait_s)
            if not ready:
                break
            try:
                data = os.read(self.master, 65536)
            except OSError:
                break
            if not data:
                break
            last = time.perf_counter()
            self.output += data
        return last

    def type(self, data, settle_s=0.3):
        os.write(self.master, data)
        self.read_until_quiet(settle_s)

    def key(self, data):
        start = time.perf_counter()
        os.write(self.master, data)
        last = self.read_until_quiet(first_s=2.0)
        if last is None:
            raise SystemExit(f"{self.name} did not answer a key")
        self.latencies_ms.append((last - start) * 1000)

    def threads(self):
        return os.listdir(f"/proc/{self.pid}/task")

    def cpu_ns(self):
        total = 0
        for task in self.threads():
            with open(f"/proc/{self.pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total

    def switches(self):
        total = 0
        for task in self.threads():
            with open(f"/proc/{self.pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        return total

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
            self.read_until_quiet(0.2)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.master)


def start_programs(fenro, folder):
    """The editor at the editing grid of a font whose glyphs are checkerboards, and nano on a
    file of 80-column lines, each on a pty of its own, both settled."""
    root = os.path.join(folder, "root")
    os.mkdir(root)
    with open(os.path.join(root, "BENCH.KDF"), "wb") as f:
        f.write(b"\x55\xaa" * (256 * 24))
    text = os.path.join(folder, "text.txt")
    with open(text, "w") as f:
        f.write(("0" * 80 + "\n") * 40)

    editor = Program("fenro", [fenro, "--root", root])
    editor.read_until_quiet(0.5)
    editor.type(b"\r")  # past the title screen
    editor.type(b"\r")  # the font offered in the name prompt
    editor.type(b"\t")  # from the character table into the grid
    if b"Switch Table" not in editor.output:
        raise SystemExit("fenro did not reach the editing grid")
    nano = Program("nano", ["nano", "-I", "--restricted", text])
    nano.read_until_quiet(0.5)
    return [editor, nano]


def type_keys(programs, count):
    """Right and Left in turn, into one program and then the other."""
    for k in range(count):
        data = KEYS["Right" if k % 2 == 0 else "Left"]
        # Each goes first in every other pair, so neither always follows the other.
        for program in programs if k % 4 < 2 else reversed(programs):
            program.key(data)


def main():
    fenro = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build-ci/fenro")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    if shutil.which("nano") is None:
        raise SystemExit("nano is not installed")
    folder = tempfile.mkdtemp()
    try:
        programs = start_programs(fenro, folder)
        editor, nano = programs

        cpu_before = [p.cpu_ns() for p in programs]
        type_keys(programs, count)
        cpu_per_key_us = [(p.cpu_ns() - before) / count / 1000 for p, before in zip(programs, cpu_before)]

        for program in programs:
            program.read_until_quiet(0.3)
        before = [p.switches() for p in programs]
        time.sleep(IDLE_S)
        wakeups = [(p.switches() - b) / IDLE_S for p, b in zip(programs, before)]

        medians = [statistics.median(p.latencies_ms) for p in programs]
        means = [statistics.fmean(p.latencies_ms) for p in programs]
        print(f"key to last byte of the answer, {count} keys each, alternating (80 x 25, xterm-256color):")
        print(f"  {'':22}{'fenro':>10}{'nano':>10}{'ratio':>8}")
        print(f"  {'median (ms)':22}{medians[0]:10.3f}{medians[1]:10.3f}{medians[0] / medians[1]:8.2f}")
        print(f"  {'mean (ms)':22}{means[0]:10.3f}{means[1]:10.3f}{means[0] / means[1]:8.2f}")
        print(f"  {'CPU per key (us)':22}{cpu_per_key_us[0]:10.1f}{cpu_per_key_us[1]:10.1f}"
              f"{cpu_per_key_us[0] / cpu_per_key_us[1]:8.2f}")
        print(f"  {'idle wake-ups (1/s)':22}{wakeups[0]:10.1f}{wakeups[1]:10.1f}")
        print(f"  {'threads':22}{len(editor.threads()):10d}{len(nano.threads()):10d}")
        for program in programs:
            program.stop()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
