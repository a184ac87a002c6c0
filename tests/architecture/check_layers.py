#!/usr/bin/env python3
"""Checks that no source reaches up a layer: a file of a library may include the headers of its
own library and of the libraries it links, directly or through others, and no other program
header. A header belongs to the library that compiles the .cpp of the same name; headers with no
.cpp of their own (plain structs, inline helpers) are free to include.

Usage: check_layers.py SRC_DIR. Prints each include that reaches up and exits 1 if any does."""
import re
import sys
from pathlib import Path

src = Path(sys.argv[1]).resolve()
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "OBJECT"}

sources = {}  # target -> set of source paths relative to src, without extension
links = {}    # target -> set of targets it links
for cmake in [src / "CMakeLists.txt", *sorted(src.glob("*/CMakeLists.txt"))]:
    text = re.sub(r"#[^\n]*", "", cmake.read_text(encoding="utf-8"))
    base = cmake.parent.relative_to(src)
    for kind, body in re.findall(r"\b(add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", text):
        words = body.split()
        if not words:
            continue
        target, rest = words[0], [w for w in words[1:] if w not in KEYWORDS]
        if kind == "target_link_libraries":
            links.setdefault(target, set()).update(rest)
            continue
        for word in rest:
            if word.endswith(".cpp"):
                path = (base / word).with_suffix("")
                sources.setdefault(target, set()).add(path.as_posix())
        sources.setdefault(target, set())

owner = {}  # "design/calculate" -> target
for target, paths in sources.items():
    for path in paths:
        owner[path] = target


def reachable(target):
    seen, todo = {target}, [target]
    while todo:
        for dep in links.get(todo.pop(), ()):
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


include = re.compile(r'^\s*#\s*include\s*"([^"]+)\.h"', re.M)
faults = []
for path, target in sorted(owner.items()):
    allowed = reachable(target)
    for suffix in (".cpp", ".h"):
        file = src / (path + suffix)
        if not file.exists():
            continue
        for header in include.findall(file.read_text(encoding="utf-8")):
            header_owner = owner.get(header)
            if header_owner and header_owner not in allowed:
                faults.append(f"{path}{suffix} ({target}) includes {header}.h ({header_owner})")

for fault in faults:
    print(fault)
print(f"{len(owner)} sources in {len(sources)} targets, {len(faults)} includes reaching up")
sys.exit(1 if faults else 0)
