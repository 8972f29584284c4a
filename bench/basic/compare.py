#!/usr/bin/env python3
"""Runs the BASIC benchmark programs with zkbasic and with the peer interpreters side by
side, checks every output, and prints the median times and the ratios over Lua 5.4.

    compare.py [--zkbasic PATH] [--runs N] [--only NAME,...] [--no-peers]

Peers that are not installed are left out of the table (scripts/setup installs them).
The exit status is 1 when any output is wrong.
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# Filled in by CMake when the script is copied into the build tree.
PROGRAMS = "@BASIC_PROGRAMS@"
if PROGRAMS.startswith("@"):
    PROGRAMS = os.path.join(HERE, "programs")
DEFAULT_ZKBASIC = "@ZKBASIC_PATH@"

EXPECTED = {
    "fib": "9227465",
    "loop": "583573 443613871",
    "sieve": "148933",
    "strings": "2000000 839139 3091",
    "calls": "917",
}


def peers():
    """(name, command for a program, where its output goes) of each installed peer."""
    found = []
    if shutil.which("lua5.4"):
        found.append(("Lua 5.4", lambda p: ["lua5.4", p + ".lua"], "stdout"))
    if os.path.exists("/usr/bin/python3"):
        found.append(("Python", lambda p: ["/usr/bin/python3", p + ".py"], "stdout"))
    if shutil.which("yabasic"):
        found.append(("yabasic", lambda p: ["yabasic", p + ".yab"], "stdout"))
    if shutil.which("brandy"):
        # brandy's Debian build is graphical; the programs write their result to stderr.
        found.append(("brandy", lambda p: ["brandy", "-quit", p + ".bbc"], "stderr"))
    return found


def run_once(cmd, stream):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy")
    start = time.perf_counter()
    proc = subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=600)
    elapsed = time.perf_counter() - start
    text = proc.stdout if stream == "stdout" else proc.stderr
    # brandy reports its heap set-up on stderr before the result: keep the last line.
    lines = [line for line in text.splitlines() if line.strip()]
    return elapsed, " ".join(lines[-1].split()) if lines else ""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zkbasic", default=DEFAULT_ZKBASIC)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default=",".join(EXPECTED))
    parser.add_argument("--no-peers", action="store_true")
    args = parser.parse_args()
    if not os.path.exists(args.zkbasic):
        sys.exit("compare.py: zkbasic not found at " + args.zkbasic + " (use --zkbasic)")

    runners = [("zkbasic", lambda p: [args.zkbasic, p + ".bas"], "stdout")]
    if not args.no_peers:
        runners += peers()
    names = [n for n in args.only.split(",") if n in EXPECTED]

    medians = {}
    wrong = []
    for name in names:
        base = os.path.join(PROGRAMS, name, name)
        times = {r[0]: [] for r in runners}
        # Interleave the interpreters so that noise on the machine hits them alike.
        for _ in range(args.runs):
            for label, command, stream in runners:
                elapsed, out = run_once(command(base), stream)
                if out != EXPECTED[name]:
                    wrong.append(f"{name} with {label}: got {out!r}, want {EXPECTED[name]!r}")
                times[label].append(elapsed)
        medians[name] = {label: statistics.median(t) for label, t in times.items()}

    labels = [r[0] for r in runners]
    lua = "Lua 5.4" if "Lua 5.4" in labels else None
    header = "| program | " + " | ".join(labels) + " |"
    print(header)
    print("|" + "---|" * (len(labels) + 1))
    for name in names:
        cells = []
        for label in labels:
            t = medians[name][label]
            cell = f"{t:.2f}"
            if lua and label != lua:
                cell += f" ({t / medians[name][lua]:.2f})"
            cells.append(cell)
        print(f"| {name} | " + " | ".join(cells) + " |")
    if lua:
        ratios = [medians[n]["zkbasic"] / medians[n][lua] for n in names]
        geo = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
        print(f"\nzkbasic over Lua 5.4, geometric mean: {geo:.2f} (target: at most 1.5)")
        for label in labels:
            if label in ("zkbasic", lua):
                continue
            slower = [n for n in names if medians[n]["zkbasic"] >= medians[n][label]]
            print(f"zkbasic faster than {label} on " +
                  ("every program" if not slower else "all but " + ", ".join(slower)))
    for w in wrong:
        print("WRONG OUTPUT: " + w, file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
