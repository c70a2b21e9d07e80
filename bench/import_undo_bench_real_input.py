#!/usr/bin/python3
# The undo of a large import timed in the running program as a person meets it: the built program
# on a display of its own with openbox (the real-input road's driver), a new 600 x 400 job, File >
# Import vectors of a drawing of many circles, then the Ctrl+Z key sent by xdotool. The screen is
# read straight from the display's frame buffer (Xvfb -fbdir) every few milliseconds, so the times
# are those of the repaints themselves: the first change of the screen after the key, the first
# sight of the progress bar, and the last change before the screen stays still with the circles
# gone. Redo (Ctrl+Y) is timed the same way.
#   import_undo_bench_real_input.py PROGRAM [CIRCLES] [SCREENSHOT_DIR]
# With PERF_OUT=file set, perf records the program (perf record -g -p) through the undo.
import hashlib
import mmap
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "tests"))
import real_input_road as road  # noqa: E402

road.PROGRAM = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
CIRCLES = int(sys.argv[2]) if len(sys.argv) > 2 else 200000
road.SHOTS = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else "/tmp"
STILL = 3.0      # seconds the screen stays the same once a step has ended
POLL = 0.004     # seconds between two readings of the frame buffer
VIEW_REGION = (70, 130, 990, 980)

fbdir = tempfile.mkdtemp(prefix="zentu-fb-")


def start_display():
    """The road's display, with its frame buffer in a file this script reads."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                               "-fbdir", fbdir], pass_fds=(write,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    road.procs.append(server)
    road.env["DISPLAY"] = ":" + number.decode().strip()
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=road.env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    road.procs.append(wm)
    road.wait_for(lambda: "_NET_SUPPORTING_WM_CHECK" in road.run("xprop", "-root", check=False).stdout,
                  "the window manager")


road.start_display = start_display


class FrameBuffer:
    """The display's screen as Xvfb keeps it: an XWD file of 32-bit pixels, blue first."""

    def __init__(self):
        self.file = open(os.path.join(fbdir, "Xvfb_screen0"), "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.map[:100])
        self.width, self.height, self.line = header[4], header[5], header[12]
        self.offset = header[0] + header[19] * 12

    def rows(self, top, bottom):
        return self.map[self.offset + top * self.line:self.offset + bottom * self.line]

    def digest(self):
        return hashlib.blake2b(self.rows(0, self.height), digest_size=16).digest()

    def progress_shown(self):
        """The status bar's progress bar shows its blue part."""
        left, top, right, bottom = road.PROGRESS_BAR
        data = self.rows(top, bottom)
        blue = 0
        for y in range(bottom - top):
            row = data[y * self.line + left * 4:y * self.line + right * 4]
            b, r = row[0::4], row[2::4]
            blue += sum(1 for i in range(len(b)) if b[i] > 150 and r[i] < 120)
            if blue > 20:
                return True
        return False


def write_circles(path, count):
    """Small circles in rows of 500 inside the 600 x 400 job."""
    rows_needed = (count + 499) // 500
    pitch = 380.0 / max(rows_needed, 1)
    with open(path, "w") as out:
        out.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(count):
            out.write("0\nCIRCLE\n8\nHoles\n10\n%.3f\n20\n%.3f\n30\n0\n40\n%.3f\n"
                      % (50 + i % 500, 10 + (i // 500) * pitch, min(0.4, pitch * 0.4)))
        out.write("0\nENDSEC\n0\nEOF\n")


def timed_key(fb, keys, what, done):
    """Sends the keys and reads the screen until it has stayed the same for STILL seconds and
    passes done(): the times of the first change, of the first progress bar and of the last
    change, counted from just before the key went."""
    first = bar = None
    last_change = None
    before = fb.digest()
    pressed = time.monotonic()
    road.xdo("key", keys)
    last = before
    while True:
        now = time.monotonic()
        if now - pressed > 600:
            road.fail(what + " did not end in 600 s")
            break
        digest = fb.digest()
        if digest != last:
            last, last_change = digest, now
            if first is None:
                first = now
        if bar is None and first is not None and fb.progress_shown():
            bar = now
        if last_change is not None and now - last_change >= STILL and not fb.progress_shown():
            if done():
                break
            last_change = now  # not done yet: wait on
        time.sleep(POLL)

    def since(t):
        return "%.3f s" % (t - pressed) if t is not None else "-"
    road.step("%s: first repaint %s, progress bar %s, last repaint %s (load %.1f)"
              % (what, since(first), since(bar), since(last_change), os.getloadavg()[0]))
    return first, bar, last_change, pressed


def selected(rows):
    return road.selection_marks(rows, VIEW_REGION)


def outlines(rows):
    """The view's dark pixels: the circles' outlines."""
    return len(road.pixels(rows, VIEW_REGION, lambda r, g, b: r + g + b < 200))


def main():
    def prepare(home, work):
        write_circles(os.path.join(work, "circles.dxf"), CIRCLES)

    def steps(home, work):
        road.wait_main_window()
        road.new_job(("600", "400", "18"))
        fb = FrameBuffer()
        empty = outlines(road.grab()[2])
        road.to_main_window()
        road.menu_item("f", "File", "i")
        road.choose_file("Import vectors", os.path.join(work, "circles.dxf"), select_name=False)
        started = time.monotonic()
        road.wait_for(lambda: (lambda rows: selected(rows) > 5000 and road.progress(rows) is None)(road.grab()[2]),
                      "the circles imported and selected", 600)
        imported = road.wait_still(road.SCREEN, "the imported circles", 600, quiet=STILL)
        road.step("import of %d circles shown after about %.1f s" % (CIRCLES, time.monotonic() - started))
        road.screenshot("undo_bench_imported", imported)
        # The pointer rests away from the view and the status bar.
        road.xdo("mousemove", "--sync", 1270, 300)
        road.wait_still(road.SCREEN, "the screen", 60, quiet=STILL)

        perf = None
        if os.environ.get("PERF_OUT"):
            out = os.environ["PERF_OUT"]
            if os.path.exists(out):
                os.remove(out)
            perf = subprocess.Popen(["perf", "record", "--call-graph", "dwarf,16384", "-F", "1000", "-o", out,
                                     "-p", str(road.program.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            road.wait_for(lambda: os.path.exists(out), "perf to start recording")
        timed_key(fb, "ctrl+z", "undo of the import", lambda: outlines(road.grab()[2]) <= empty + 50)
        if perf:
            perf.send_signal(signal.SIGINT)
            perf.wait(60)
        road.screenshot("undo_bench_undone")
        if outlines(road.grab()[2]) > empty + 50:
            road.fail("the circles are still drawn after the undo")
        timed_key(fb, "ctrl+y", "redo of the import", lambda: outlines(road.grab()[2]) > empty + 5000)
        road.screenshot("undo_bench_redone")

    try:
        road.drive("zentu-undo-bench-", steps, prepare)
    finally:
        shutil.rmtree(fbdir, ignore_errors=True)
    print("the undo timing ran")


if __name__ == "__main__":
    main()
