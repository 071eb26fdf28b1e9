#!/usr/bin/env python3
"""Where two Wine processes spend their CPU time, from perf's cpu-clock samples.

Usage: profile-report.py [--top N] RUN_DIR...
       profile-report.py images PID...   (while they run: the list for images.txt)
Each RUN_DIR (written by scripts/profile-clicking) holds perf.script (the output of
`perf script --show-mmap-events -F comm,pid,ip,sym,dso`), images.txt (the PE images Wine
read into anonymous memory: "PID BASE NAME") and programs.txt ("LABEL COMM SYMBOLS_FILE"
per process compared, the first one being the program).

perf names the functions of ELF files (the kernel, libc, Wine's Unix-side .so files by
their exported symbols) itself. It cannot read PE files, so the samples in Wine's PE
modules (user32.dll, ntdll.dll, ...) and in the programs' own code are named here from
the modules' symbol tables (nm): Wine's own DLLs carry them, and the programs' symbols
come from their unstripped builds. Each sample stands for one period of the clock, so
samples times the period is CPU time.
"""
import bisect
import collections
import os
import re
import subprocess
import sys

SAMPLE = re.compile(r"^\s*(?P<comm>.*?)\s+(?P<pid>\d+)\s+(?P<ip>[0-9a-f]+)\s+(?P<sym>.*?)\s+\((?P<dso>[^()]*)\)\s*$")
MMAP = re.compile(r"PERF_RECORD_MMAP2? (?P<pid>\d+)/\d+: \[0x(?P<start>[0-9a-f]+)\(0x(?P<len>[0-9a-f]+)\) @ "
                  r"(?:0x)?(?P<pgoff>[0-9a-f]+)[^\]]*\]: (?P<prot>\S+) (?P<path>.*)$")
PERIOD_MS = 0.1  # -F 10000


def pe_image_base(path):
    with open(path, "rb") as f:
        data = f.read(4096)
    if data[:2] != b"MZ":
        return None
    pe = int.from_bytes(data[0x3C:0x40], "little")
    magic = int.from_bytes(data[pe + 24:pe + 26], "little")
    if magic == 0x10B:
        return int.from_bytes(data[pe + 24 + 28:pe + 24 + 32], "little")
    if magic == 0x20B:
        return int.from_bytes(data[pe + 24 + 24:pe + 24 + 32], "little")
    return None


class PeSymbols:
    """A PE file's function symbols, by address relative to its image base."""

    cache = {}

    @classmethod
    def of(cls, path):
        if path not in cls.cache:
            cls.cache[path] = cls(path)
        return cls.cache[path]

    def __init__(self, path):
        self.rvas, self.names = [], []
        base = pe_image_base(path) if os.path.isfile(path) else None
        if base is None:
            return
        nm = "x86_64-w64-mingw32-nm"
        out = subprocess.run([nm, "-n", "-C", path], capture_output=True, text=True).stdout
        for line in out.splitlines():
            m = re.match(r"^([0-9a-f]+) ([tT]) (.*)$", line)
            if not m or m[3].startswith("."):
                continue
            self.rvas.append(int(m[1], 16) - base)
            self.names.append(m[3])

    def name(self, rva):
        i = bisect.bisect_right(self.rvas, rva) - 1
        return self.names[i] if i >= 0 else None


