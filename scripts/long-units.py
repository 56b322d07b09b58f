#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the product's long units: source files over FILE_LINES lines and function bodies
# over FUNCTION_LINES, found by brace depth (good enough for this code's layout: a body
# opens at the end of its signature line and closes with a lone "}" at its indentation).
import pathlib
import re
import sys

FILE_LINES = 600
FUNCTION_LINES = 80
FOLDERS = ["age", "app", "calendars", "classlist", "dates", "enrolment", "formats",
           "listwindow", "ui", "kura"]

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
signature = re.compile(r"^(\s*)[\w:<>,~*&\s\[\]]*[\w~]+\s*\([^;]*\)?[^;]*\{\s*$")
found = False
for folder in FOLDERS:
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        lines = path.read_text(encoding="utf-8").splitlines()
        if len(lines) > FILE_LINES:
            print(f"{path.relative_to(root)}: {len(lines)} lines")
            found = True
        index = 0
        while index < len(lines):
            match = signature.match(lines[index])
            text = lines[index].strip()
            if match and not text.startswith(("if", "for", "while", "switch", "else", "do ",
                                               "namespace", "struct", "class", "enum", "}")):
                indent = match.group(1)
                if text.startswith(":"):  # a constructor's initialisers, under its name
                    indent = indent[:-4]
                end = index + 1
                while end < len(lines) and lines[end] != indent + "}" and \
                        not lines[end].startswith(indent + "};"):
                    end += 1
                length = end - index + 1
                if length > FUNCTION_LINES and end < len(lines):
                    print(f"{path.relative_to(root)}:{index + 1}: {length} lines: {text[:70]}")
                    found = True
                index = end + 1 if end < len(lines) else index + 1
            else:
                index += 1
sys.exit(1 if found else 0)
