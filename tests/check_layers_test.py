#!/usr/bin/env python3
"""tools/check_layers.py against small trees: each breaks the layers in one
way (or not at all) and must fail (or pass) with the line that says where."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "check_layers.py")


def run_on(files):
    """Runs the checker on a tree of {path: text}; returns (status, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def inc(*targets):
    return "".join(f'#include "{t}"\n' for t in targets)


# A tree that keeps every rule: the shell over the rules over the root state,
# the sounds on the sound seam, the tests free to include anything.
CLEAN = {
    "core/game.h": "",
    "machines/player.h": inc("core/game.h"),
    "machines/player.cpp": inc("machines/player.h", "projectiles/bullet.h"),
    "projectiles/bullet.h": inc("core/game.h"),
    "audio/sound_bank.cpp": inc("platform/sound/wave_out.h", "core/game.h"),
    "platform/sound/wave_out.h": "",
    "shell/frame_loop.cpp": inc("machines/player.h", "settings/settings.h", "kestro_version.h"),
    "settings/settings.h": "",
    "desktop/main.cpp": inc("shell/frame_loop.h"),
    "shell/frame_loop.h": "",
    "tools/sim/run.cpp": inc("shell/frame_loop.h", "tools/png.h"),
    "tools/png.h": "",
    "tests/any_test.cpp": inc("desktop/main.h", "web/replay.h"),
}


class CheckLayers(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        status, output = run_on(CLEAN)
        self.assertEqual(status, 0, output)
        self.assertIn("0 upward includes, 0 folder circles", output)

    def test_each_break_fails_and_names_its_line(self):
        cases = [
            ("a rule folder including the shell",
             {"machines/player.cpp": inc("machines/player.h", "shell/frame_loop.h")},
             'machines/player.cpp:2: includes "shell/frame_loop.h"'),
            ("the root state including a rule folder",
             {"core/game.h": inc("machines/player.h")},
             "core/ (root state) may not include machines/ (rules)"),
            ("a seam including the settings",
             {"platform/sound/wave_out.h": inc("settings/settings.h")},
             "platform/sound/ (seams) may not include settings/"),
            ("a rule folder including a rule folder above it",
             {"projectiles/bullet.h": inc("core/game.h", "machines/player.h")},
             "projectiles/ (rules) may not include machines/ (rules), a higher layer"),
            ("two seams in a circle",
             {"platform/sound/wave_out.h": inc("platform/files/data_path.h"),
              "platform/files/data_path.h": inc("platform/sound/wave_out.h")},
             "folders include one another in a circle: platform/files/, platform/sound/"),
            ("a rule folder on a seam it may not use",
             {"machines/player.h": inc("core/game.h", "platform/window/window_system.h"),
              "platform/window/window_system.h": ""},
             "the game rules in machines/ may not use the seam platform/window/"),
            ("a folder with no layer",
             {"gadgets/thing.cpp": inc("core/game.h")},
             "gadgets/thing.cpp: in a folder with no layer"),
            ("an include of a file that is not there",
             {"shell/frame_loop.cpp": inc("shell/gone.h")},
             'includes "shell/gone.h", which is no file of the tree'),
        ]
        for name, change, expected in cases:
            with self.subTest(name):
                status, output = run_on({**CLEAN, **change})
                self.assertEqual(status, 1, output)
                self.assertIn(expected, output)
                self.assertIn("check_layers: FAILED", output)

    def test_files_in_a_circle_inside_one_folder_are_noted_not_failed(self):
        status, output = run_on({**CLEAN, "machines/player.h": inc("core/game.h", "machines/enemy.h"),
                                 "machines/enemy.h": inc("machines/player.h")})
        self.assertEqual(status, 0, output)
        self.assertIn("note: files include one another in a circle: machines/enemy, machines/player", output)


if __name__ == "__main__":
    unittest.main()
