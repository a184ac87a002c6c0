#!/usr/bin/env python3
"""Checks that the folders are the layers. The folder a file is in names its library, and the table
below says which folders a library may include from: its own, and the ones below it. Every source
and header counts, also one without a .cpp of its own, and the tests of tests/<layer> count as
part of their layer. The check also fails when a CMake library compiles a file of another folder,
so that the folder and the target can never drift apart.

Usage: check_layers.py ROOT (the repository). Prints each fault and exits 1 if there is any."""
import re
import sys
from pathlib import Path

root = Path(sys.argv[1]).resolve()
src = root / "src"

# Folder prefix (longest first), its CMake targets, and the folders it may include from.
BELOW_STORAGE = ["common", "engine", "engine/fitting", "storage/database"]
LAYERS = [
    ("common", "raindesk_common", ["common"]),
    ("engine", "raindesk_engine", ["common", "engine"]),
    ("engine/fitting", "raindesk_engine_fitting", ["common", "engine", "engine/fitting"]),
    ("storage/database", "raindesk_formula_db", ["common", "storage/database"]),
    ("storage/embedded", "raindesk_storm", ["storage/embedded", "storage/database"]),
    ("storage", "raindesk_storage", BELOW_STORAGE + ["storage"]),
    ("online", "raindesk_online", BELOW_STORAGE + ["storage", "online"]),
    ("models", "raindesk_models", BELOW_STORAGE + ["storage", "online", "models"]),
    ("cli", "raindesk-cli", BELOW_STORAGE + ["storage", "storage/embedded", "online", "models", "cli"]),
    ("ui", "raindesk_ui raindesk", BELOW_STORAGE + ["storage", "storage/embedded", "online", "models", "ui"]),
]
LAYERS.sort(key=lambda layer: -len(layer[0]))


def layer_of(path):
    """The layer of a path relative to src/ (or to tests/), or None."""
    for prefix, target, allowed in LAYERS:
        if path == prefix or path.startswith(prefix + "/"):
            return prefix, target, allowed
    return None


def allowed_prefix(header, allowed):
    """Whether an include of src/<header> is within the allowed folders, the longest prefix
    deciding (storage/database is not storage)."""
    owner = layer_of(header)
    return owner is not None and owner[0] in allowed


faults = []
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

# Every file of src/ against its layer.
count = 0
for file in sorted(src.rglob("*")):
    if file.suffix not in (".h", ".cpp"):
        continue
    rel = file.relative_to(src).as_posix()
    layer = layer_of(rel)
    if layer is None:
        faults.append(f"src/{rel} is in no layer folder")
        continue
    count += 1
    for header in include.findall(file.read_text(encoding="utf-8")):
        if (src / header).exists() and not allowed_prefix(header, layer[2]):
            faults.append(f"src/{rel} ({layer[0]}) includes {header}")

# The tests of a layer include only what their layer may.
for file in sorted((root / "tests").rglob("*")):
    if file.suffix not in (".h", ".cpp"):
        continue
    rel = file.relative_to(root / "tests").as_posix()
    layer = layer_of(rel)
    if layer is None or rel.split("/")[0] in ("cli", "ui"):
        continue
    # A test program may link the embedded database beside its layer's library.
    allowed = layer[2] + ["storage/embedded"]
    for header in include.findall(file.read_text(encoding="utf-8")):
        if (src / header).exists() and not allowed_prefix(header, allowed):
            faults.append(f"tests/{rel} ({layer[0]}) includes {header}")

# Each library compiles only files of its own folder.
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "OBJECT"}
for cmake in sorted(src.rglob("CMakeLists.txt")):
    text = re.sub(r"#[^\n]*", "", cmake.read_text(encoding="utf-8"))
    base = cmake.parent.relative_to(src)
    for body in re.findall(r"\badd_(?:library|executable)\s*\(([^)]*)\)", text):
        words = [w for w in body.split() if w not in KEYWORDS]
        if not words:
            continue
        target = words[0]
        for word in words[1:]:
            if not word.endswith(".cpp"):
                continue
            rel = (base / word).as_posix()
            layer = layer_of(rel)
            if layer is None or target not in layer[1].split():
                faults.append(f"{target} compiles src/{rel}, a file of "
                              f"{layer[1] if layer else 'no layer'}")

for fault in faults:
    print(fault)
print(f"{count} files in {len(LAYERS)} layers, {len(faults)} faults")
sys.exit(1 if faults else 0)
