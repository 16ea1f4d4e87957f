#!/usr/bin/env python3
"""Where the time of a key's answer goes, for the editor and for nano, driven as
key_latency_vs_nano.py drives them (the same programs, keys and alternation), with the kernel's
system call and wake-up events recorded by perf:

  key to read        the driver writes the key; the program's first read returns
  read to last write the program's own work, up to the start of its last write of the answer
  last write to read the driver's read of that last write returns
  writes per key     how many writes the answer took

and, for the wake-up that brings each key to the program, how often it ran on the processor of
the key's writer and how often another, idle processor had to be woken for it, with the median key
to read of each. Needs perf and the right to trace the kernel (root, or kernel.perf_event_paranoid
at -1).

  bench/key_latency_phases.py [path/to/fenro] [keys]
"""
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from key_latency_vs_nano import start_programs, type_keys

READ, WRITE = 0, 1  # x86-64 system call numbers
EVENT = re.compile(r"\s*(\d+)\s+\[(\d+)\]\s+([\d.]+):\s+(\S+):\s*(.*)$")


def record(programs, count, data):
    pids = [os.getpid()] + [p.pid for p in programs]
    by_task = " || ".join(f"common_pid == {pid}" for pid in pids)
    woken = " || ".join(f"pid == {pid}" for pid in pids)
    perf = subprocess.Popen(
        ["perf", "record", "-a", "-q", "-o", data,
         "-e", "raw_syscalls:sys_enter", "--filter", f"({by_task}) && id == {WRITE}",
         "-e", "raw_syscalls:sys_exit", "--filter", f"({by_task}) && id == {READ}",
         "-e", "sched:sched_wakeup", "--filter", woken],
        stderr=subprocess.DEVNULL)
    time.sleep(1.0)  # perf is recording
    type_keys(programs, count)
    perf.send_signal(signal.SIGINT)
    perf.wait()


def events(data):
    text = subprocess.run(["perf", "script", "-i", data, "-F", "pid,cpu,time,event,trace"],
                          capture_output=True, text=True, check=True).stdout
    for line in text.splitlines():
        m = EVENT.match(line)
        if m:
            yield int(m[1]), int(m[2]), float(m[3]) * 1e6, m[4], m[5]


def phases(data, programs):
    """Per program: a list of (key to read, read to last write, last write to read, writes,
    woken on the writer's processor) for each key."""
    driver = os.getpid()
    recorded = list(events(data))
    starts = [i for i, (pid, _, _, name, _) in enumerate(recorded)
              if pid == driver and name == "raw_syscalls:sys_enter"]
    found = {p.pid: [] for p in programs}
    for begin, end in zip(starts, starts[1:] + [len(recorded)]):
        key = recorded[begin:end]
        written = key[0][2]
        own = [e for e in key if e[0] in found]
        if not own:
            continue
        pid = own[0][0]
        reads = [t for p, _, t, name, _ in key if p == pid and name == "raw_syscalls:sys_exit"]
        writes = [t for p, _, t, name, _ in key if p == pid and name == "raw_syscalls:sys_enter"]
        if not reads or not writes:
            continue
        answered = [t for p, _, t, name, _ in key
                    if p == driver and name == "raw_syscalls:sys_exit" and t > writes[-1]]
        wake = [(p, cpu, trace) for p, cpu, _, name, trace in key
                if name == "sched:sched_wakeup" and f" pid={pid} " in trace]
        if not answered or not wake:
            continue
        waker, cpu, trace = wake[0]
        target = int(re.search(r"target_cpu=(\d+)", trace)[1])
        found[pid].append((reads[0] - written, writes[-1] - reads[0], answered[0] - writes[-1],
                           len(writes), waker != 0 and cpu == target))
    return [found[p.pid] for p in programs]


def main():
    fenro = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build-ci/fenro")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    for tool in ("nano", "perf"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is not installed")
    folder = tempfile.mkdtemp()
    try:
        programs = start_programs(fenro, folder)
        data = os.path.join(folder, "perf.data")
        record(programs, count, data)
        results = phases(data, programs)
        for program in programs:
            program.stop()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if not all(results):
        raise SystemExit("no keys were traced (is tracing allowed?)")

    def row(label, values, form="{:10.0f}"):
        print(f"  {label:34}" + "".join(form.format(v) for v in values))

    print(f"a key's answer in phases, {count} keys each (medians, us):")
    print(f"  {'':34}{'fenro':>10}{'nano':>10}")
    for at, label in enumerate(["key to read", "read to last write", "last write to read"]):
        row(label, [statistics.median(r[at] for r in keys) for keys in results])
    row("writes per key", [statistics.fmean(r[3] for r in keys) for keys in results], "{:10.1f}")
    for local, label in ((True, "on the writer's processor"), (False, "through another, idle one")):
        row(f"woken {label} (%)",
            [100 * sum(r[4] == local for r in keys) / len(keys) for keys in results])
        row("  its key to read",
            [statistics.median([r[0] for r in keys if r[4] == local] or [0]) for keys in results])


if __name__ == "__main__":
    main()