def wine_pe_file(name):
    for folder in ("/usr/lib/i386-linux-gnu/wine/i386-windows", "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            return path
    return None


def is_pe(path, known={}):
    if path not in known:
        try:
            with open(path, "rb") as f:
                known[path] = f.read(2) == b"MZ"
        except OSError:
            known[path] = False
    return known[path]


def load_run(run):
    """{label: Counter((module, function) -> samples)} for one run."""
    programs = []
    with open(os.path.join(run, "programs.txt")) as f:
        for line in f:
            label, comm, symbols = line.split()
            programs.append((label, comm, symbols))
    images = collections.defaultdict(list)  # pid -> [(base, name)]
    with open(os.path.join(run, "images.txt")) as f:
        for line in f:
            pid, base, name = line.split()
            images[int(pid)].append((int(base, 16), name))
    maps = collections.defaultdict(list)  # pid -> [(start, end, pgoff, path)]
    counts = {label: collections.Counter() for label, _, _ in programs}
    symbols_of = {label: symbols for label, _, symbols in programs}
    label_of_pid = {}
    with open(os.path.join(run, "perf.script"), errors="replace") as f:
        for line in f:
            if "PERF_RECORD_MMAP" in line:
                m = MMAP.search(line)
                if m and "x" in m["prot"]:
                    start = int(m["start"], 16)
                    maps[int(m["pid"])].append((start, start + int(m["len"], 16), int(m["pgoff"], 16), m["path"]))
                continue
            m = SAMPLE.match(line)
            if not m:
                continue
            pid = int(m["pid"])
            if pid not in label_of_pid:
                label_of_pid[pid] = next((label for label, comm, _ in programs if m["comm"].strip() == comm), None)
            label = label_of_pid[pid]
            if label is None:
                continue
            counts[label][resolve(int(m["ip"], 16), m["sym"], m["dso"], maps[pid], images[pid],
                                  symbols_of[label])] += 1
    return counts


def resolve(ip, sym, dso, maps, images, program_symbols):
    module = os.path.basename(dso) if dso else "?"
    if dso.startswith("[kernel"):
        return ("kernel", sym)
    if dso.startswith("[vdso"):
        return ("vdso", sym)
    mapping = next((m for m in reversed(maps) if m[0] <= ip < m[1]), None)
    if mapping and mapping[3].startswith("/") and is_pe(mapping[3]):
        # Wine's own PE files keep their sections page-aligned in the file, so that Wine can
        # map them: an offset in the file is an offset in the image.
        rva = ip - mapping[0] + mapping[2]
        name = PeSymbols.of(mapping[3]).name(rva)
        return (os.path.basename(mapping[3]), name or "(unnamed)")
    # Code Wine read into anonymous memory: the programs' own exes and any PE image
    # whose sections are not page-aligned in its file.
    image = max(((base, name) for base, name in images if base <= ip), default=None)
    if (mapping is None or mapping[3] in ("//anon", "")) and image and ip - image[0] < 0x4000000:
        base, name = image
        path = program_symbols if name == "(exe)" else wine_pe_file(name)
        label = "exe" if name == "(exe)" else name
        if path:
            return (label, PeSymbols.of(path).name(ip - base) or "(unnamed)")
        return (label, "(unnamed)")
    if sym and sym != "[unknown]":
        return (module, sym)
    return (module, "(unnamed)")


def anonymous_images(pid):
    """(base, name) of each PE image whose code Wine put in anonymous memory; "(exe)" for
    one that exports nothing, the program's own exe."""
    found = []
    with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/mem", "rb") as mem:
        for line in maps:
            fields = line.split()
            if len(fields) != 5 or "x" not in fields[1]:
                continue
            start = int(fields[0].split("-")[0], 16)
            base = start & ~0xFFFF  # images are placed on 64 KB boundaries
            if any(b == base for b, _ in found):
                continue
            try:
                mem.seek(base)
                header = mem.read(4096)
            except OSError:
                continue
            if header[:2] != b"MZ":
                continue
            pe = int.from_bytes(header[0x3C:0x40], "little")
            plus = int.from_bytes(header[pe + 24:pe + 26], "little") == 0x20B
            directory = pe + 24 + (112 if plus else 96)
            exports = int.from_bytes(header[directory:directory + 4], "little")
            name = "(exe)"
            if exports:
                try:
                    mem.seek(base + exports + 12)
                    name_rva = int.from_bytes(mem.read(4), "little")
                    mem.seek(base + name_rva)
                    name = mem.read(64).split(b"\0")[0].decode("ascii", "replace").lower()
                except OSError:
                    pass
            found.append((base, name))
    return found


def table(rows, header):
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" if i == 0 else "---:" for i in range(len(header))) + "|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print()


def main(argv):
    if len(argv) > 1 and argv[1] == "images":
        for pid in argv[2:]:
            for base, name in anonymous_images(int(pid)):
                print(f"{pid} {base:x} {name}")
        return
    top = 30
    if len(argv) > 2 and argv[1] == "--top":
        top = int(argv[2])
        argv = argv[2:]
    runs = argv[1:]
    per_run = [load_run(run) for run in runs]
    labels = list(per_run[0].keys())
    program, floor = labels[0], labels[1]
    total = {label: collections.Counter() for label in labels}
    for counts in per_run:
        for label in labels:
            total[label].update(counts[label])
    n = len(runs)

    def ms(samples):
        return samples * PERIOD_MS / n

    print(f"{n} runs; CPU time per run (ms, from samples of a {PERIOD_MS} ms clock), and each one's share.\n")
    run_totals = [(sum(c[program].values()) * PERIOD_MS, sum(c[floor].values()) * PERIOD_MS) for c in per_run]
    table([[f"run {i + 1}", f"{p:.0f}", f"{f:.0f}", f"{p / f:.3f}" if f else "-"] for i, (p, f) in
           enumerate(run_totals)], ["run", program, floor, "ratio"])

    modules = {label: collections.Counter() for label in labels}
    for label in labels:
        for (module, _), samples in total[label].items():
            modules[label][module] += samples
    all_p, all_f = sum(total[program].values()), sum(total[floor].values())

    def module_runs(label, module):
        return [sum(s for (m, _), s in c[label].items() if m == module) * PERIOD_MS for c in per_run]

    print("By module (ms per run, mean; share of the process's samples; the difference's range over the runs):\n")
    rows = []
    for module in sorted(set(modules[program]) | set(modules[floor]),
                         key=lambda m: -(modules[program][m] + modules[floor][m])):
        p, f = modules[program][module], modules[floor][module]
        if p + f < 0.002 * (all_p + all_f):
            continue
        diffs = [a - b for a, b in zip(module_runs(program, module), module_runs(floor, module))]
        rows.append([module, f"{ms(p):.1f}", f"{100 * p / all_p:.1f} %", f"{ms(f):.1f}", f"{100 * f / all_f:.1f} %",
                     f"{ms(p) - ms(f):+.1f}", f"{min(diffs):+.1f} to {max(diffs):+.1f}"])
    rows.append(["all", f"{ms(all_p):.1f}", "100 %", f"{ms(all_f):.1f}", "100 %", f"{ms(all_p) - ms(all_f):+.1f}",
                 ""])
    table(rows, ["module", program + " ms", "share", floor + " ms", "share", "difference ms", "per run"])

    print(f"By function, the {top} with the greatest difference either way (ms per run, mean):\n")
    keys = set(total[program]) | set(total[floor])
    ranked = sorted(keys, key=lambda k: -abs(total[program][k] - total[floor][k]))[:top]
    table([[f"{m}: {fn}", f"{ms(total[program][(m, fn)]):.1f}", f"{ms(total[floor][(m, fn)]):.1f}",
            f"{ms(total[program][(m, fn)]) - ms(total[floor][(m, fn)]):+.1f}"] for m, fn in ranked],
          ["function", program, floor, "difference"])

    print(f"The program's own code (exe), by function:\n")
    own = sorted(((k, s) for k, s in total[program].items() if k[0] == "exe"), key=lambda x: -x[1])[:top]
    table([[fn, f"{ms(s):.2f}"] for (_, fn), s in own], ["function", "ms"])
    own_f = sorted(((k, s) for k, s in total[floor].items() if k[0] == "exe"), key=lambda x: -x[1])[:top]
    print(f"The floor's own code (exe), by function:\n")
    table([[fn, f"{ms(s):.2f}"] for (_, fn), s in own_f], ["function", "ms"])


if __name__ == "__main__":
    main(sys.argv)
