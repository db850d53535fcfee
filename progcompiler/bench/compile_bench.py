#!/usr/bin/env python3
"""Compile benchmark: runs the built progcompiler on generated programs of growing size.

Each program has deep nesting (WHILE, IF/ELSEIF/ELSE and REPEAT/LOOPWHILE blocks forty levels deep) and
long flat blocks (IF and WHILE bodies of hundreds of statements), padded with comment lines so that it
compiles to no more lines than it has. For each size it reports the compile time of the whole run, the
peak memory of the process, the time of reading the same file once (wc -l), and the compile time per
thousand lines above that of a ten-line program (the run's fixed timer ticks), which stays flat when
the time grows linearly.

    progcompiler/bench/compile_bench.py [--build build] [--sizes 10000,100000,1000000,3000000]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

DEPTH = 40


def deep_segment():
    lines = []
    for level in range(DEPTH):
        kind = level % 3
        if kind == 0:
            lines.append("WHILE V1 < 10")
        elif kind == 1:
            lines.append("IF V2 = %d" % level)
        else:
            lines.append("REPEAT")
    lines.append("V3 = V3 + 1")
    for level in reversed(range(DEPTH)):
        kind = level % 3
        if kind == 0:
            lines.append("ENDWHILE")
        elif kind == 1:
            lines += ["ELSEIF V2 > 5", "HSPD = 100", "ELSE", "V4 = ~V5", "ENDIF"]
        else:
            lines.append("LOOPWHILE V3 != 7")
    return lines


def flat_segment():
    lines = ["IF V1 = 1"] + ["HSPD = %d" % (k + 1) for k in range(600)] + ["ELSE"]
    lines += ["WHILE V2 < 3"] + ["DO%d = 1" % (k % 8 + 1) for k in range(300)] + ["ENDWHILE", "ENDIF"]
    return lines


def compiled_size(line):
    """Lines the statement compiles to (the generator's forms for the statements used here)."""
    word = line.split(" ")[0]
    sizes = {"WHILE": 4, "IF": 4, "ELSEIF": 5, "LOOPWHILE": 3}
    if word in sizes:
        return sizes[word]
    if line.startswith("V") and "~" in line:
        return 4
    if line.startswith("V"):
        return 4 if len(line.split(" ")) == 5 else 3
    return 1


def program(total):
    """A program of exactly `total` source lines that compiles to at most `total` lines."""
    if total < 100:
        return "PRG 0\r\n" + "HSPD = 1\r\n" * (total - 2) + "END\r\n"
    deep, flat = deep_segment(), flat_segment()
    body, compiled = [], 2  # PS0 and XX
    turn = 0
    while True:
        segment = deep if turn % 2 == 0 else flat
        cost = sum(compiled_size(l) for l in segment)
        padding = max(0, cost - len(segment))
        if len(body) + len(segment) + padding + 2 > total:
            break
        body += segment + ["' padding"] * padding
        compiled += cost
        turn += 1
    body += ["' padding"] * (total - 2 - len(body))
    return "\r\n".join(["PRG 0"] + body + ["END"]) + "\r\n"


def run_compile(exe, folder):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ZRN_NONINTERACTIVE="1")
    start = time.perf_counter()
    child = subprocess.Popen([exe], cwd=folder, env=env, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("progcompiler ended with status %d" % status)
    return elapsed, usage.ru_maxrss / 1024.0


def read_time(path):
    start = time.perf_counter()
    subprocess.run(["wc", "-l", path], check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.environ.get("ZRN_BUILD_DIR", os.path.join(top, "build")))
    parser.add_argument("--sizes", default="10000,100000,1000000,3000000")
    args = parser.parse_args()
    built = os.path.join(args.build, "bin", "EXE", "progcompiler")
    if not os.path.exists(built):
        sys.exit("no progcompiler at %s: build first (scripts/build.sh)" % built)

    print("%10s %12s %10s %10s %14s %12s" % ("lines", "compiled", "compile s", "peak MiB", "ms per 1000", "read s"))
    base = None
    for total in [10] + [int(s) for s in args.sizes.split(",")]:
        with tempfile.TemporaryDirectory(prefix="compile-bench-") as folder:
            exe = os.path.join(folder, "progcompiler")
            os.symlink(os.path.abspath(built), exe)
            source = os.path.join(folder, "Program.prg")
            with open(source, "w", newline="") as f:
                f.write(program(total))
            with open(os.path.join(folder, "progcompiler_setup.txt"), "w", newline="") as f:
                f.write("MOD:ZRN-HV\r\nOPE:COMPILE\r\nFIL:Program.prg\r\n")
            # The best of three runs: the timer ticks of a run start at random points of 100 ms.
            elapsed, peak = min(run_compile(exe, folder) for _ in range(3))
            with open(os.path.join(folder, "CompileOut.txt"), newline="") as f:
                first = f.readline().strip()
            if "Failed" in first:
                sys.exit("compile of %d lines failed: %s" % (total, open(f.name).read()[:200]))
            with open(os.path.join(folder, "CompileOut_LineCount.txt")) as f:
                compiled = int(f.read().strip())
            if base is None:
                base = elapsed  # start-up and the timer ticks of every run
                continue
            print("%10d %12d %10.2f %10.1f %14.3f %12.3f" % (
                total, compiled, elapsed, peak, (elapsed - base) / total * 1e6, read_time(source)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
