#!/usr/bin/env python3
"""clang-tidy over the translation units of src/ and tools/, skipping those
whose input is exactly one recorded clean.

A unit's key is the hash of everything its result depends on: clang-tidy's
version, every .clang-tidy file, the compile flags that reach the analysis
(paths made relative to the source tree) and the unit as clang preprocesses
it, with every header it includes. Two runs with the same key give the same
findings, so a key in scripts/tidy-clean.txt (written by --record after a
clean run) needs no second run; any change to the unit, a header it reads,
the flags, the checks or the tool gives a new key and the unit is checked.
The record only saves time: without it, or on another tool chain, every unit
is checked.

  scripts/tidy.py BUILD_DIR [--record]
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
RECORD = os.path.join(ROOT, "scripts", "tidy-clean.txt")
UNITS = re.compile(re.escape(ROOT) + r"/(src|tools)/.*\.cpp$")
TIDY_ARGS = ["--quiet", "-extra-arg=-Wno-unknown-warning-option"]


def tool_identity():
    h = hashlib.sha256()
    h.update(subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout)
    configs = subprocess.run(["git", "ls-files", "*.clang-tidy", ".clang-tidy"], cwd=ROOT,
                             capture_output=True, text=True, check=True).stdout.split()
    for c in sorted(set(configs)):
        h.update(c.encode())
        with open(os.path.join(ROOT, c), "rb") as f:
            h.update(f.read())
    return h.hexdigest()


def relative(text):
    return text.replace(ROOT, "@")


def analysis_flags(entry):
    """The unit's flags without output, optimisation-free debug and error
    promotion, which do not change what clang-tidy reports."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    flags, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a == "-c" or a == entry["file"] or a.startswith("-g") or a == "-Werror":
            continue
        flags.append(a)
    return flags


def unit_key(identity, entry):
    flags = analysis_flags(entry)
    pre = subprocess.run(["clang++", *flags, "-Wno-unknown-warning-option", "-E", "-P", entry["file"]],
                         cwd=entry["directory"], capture_output=True)
    if pre.returncode != 0:
        return None  # let clang-tidy report it
    h = hashlib.sha256()
    h.update(identity.encode())
    h.update(relative(" ".join(flags)).encode())
    h.update(relative(pre.stdout.decode("utf-8", "replace")).encode())
    return h.hexdigest()


def run_tidy(build, path):
    r = subprocess.run(["clang-tidy", "-p", build, *TIDY_ARGS, path], capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def read_record():
    try:
        with open(RECORD) as f:
            return {line.split()[0] for line in f if line.strip() and not line.startswith("#")}
    except FileNotFoundError:
        return set()


def write_record(keys):
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(RECORD), prefix=".tidy-clean.")
    try:
        with os.fdopen(fd, "w") as f:
            f.write("# Units clang-tidy found clean, by key (scripts/tidy.py); written by scripts/lint.sh --record.\n")
            for path, key in sorted(keys.items()):
                f.write(f"{key} {os.path.relpath(path, ROOT)}\n")
        os.replace(tmp, RECORD)
    except BaseException:
        os.unlink(tmp)
        raise


def main():
    args = [a for a in sys.argv[1:] if a != "--record"]
    record = "--record" in sys.argv[1:]
    if len(args) != 1:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = os.path.realpath(args[0])
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = [e for e in json.load(f) if UNITS.match(os.path.realpath(e["file"]))]
    identity = tool_identity()
    known = read_record()
    jobs = os.cpu_count() or 2
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        keys = dict(zip((e["file"] for e in entries), pool.map(lambda e: unit_key(identity, e), entries)))
        todo = [p for p, k in keys.items() if k is None or k not in known]
        results = dict(zip(todo, pool.map(lambda p: run_tidy(build, p), todo)))
    failed = [p for p, (rc, _) in results.items() if rc != 0]
    log = os.path.join(build, "clang-tidy.log")
    with open(log, "w") as f:
        for p, (rc, out) in sorted(results.items()):
            f.write(f"== {os.path.relpath(p, ROOT)} (exit {rc})\n{out}\n")
    for p in sorted(failed):
        findings = [line for line in results[p][1].splitlines() if "error:" in line or "warning:" in line]
        print("\n".join(findings) or results[p][1], file=sys.stderr)
    if failed:
        print(f"lint: clang-tidy found faults in {len(failed)} of {len(entries)} files (full log: {log})",
              file=sys.stderr)
        return 1
    print(f"lint: clang-tidy clean ({len(todo)} files checked, {len(entries) - len(todo)} unchanged since "
          f"recorded clean)")
    if record:
        if any(k is None for k in keys.values()):
            print("lint: a file did not preprocess; nothing recorded", file=sys.stderr)
            return 1
        write_record(keys)
        print(f"lint: {len(keys)} clean files recorded in {os.path.relpath(RECORD, ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
