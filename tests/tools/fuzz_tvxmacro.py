#!/usr/bin/env python3
"""Mutation fuzzing of tvxmacro over the test fixtures (not part of the test run).

Usage: fuzz_tvxmacro.py BINARY [SECONDS] [WORKERS]
Run it against the sanitizer build's tvxmacro. Each input is a fixture source with random
mutations; a run that ends with a signal, a sanitizer report, an exit code other than 0, 1
or 255, or that does not end within 10 seconds is saved under fuzz-findings/.
"""
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, "tvxmacro", "src")
PIECES = [b"#define ", b"#undef ", b"#include ", b"#if ", b"#ifdef ", b"#ifndef ", b"#else", b"#endif",
          b"#line ", b"#line 2147483647\n", b"#line 4294967295 x\n", b"#ident", b"defined", b"(", b")", b",", b"/*", b"*/", b"//", b'"', b"'", b"\\",
          b"\n", b"\x14", b"\x00", b"\r", b"Label", b"Newlabel", b"__FILE", b"__LINE", b"?", b":",
          b"/", b"%", b"-2147483648", b"0x", b"010", b"'ab'", b"<", b">", b"<<", b">>", b"&&", b"||",
          b"F(", b"X", b" ", b"\t", b"\xe9", b"\xff", b"#", b"common.inc", b"<angle.inc>", b"\"sub/nested.inc\""]


def mutate(data, rnd):
    data = bytearray(data)
    for _ in range(rnd.randint(1, 12)):
        op = rnd.randrange(6)
        pos = rnd.randint(0, len(data))
        if op == 0 and data:
            data[rnd.randrange(len(data))] = rnd.randrange(256)
        elif op == 1:
            data[pos:pos] = rnd.choice(PIECES)
        elif op == 2 and data:
            end = min(len(data), pos + rnd.randint(1, 40))
            del data[pos:end]
        elif op == 3 and data:
            start = rnd.randrange(len(data))
            chunk = data[start:start + rnd.randint(1, 200)]
            data[pos:pos] = chunk * rnd.randint(1, 50)
        elif op == 4:
            data[pos:pos] = b"#define F(a,b) a##b F(\n"[: rnd.randint(1, 24)]
        else:
            data[pos:pos] = bytes(rnd.randrange(32, 127) for _ in range(rnd.randint(1, 400)))
    return bytes(data)


def worker(args):
    binary, seconds, seed, findings = args
    rnd = random.Random(seed)
    seeds = [open(os.path.join(SRC, f), "rb").read() for f in sorted(os.listdir(SRC)) if f.endswith(".spl")]
    work = tempfile.mkdtemp(prefix="tvxfuzz.")
    shutil.copytree(SRC, work, dirs_exist_ok=True)
    as_cpp = os.path.join(work, "cpp")  # started as "cpp": the plain C preprocessor
    os.symlink(binary, as_cpp)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0", UBSAN_OPTIONS="print_stacktrace=1")
    runs = bad = 0
    end = time.time() + seconds
    while time.time() < end:
        data = mutate(rnd.choice(seeds), rnd)
        with open(os.path.join(work, "fuzz.spl"), "wb") as f:
            f.write(data)
        opts = rnd.choice([["-L"], ["-L", "-Iincdir"], ["-L", "-C"], ["-L", "-W", "-X"], ["-L", "-P"]])
        try:
            program = as_cpp if rnd.randrange(4) == 0 else binary
            p = subprocess.run([program] + opts + ["fuzz.spl"], cwd=work, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=10, env=env)
            failed = p.returncode not in (0, 1, 255) or b"Sanitizer" in p.stderr or b"runtime error" in p.stderr
            why = p.stderr.decode(errors="replace")[-2000:]
        except subprocess.TimeoutExpired:
            failed, why = True, "timeout"
        runs += 1
        if failed:
            bad += 1
            name = os.path.join(findings, "case-%d-%d" % (seed, runs))
            with open(name + ".spl", "wb") as f:
                f.write(data)
            with open(name + ".txt", "w") as f:
                f.write(" ".join(opts) + "\n" + why)
    shutil.rmtree(work, ignore_errors=True)
    return runs, bad


def main():
    binary = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 180
    workers = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    findings = os.path.abspath("fuzz-findings")
    os.makedirs(findings, exist_ok=True)
    with multiprocessing.Pool(workers) as pool:
        results = pool.map(worker, [(binary, seconds, s, findings) for s in range(workers)])
    runs = sum(r for r, _ in results)
    bad = sum(b for _, b in results)
    print("%d runs, %d findings%s" % (runs, bad, " in " + findings if bad else ""))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
