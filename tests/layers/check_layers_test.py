#!/usr/bin/python3
"""The layer check finds each kind of fault it is there for, and only those."""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layers.py")


def run_check(src, qt_includes, binaries=()):
    command = [sys.executable, str(CHECK), "--src", str(src)]
    for folder in qt_includes:
        command += ["--qt-include", str(folder)]
    for binary in binaries:
        command += ["--binary", str(binary)]
    return subprocess.run(command, capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = pathlib.Path(self.folder.name)
        self.src = root / "src"
        self.qt_gui = root / "qt" / "QtGui"
        self.qt_widgets = root / "qt" / "QtWidgets"
        for header in [self.qt_gui / "QPainter", self.qt_widgets / "QWidget"]:
            header.parent.mkdir(parents=True, exist_ok=True)
            header.write_text("")
        for layer in ["model", "transport", "engine", "editor/widgets", "checks", "kit", "app"]:
            (self.src / layer).mkdir(parents=True, exist_ok=True)
        self.write("model/Profile.h", "#include <QString>\n#include \"model/Errors.h\"\n")
        self.write("editor/widgets/Editor.cpp", "#include <QWidget>\n#include \"kit/Icons.h\"\n")
        self.write("app/Window.cpp", "#include <QWidget>\n#include \"editor/widgets/Editor.h\"\n")
        self.write("kit/Icons.cpp", "#include <QPainter>\n#include \"model/Profile.h\"\n")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = self.src / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def check(self, binaries=()):
        return run_check(self.src, [self.qt_gui, self.qt_widgets], binaries)

    def test_a_sound_tree_passes(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("the layers hold", result.stdout)

    def test_each_crossing_is_reported(self):
        cases = [
            ("engine/Job.h", "#include <QWidget>\n", "engine/Job.h:1: a headless layer includes the Qt header <QWidget>"),
            ("model/Look.cpp", "  #  include <QtGui/QPainter>\n",
             "model/Look.cpp:1: a headless layer includes the Qt header <QtGui/QPainter>"),
            ("checks/Run.cpp", "\n#include \"kit/Icons.h\"\n", "checks/Run.cpp:2: a headless layer includes \"kit/Icons.h\""),
            ("transport/Up.cpp", "#include \"app/Tray.h\"\n", "transport/Up.cpp:1: a headless layer includes \"app/Tray.h\""),
            ("editor/Rules.cpp", "#include \"editor/widgets/Editor.h\"\n",
             "editor/Rules.cpp:1: a headless layer includes \"editor/widgets/Editor.h\""),
            ("editor/sub/Deep.h", "#include <QWidget>\n",
             "editor/sub/Deep.h:1: a headless layer includes the Qt header <QWidget>"),
            ("kit/Button.cpp", "#include \"app/MainWindow.h\"\n", "kit/Button.cpp:1: the kit includes \"app/MainWindow.h\""),
            ("kit/Picker.h", "#include \"editor/widgets/Picker.h\"\n",
             "kit/Picker.h:1: the kit includes \"editor/widgets/Picker.h\""),
        ]
        for name, text, fault in cases:
            with self.subTest(name=name):
                self.write(name, text)
                result = self.check()
                (self.src / name).unlink()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(fault, result.stdout.splitlines())

    def test_names_that_only_look_alike_pass(self):
        self.write("model/Kits.h", "#include \"model/kit/Parts.h\"\n#include \"application/Main.h\"\n#include <QWidgetless>\n")
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_program_that_needs_widgets_is_reported(self):
        # This interpreter needs no Qt; the windowed program named in the
        # environment does.
        result = self.check([sys.executable])
        self.assertEqual(result.returncode, 0, result.stdout)
        windowed = os.environ["LAYERS_WINDOWED_PROGRAM"]
        result = self.check([windowed])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertRegex(result.stdout, r"a headless program needs libQt6(Widgets|Gui)\.so")


if __name__ == "__main__":
    unittest.main()
