#!/usr/bin/python3
# The installed program as a person gets it: `cmake --install` into a scratch root (DESTDIR, for
# the prefix /usr), the desktop's files checked by the desktop's own validators, the job's type
# answered by xdg-mime, and the installed program started from the scratch root on a display of
# its own with a fresh home, while the source and build folders are hidden from it (an empty
# folder mounted over each in a mount namespace of its own, so the tests running beside it are not
# disturbed). Its first start seeds the data folder from the install tree; it finds its language,
# option library, fonts, post-processors, tool database and help there (the files of the program
# folder it opens are watched with inotify); it saves a job, and a second start opens that job
# named on the command line.
#   installed_program.py CMAKE BUILD_DIR SOURCE_DIR SCREENSHOT_DIR
import ctypes
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from xml.etree import ElementTree

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_input_road as road  # noqa: E402  (the driver's helpers)
import real_input_reach as reach  # noqa: E402  (the stand-in for the desktop's opener)

CMAKE, BUILD, SOURCE = (os.path.realpath(a) for a in sys.argv[1:4])
road.SHOTS = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else "/tmp"
APP_ID = "com.bramlex.Zentu"
JOB_TYPE = "application/x-zentu-document"
fail, step = road.fail, road.step


def run(*args, env=None):
    return subprocess.run(list(args), capture_output=True, text=True, env=env, timeout=300)


# --- the install tree ------------------------------------------------------------------------

def install(root):
    """cmake --install into root for the prefix /usr; the tree's top, root/usr."""
    done = run(CMAKE, "--install", BUILD, "--prefix", "/usr", env=dict(os.environ, DESTDIR=root))
    if done.returncode:
        fail("cmake --install failed: " + done.stderr[-2000:])
        sys.exit(1)
    return os.path.join(root, "usr")


