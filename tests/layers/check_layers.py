#!/usr/bin/python3
"""Keeps the layers apart.

The headless folders (the model, the transport, the engine, the editor's
rules and the checks) include no Qt Gui or Widgets header and nothing of
the widget kit, the editor's windows or the application; the kit includes
neither the editor's windows nor the application. With --binary, each
program named must need no Qt Gui or Widgets library.

Prints one line per fault and exits 1 when there is any.
"""

import argparse
import pathlib
import re
import subprocess
import sys

HEADLESS = ["model", "transport", "engine", "editor", "checks"]
# Folders below a headless folder that hold windows.
WINDOWED_BELOW = {"editor": ["widgets"]}
WINDOW_CODE = ["kit", "editor/widgets", "app"]
KIT_MUST_NOT_INCLUDE = ["editor/widgets", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
GUI_LIBRARY = re.compile(r"^libQt\d*(Gui|Widgets)\.so")


def sources(folder):
    for path in sorted(folder.rglob("*")):
        if path.is_file() and path.suffix in (".h", ".hpp", ".cpp", ".cc"):
            yield path


def includes(path):
    for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def under(name, folders):
    return any(name == folder or name.startswith(folder + "/") for folder in folders)


def gui_header_names(qt_include_dirs):
    """Every header name Qt Gui and Widgets install, both as <QWidget> and
    as <QtWidgets/QWidget>."""
    names = set()
    for folder in qt_include_dirs:
        folder = pathlib.Path(folder)
        module = folder.name
        for header in folder.iterdir():
            if header.is_file():
                names.add(header.name)
                names.add(f"{module}/{header.name}")
        names.add(module)
    return names


def check_sources(src, gui_headers):
    faults = []
    for layer in HEADLESS:
        folder = src / layer
        skipped = [folder / below for below in WINDOWED_BELOW.get(layer, [])]
        for path in sources(folder):
            if any(skip in path.parents for skip in skipped):
                continue
            for number, name in includes(path):
                if name in gui_headers:
                    faults.append(f"{path.relative_to(src)}:{number}: a headless layer includes the Qt header <{name}>")
                elif under(name, WINDOW_CODE):
                    faults.append(f"{path.relative_to(src)}:{number}: a headless layer includes \"{name}\"")
    for path in sources(src / "kit"):
        for number, name in includes(path):
            if under(name, KIT_MUST_NOT_INCLUDE):
                faults.append(f"{path.relative_to(src)}:{number}: the kit includes \"{name}\"")
    return faults


def needed_libraries(binary):
    output = subprocess.run(["readelf", "--dynamic", "--wide", str(binary)], check=True,
                            capture_output=True, text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", output)


def check_binaries(binaries):
    faults = []
    for binary in binaries:
        for library in needed_libraries(binary):
            if GUI_LIBRARY.match(library):
                faults.append(f"{binary}: a headless program needs {library}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", required=True, type=pathlib.Path, help="the source tree's src folder")
    parser.add_argument("--qt-include", action="append", default=[],
                        help="an include folder of Qt Gui or Widgets (repeatable)")
    parser.add_argument("--binary", action="append", default=[], help="a headless program (repeatable)")
    arguments = parser.parse_args()

    faults = check_sources(arguments.src, gui_header_names(arguments.qt_include))
    faults += check_binaries(arguments.binary)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layer fault(s)")
        return 1
    print("the layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
