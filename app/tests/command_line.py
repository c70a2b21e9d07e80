#!/usr/bin/python3
# What the program answers on its command line without a display: --help and --version print and
# end with 0, an unknown option gets one line on stderr and the status 2, and a run that asks for
# the windows gets as far as looking for a display (so the language switch and a file after "--"
# are taken as a run, not as options).
#   command_line.py PROGRAM VERSION
import os
import subprocess
import sys

PROGRAM, VERSION = sys.argv[1], sys.argv[2]
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
failures = []

# (arguments, exit status, what stdout holds, what stderr holds); None: anything. The status
# WINDOWS stands for a run that went on to the toolkit, which ends it for want of a display.
WINDOWS = "windows"
CASES = [
    (["--help"], 0, "--lang=CODE", ""),
    (["-h"], 0, "Usage: zentu [OPTION]... [FILE]\n", ""),
    (["--help"], 0, "only the first file named is opened", ""),
    (["job.tsk", "--help"], 0, "--version", ""),
    (["--version"], 0, "Zentu %s\n" % VERSION, ""),
    (["--bogus"], 2, "", "zentu: unknown option '--bogus' (zentu --help lists the options)\n"),
    (["-lang=DEU", "-x", "job.tsk"], 2, "", "zentu: unknown option '-x'"),
    # Everything after "--" is a file, and the language switch is the program's: both start the
    # windows, which find no display here.
    (["--", "--help"], WINDOWS, "", None),
    (["--lang=ENU", "job.tsk"], WINDOWS, "", None),
    (["lang=ENU"], WINDOWS, "", None),
]

for args, status, out, err in CASES:
    run = subprocess.run([PROGRAM] + args, env=env, capture_output=True, text=True, timeout=60)
    what = "zentu " + " ".join(args)
    if status == WINDOWS:
        if run.returncode in (0, 2) or "DISPLAY" not in run.stderr:
            failures.append("%s: did not go on to the windows: status %d, stderr %r" % (what, run.returncode, run.stderr[:200]))
    elif run.returncode != status:
        failures.append("%s: exit status %d, not %d (stderr %r)" % (what, run.returncode, status, run.stderr[:200]))
    if out and out not in run.stdout:
        failures.append("%s: stdout %r lacks %r" % (what, run.stdout[:300], out))
    if not out and run.stdout:
        failures.append("%s: printed %r on stdout" % (what, run.stdout[:200]))
    if err is not None:
        if err and not run.stderr.startswith(err):
            failures.append("%s: stderr %r, not %r" % (what, run.stderr, err))
        if not err and run.stderr:
            failures.append("%s: printed %r on stderr" % (what, run.stderr[:200]))
        if status == 2 and run.stderr.count("\n") != 1:
            failures.append("%s: the message is not one line: %r" % (what, run.stderr))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("%d passed, 0 failed" % len(CASES))
