#!/usr/bin/env python3
"""Tests of the source checks in scripts/: each check runs on a small tree made for the case and
must pass a sound tree and fail, naming the file and line, on one bad line.

usage: scripts/tests/checks_test.py (the check_scripts test)
"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def run_check(name, files):
    """Runs scripts/<name> on a tree holding files ({path: text}); its exit status and output."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
        done = subprocess.run([sys.executable, os.path.join(SCRIPTS, name), root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CommandIds(unittest.TestCase):
    TREE = {
        "geometry/b3dCommandIds.h": "namespace cmd {\nconstexpr int TopView = 32978;\n}\n",
        "drawing/vcCommandIds.h": "namespace cmd {\nconstexpr int SelectAll = 32981;\n}\n",
        "util/controls/utCommandIds.h": """\
            namespace cmd {
            constexpr int Circle = 32787;
            constexpr int Open = 57601;
            constexpr int NewJobFromClipboard = 881;
            }
            """,
        "resources/Language/ENU/menus/128.xrc": '<object class="wxMenuItem" name="cmd32787"/>\n',
        "resources/Language/ENU/toolbars/128.txt": "# icons\n32978 32981 0 57601\n",
        "app/Uses.cpp": """\
            int ids[] = {cmd::Circle, cmd::TopView, cmd::SelectAll, cmd::Open, cmd::NewJobFromClipboard};
            // 33211 in a comment, "33211" in a string
            const char* text = "33211";
            int size = 200, wait = 60000, strings = 57345;
            """,
    }

    def check(self, extra):
        tree = dict(self.TREE)
        tree.update(extra)
        return run_check("check-command-ids", tree)

    def test_a_sound_tree_passes(self):
        status, output = self.check({})
        self.assertEqual(status, 0, output)

    def test_bad_lines_fail_with_their_place(self):
        cases = [
            # (what the bad line is, the line, what the check says)
            ("a named id as a number", "int id = 32787;\n", "app/Bad.cpp:1: 32787 is written for cmd::Circle"),
            ("an unnamed id in a table", "int removed[] = {cmd::Circle,\n 33211};\n",
             "app/Bad.cpp:2: 33211 is a command id without a name"),
            ("an unnamed framework id", "Post(57602);\n", "app/Bad.cpp:1: 57602 is a command id without a name"),
            ("a named id below the command ranges", "int id = 881;\n",
             "app/Bad.cpp:1: 881 is written for cmd::NewJobFromClipboard"),
        ]
        for what, line, said in cases:
            with self.subTest(what):
                status, output = self.check({"app/Bad.cpp": line})
                self.assertEqual(status, 1, output)
                self.assertIn(said, output)

    def test_a_number_said_to_be_no_command_passes(self):
        status, output = self.check({"app/Marked.cpp": "// The table's two halves (not a command).\nint half = 32768;\n"})
        self.assertEqual(status, 0, output)

    def test_a_menu_command_without_a_name_fails(self):
        status, output = self.check({"resources/Language/ENU/menus/142.xrc": '<object name="cmd33333"/>\n'})
        self.assertEqual(status, 1, output)
        self.assertIn("command 33333 has no name in the table", output)


class PlatformCalls(unittest.TestCase):
    TREE = {
        "platform/DiskFiles.cpp": "#include <unistd.h>\nint Sync(int fd) { return ::fsync(fd); }\n",
        "util/utSaver.cpp": """\
            #include <cstdio>
            #include "platform/DiskFiles.h"
            // fsync(fd) in a comment, "unlink(" in a string
            bool Save(Writer& out) { return out.write(1) && Reader::read(2) && std::rename("a", "b") == 0; }
            """,
        "util/tests/utSaver_test.cpp": "#include <unistd.h>\nint id = getpid();\n",
    }

    def check(self, extra):
        tree = dict(self.TREE)
        tree.update(extra)
        return run_check("check-platform-calls", tree)

    def test_a_sound_tree_passes(self):
        status, output = self.check({})
        self.assertEqual(status, 0, output)

    def test_bad_lines_fail_with_their_place(self):
        cases = [
            ("a system header", "#include <vector>\n#include <sys/stat.h>\n", "util/Bad.cpp:2: <sys/stat.h>"),
            ("a system call", "int f()\n{\n    return getpid();\n}\n", "util/Bad.cpp:3: getpid()"),
            ("a global read", "long n = ::read(fd, b, 4);\n", "util/Bad.cpp:1: read()"),
            ("a system header after code", "int f();\n#include <poll.h>\n", "util/Bad.cpp:2: <poll.h>"),
            ("a library loaded by hand", "void* h = dlopen(name, 2);\n", "util/Bad.cpp:1: dlopen()"),
            ("the heap's top", "bool below = p < sbrk(0);\n", "util/Bad.cpp:1: sbrk()"),
        ]
        for what, text, said in cases:
            with self.subTest(what):
                status, output = self.check({"util/Bad.cpp": text})
                self.assertEqual(status, 1, output)
                self.assertIn(said, output)


if __name__ == "__main__":
    unittest.main()