def check_tree(prefix):
    """The program, its link, its folder's data and the desktop's files are where they belong, and
    no file of the tree names the source or build folder."""
    link = os.path.join(prefix, "bin", "zentu")
    if not os.path.islink(link) or os.readlink(link) != "../lib/zentu/zentu":
        fail("bin/zentu is no relative link to the program: " + repr(os.path.islink(link) and os.readlink(link)))
    folder = os.path.join(prefix, "lib", "zentu")
    for path in ("zentu", "Common/libZentuRes.so", "Language/ENU/Resources_ENU.zres", "Language/ENU/Help/Help.pdf",
                 "Language/ENU/Help/WhatsNew/WhatsNew.pdf", "Language/ENU/Help/Docs/Post_Processor_Guide.pdf",
                 "ToolDatabase/tools.tool_db", "PostP", "Fonts", "BitmapTextures"):
        if not os.path.exists(os.path.join(folder, path)):
            fail("the program folder lacks " + path)
    # Whatever the build lays out beside the program comes along (sample jobs among it).
    for name in sorted(os.listdir(os.path.join(BUILD, "app"))):
        laid = os.path.join(BUILD, "app", name)
        if (os.path.isdir(laid) and name[0].isupper() and name != "CMakeFiles" and
                not os.path.isdir(os.path.join(folder, name))):
            fail("the program folder lacks %s, which the build lays out beside the program" % name)
    share = os.path.join(prefix, "share")
    for path in ("applications/%s.desktop" % APP_ID, "metainfo/%s.metainfo.xml" % APP_ID,
                 "mime/packages/%s.xml" % APP_ID, "icons/hicolor/scalable/apps/%s.svg" % APP_ID) + tuple(
            "icons/hicolor/%dx%d/apps/%s.png" % (n, n, APP_ID) for n in (16, 22, 24, 32, 48, 64, 128, 256)):
        if not os.path.isfile(os.path.join(share, path)):
            fail("share/ lacks " + path)
    marks = [m.encode() for m in {BUILD, SOURCE}]
    for top, _, files in os.walk(prefix):
        for name in files:
            path = os.path.join(top, name)
            if os.path.islink(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            for mark in marks:
                if mark in data:
                    fail("%s names %s" % (os.path.relpath(path, prefix), mark.decode()))


def check_package_documents(prefix):
    """The manual pages of both commands, gzipped as Debian keeps them, and the copyright in the
    machine-readable format."""
    share = os.path.join(prefix, "share")
    for command in ("zentu", "zentu-job"):
        page = os.path.join(share, "man", "man1", command + ".1.gz")
        try:
            with gzip.open(page, "rt") as f:
                text = f.read()
        except OSError as e:
            fail("share/man/man1 lacks a gzipped page of %s: %s" % (command, e))
            continue
        if not text.startswith(".TH %s 1 " % command.upper()) or "\n.SH NAME\n%s \\- " % command not in text:
            fail("%s is no manual page of %s" % (os.path.relpath(page, prefix), command))
        shown = shutil.which("man") and run("man", "--warnings", "-l", page, env=dict(os.environ, MANWIDTH="80"))
        if shown and (shown.returncode or shown.stderr):
            fail("man -l %s: %s" % (os.path.basename(page), shown.stderr[-1000:]))
    copyright_file = os.path.join(share, "doc", "zentu", "copyright")
    if not os.path.isfile(copyright_file):
        fail("share/doc/zentu lacks copyright")
    else:
        with open(copyright_file) as f:
            text = f.read()
        if not text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n") or \
                "\nFiles: *\n" not in text:
            fail("share/doc/zentu/copyright is not in the machine-readable format")
        check_font_copyright(text)


def licence_paragraph(text, name):
    """The text of the stand-alone "License: name" paragraph of a machine-readable copyright."""
    found = re.search(r"(?m)^License: %s\n((?: .*\n?)+)" % re.escape(name), text)
    return found.group(1) if found else ""


def check_font_copyright(text):
    """The shipped single-line fonts are the Hershey fonts: the copyright gives them their makers
    and their licence as Debian's hershey-fonts-data states it, and does not claim them."""
    fonts = re.search(r"(?ms)^Files: usr/lib/zentu/Fonts/\*\n(.*?)(?:\n\n|\Z)", text)
    if not fonts or "Hershey" not in fonts.group(1) or "License: hershey-license" not in fonts.group(1):
        fail("share/doc/zentu/copyright does not name the Hershey fonts' origin and licence")
    own = re.search(r"(?ms)^Files: \*\n(.*?)(?:\n\n|\Z)", text)
    if own and "font" in own.group(1):
        fail("share/doc/zentu/copyright claims the fonts as Bramlex's own work")
    debian = "/usr/share/doc/hershey-fonts-data/copyright"
    if os.path.isfile(debian):
        with open(debian) as f:
            theirs = licence_paragraph(f.read(), "hershey-license")
        if not theirs or licence_paragraph(text, "hershey-license") != theirs:
            fail("the Hershey fonts' licence differs from hershey-fonts-data's")


def check_claimed_types(prefix):
    """The desktop entry claims the job's type and DXF drawings only (a document viewer's types
    would make the program the desktop's viewer of its own manuals), and AppStream provides the
    same types."""
    share = os.path.join(prefix, "share")
    with open(os.path.join(share, "applications", APP_ID + ".desktop")) as f:
        lines = [line.strip() for line in f if line.startswith("MimeType=")]
    claimed = set(t for t in lines[0][len("MimeType="):].split(";") if t) if len(lines) == 1 else set()
    if claimed != {JOB_TYPE, "image/vnd.dxf"}:
        fail("the desktop entry claims %s" % sorted(claimed))
    tree = ElementTree.parse(os.path.join(share, "metainfo", APP_ID + ".metainfo.xml"))
    provided = set(m.text for m in tree.getroot().iter("mediatype"))
    if provided != claimed:
        fail("AppStream provides %s where the desktop entry claims %s" % (sorted(provided), sorted(claimed)))


def validate(prefix):
    share = os.path.join(prefix, "share")
    desktop = run("desktop-file-validate", os.path.join(share, "applications", APP_ID + ".desktop"))
    if desktop.returncode or "error" in desktop.stdout.lower():
        fail("desktop-file-validate: " + desktop.stdout + desktop.stderr)
    meta = run("appstreamcli", "validate", "--no-net", os.path.join(share, "metainfo", APP_ID + ".metainfo.xml"))
    if meta.returncode:
        fail("appstreamcli validate --no-net: " + meta.stdout + meta.stderr)
    step("desktop-file-validate and appstreamcli validate --no-net pass")
    mime = run("update-mime-database", os.path.join(share, "mime"))
    if mime.returncode:
        fail("update-mime-database: " + mime.stderr)
    apps = run("update-desktop-database", os.path.join(share, "applications"))
    if apps.returncode:
        fail("update-desktop-database: " + apps.stderr)


def desktop_env(prefix, home):
    """A desktop session's view of the install tree: its share/ first among the data folders, the
    user's own folders fresh and empty."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_")}
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "mime-data"), XDG_CONFIG_HOME=os.path.join(home, "mime-config"),
               XDG_DATA_DIRS=os.path.join(prefix, "share") + ":/usr/share")
    return env


def check_file_type(prefix, home, job):
    """xdg-mime names the saved job's type, and the installed program as the one that opens it."""
    env = desktop_env(prefix, home)
    kind = run("xdg-mime", "query", "filetype", job, env=env)
    if kind.stdout.strip() != JOB_TYPE:
        fail("xdg-mime query filetype %s answers %r, not %s" % (os.path.basename(job), kind.stdout + kind.stderr, JOB_TYPE))
    opener = run("xdg-mime", "query", "default", JOB_TYPE, env=env)
    if opener.stdout.strip() != APP_ID + ".desktop":
        fail("xdg-mime query default %s answers %r" % (JOB_TYPE, opener.stdout + opener.stderr))
    step("xdg-mime: %s is %s, opened by %s" % (os.path.basename(job), kind.stdout.strip(), opener.stdout.strip()))


# --- what the running program opens and maps -------------------------------------------------

class Opened:
    """The names of the files opened in each folder of a tree, from inotify, as (folder, name)
    with the folder relative to the tree's top."""
    IN_OPEN = 0x20

    def __init__(self, top):
        self.libc = ctypes.CDLL("libc.so.6", use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        self.folders = {}
        for folder, _, _ in os.walk(top):
            wd = self.libc.inotify_add_watch(self.fd, folder.encode(), self.IN_OPEN)
            if wd >= 0:
                self.folders[wd] = os.path.relpath(folder, top)
        self.seen = set()

    def read(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return self.seen
            at = 0
            while at < len(data):
                wd, _, _, size = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + size].rstrip(b"\0").decode()
                at += 16 + size
                self.seen.add((self.folders.get(wd, "?"), name))


def hidden_from_program():
    """The folders the program must not read: the build folder and the sources."""
    return sorted({BUILD, SOURCE})


def check_process_paths(pid):
    """Nothing the running program has mapped or open lies in the source or build folder."""
    paths = []
    try:
        with open("/proc/%d/maps" % pid) as f:
            paths += [line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6]
        fds = "/proc/%d/fd" % pid
        for fd in os.listdir(fds):
            try:
                paths.append(os.readlink(os.path.join(fds, fd)))
            except OSError:
                pass
    except OSError as error:
        fail("cannot read what the program has open: %s" % error)
    for path in paths:
        if any(path == folder or path.startswith(folder + "/") for folder in hidden_from_program()):
            fail("the installed program has %s open" % path)


def launcher(home, prefix, args):
    """A script that starts the installed program, by its link in bin/, with the source and build
    folders each hidden under an empty folder in a mount namespace of the program's own (exec all
    the way, so the script's process is the program's). Without the right to make one, the program
    starts plainly and only what it maps and opens is checked."""
    script = os.path.join(home, "start-zentu")
    program = os.path.join(prefix, "bin", "zentu")
    quoted = " ".join("'%s'" % a for a in [program] + args)
    if subprocess.run(["unshare", "-m", "true"], capture_output=True).returncode == 0:
        # A folder inside another hidden one goes with it.
        tops = [f for f in hidden_from_program() if not any(f.startswith(g + "/") for g in hidden_from_program())]
        mounts = " && ".join("mount -t tmpfs -o size=1m,mode=0700 none '%s'" % f for f in tops)
        body = "exec unshare -m --propagation private sh -c \"%s && exec %s\"\n" % (mounts, quoted.replace('"', '\\"'))
    else:
        step("no mount namespace here: the source and build folders stay visible to the program")
        body = "exec %s\n" % quoted
    with open(script, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(script, 0o700)
    return script


# --- the runs --------------------------------------------------------------------------------

def data_folder():
    return os.path.join(road.env["XDG_DATA_HOME"], "Bramlex", "Zentu", "V1.5")


def start(home, script):
    """Starts the program by the launcher (its output going to the log drive() reads at the end)."""
    log = open(os.path.join(home, "zentu.log"), "a")
    road.program = subprocess.Popen([script], env=road.env, cwd=os.path.join(home, "work"), stdout=log,
                                    stderr=subprocess.STDOUT)
    road.procs.append(road.program)


def stop():
    road.program.terminate()
    try:
        road.program.wait(20)
    except subprocess.TimeoutExpired:
        road.program.kill()
        fail("the program did not end when asked")


def first_start(home, prefix, opened):
    road.screenshot("installed_started", road.wait_main_window())
    folder = os.path.join(prefix, "lib", "zentu")
    check_process_paths(road.program.pid)

    # The first start seeded the data folder from the install tree.
    data = data_folder()
    shipped_posts = sorted(os.listdir(os.path.join(folder, "PostP")))
    try:
        posts = road.wait_for(lambda: sorted(n for n in os.listdir(os.path.join(data, "PostP")) if n.endswith(".pp")) or None,
                              "the post-processors in the data folder", 20)
    except (TimeoutError, OSError):
        posts = []
    if posts != shipped_posts:
        fail("the data folder's posts %s are not the installed %s" % (posts, shipped_posts))
    if not os.path.isfile(os.path.join(data, "ToolDatabase", "tools.tool_db")):
        fail("the starter tool database was not copied into the data folder")
    if not os.listdir(os.path.join(data, "BitmapTextures")):
        fail("the material pictures were not copied into the data folder")
    # Installed, the program leaves the job's type to the installed desktop entry.
    own = os.path.join(road.env["XDG_DATA_HOME"], "applications")
    if os.path.isdir(own) and os.listdir(own):
        fail("the installed program wrote desktop entries of the user's own: %s" % os.listdir(own))

    # What it found in its folder: the files it opened there.
    seen = opened.read()
    for where, name in (("Language/ENU", "Resources_ENU.zres"), ("Common", "libZentuRes.so"),
                        ("ToolDatabase", "tools.tool_db")):
        if (where, name) not in seen:
            fail("the program did not open %s/%s of its folder" % (where, name))
    fonts = sorted(n for w, n in seen if w == "Fonts" and n.endswith(".vfont"))
    if fonts != sorted(n for n in os.listdir(os.path.join(folder, "Fonts")) if n.endswith(".vfont")):
        fail("of the installed single-line fonts the program read only %s" % fonts)
    if not any(w == "PostP" for w, _ in seen):
        fail("the program read none of the installed post-processors")
    step("opened in the install tree: %s" % ", ".join(sorted("%s/%s" % (w, n) for w, n in seen if "." in n)))

    # Help > User manual hands the installed manual to the desktop's opener.
    road.to_main_window()
    if road.menu_item("h", "Help", "u"):
        try:
            manual = road.wait_for(lambda: reach.launched(home), "Help > User manual to open a document", 20)[0]
            if manual != os.path.join(folder, "Language", "ENU", "Help", "Help.pdf"):
                fail("Help > User manual opened %s" % manual)
        except TimeoutError:
            fail("Help > User manual handed nothing to the desktop's opener")

    # A new job of the proposed size, saved.
    road.to_main_window()
    road.new_job()
    job = os.path.join(home, "work", "first.tsk")
    road.menu_item("f", "File", "a")
    road.choose_file("Save the job as", job)
    road.wait_file(job, "Save As")
    check_process_paths(road.program.pid)
    road.screenshot("installed_saved", road.wait_still(road.SCREEN, "the saved job"))
    stop()
    return job


def main():
    root = tempfile.mkdtemp(prefix="zentu-install-")
    try:
        prefix = install(root)
        step("installed into %s" % prefix)
        check_tree(prefix)
        check_package_documents(prefix)
        check_claimed_types(prefix)
        validate(prefix)
        state = {}

        def prepare(home, work):
            reach.prepare(home, work)
            state["opened"] = Opened(os.path.join(prefix, "lib", "zentu"))
            road.PROGRAM = launcher(home, prefix, [])

        def steps(home, work):
            job = first_start(home, prefix, state["opened"])
            if not os.path.isfile(job):
                return
            check_file_type(prefix, home, job)
            # The saved job named on the command line opens with the program.
            start(home, launcher(home, prefix, [job]))
            try:
                road.wait_window("^first - " + road.TITLE + "$", 60)
            except TimeoutError:
                fail("the job named on the command line did not open: the windows are %s" % road.xdo(
                    "search", "--name", road.TITLE, check=False))
            road.screenshot("installed_job_opened", road.wait_still(road.SCREEN, "the opened job"))
            check_process_paths(road.program.pid)

        road.drive("zentu-installed-", steps, prepare)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("the installed program passed")


if __name__ == "__main__":
    main()
