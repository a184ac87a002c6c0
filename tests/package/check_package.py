#!/usr/bin/env python3
"""Builds the Debian package with cpack into a temporary folder and checks it as a user's system
would take it: the files where Debian puts them (programs alone in usr/bin, the manual and the
copyright file under usr/share/doc, manual pages gzipped), the control fields, the changelog's
version, the installed command-line program running from the unpacked tree, and lintian without
errors or warnings. Exits 77 (skipped) after the other checks when lintian is not installed.

usage: check_package.py CPACK CPACK_CONFIG VERSION
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
DOC = "usr/share/doc/raindesk/"
REQUIRED = [
    DOC + "软件说明书.html",
    DOC + "copyright",
    DOC + "changelog.gz",
    "usr/share/man/man1/raindesk.1.gz",
    "usr/share/man/man1/raindesk-cli.1.gz",
    "usr/bin/raindesk",
    "usr/bin/raindesk-cli",
]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def listing(deb):
    """(mode, path) of every entry of the data archive, paths without the leading "./"."""
    out = run(["dpkg-deb", "-c", deb], check=True).stdout
    entries = []
    for line in out.splitlines():
        fields = line.split(None, 5)
        path = fields[5].split(" -> ")[0]
        entries.append((fields[0], path[2:] if path.startswith("./") else path))
    return entries


def layout_faults(entries):
    faults = []
    files = {path for mode, path in entries if not mode.startswith("d")}
    for mode, path in entries:
        if not path.startswith("usr/") and path not in ("", "usr/"):
            faults.append(f"{path}: outside /usr")
        if path.startswith("usr/bin/") and path != "usr/bin/":
            if not mode.startswith("-") or "x" not in mode or "." in os.path.basename(path):
                faults.append(f"{path}: in usr/bin but not a program ({mode})")
        if path.startswith("usr/share/man/") and not mode.startswith("d") \
                and not path.endswith(".gz"):
            faults.append(f"{path}: manual page not gzipped")
    for path in REQUIRED:
        if path not in files:
            faults.append(f"{path}: missing")
    return faults


def control_faults(deb, root, version):
    faults = []
    fields = run(["dpkg-deb", "-f", deb], check=True).stdout
    depends = re.search(r"^Depends: (.*)$", fields, re.M)
    if not depends or "qt6-translations-l10n" not in depends.group(1):
        faults.append("Depends does not name qt6-translations-l10n (Qt's Chinese texts)")
    description = re.search(r"^Description: .*\n((?: .*\n?)*)", fields, re.M)
    if not description or len(description.group(1).strip()) < 80:
        faults.append("Description has no long description")
    with gzip.open(os.path.join(root, DOC, "changelog.gz"), "rt", encoding="utf-8") as f:
        first = f.readline()
    entry = re.match(r"raindesk \(([^)]+)\)", first)
    if not entry or entry.group(1) != version:
        faults.append(f"the changelog's latest entry is not for {version}: {first.strip()}; "
                      "add an entry to packaging/changelog")
    cli = os.path.join(root, "usr/bin/raindesk-cli")
    result = run([cli, "--version"], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if result.returncode != 0 or version not in result.stdout:
        faults.append(f"the packaged raindesk-cli --version printed {result.stdout!r} "
                      f"{result.stderr!r} (exit {result.returncode})")
    return faults


def main():
    cpack, config, version = sys.argv[1:4]
    with tempfile.TemporaryDirectory(prefix="raindesk-package-") as folder:
        made = run([cpack, "-G", "DEB", "-B", folder, "--config", config])
        debs = [name for name in os.listdir(folder) if name.endswith(".deb")]
        if made.returncode != 0 or len(debs) != 1:
            print(made.stdout + made.stderr, file=sys.stderr)
            print("cpack made no package", file=sys.stderr)
            return 1
        deb = os.path.join(folder, debs[0])
        root = os.path.join(folder, "root")
        run(["dpkg-deb", "-x", deb, root], check=True)

        entries = listing(deb)
        # The check must see a stray file, such as the manual among the programs.
        planted = layout_faults(entries + [("-rw-r--r--", "usr/bin/软件说明书.html")])
        if not any(fault.startswith("usr/bin/软件说明书.html") for fault in planted):
            print("the layout check misses a document in usr/bin", file=sys.stderr)
            return 1
        faults = layout_faults(entries)
        if not faults:
            faults = control_faults(deb, root, version)
        for fault in faults:
            print(fault, file=sys.stderr)
        if faults:
            print("\n".join(f"{mode} {path}" for mode, path in entries), file=sys.stderr)
            return 1

        lintian = shutil.which("lintian")
        if not lintian:
            print("lintian is not installed: the package's layout is checked, lintian skipped")
            return SKIPPED
        checked = run([lintian, "--fail-on", "error,warning", deb])
        print(checked.stdout, end="")
        if checked.returncode != 0:
            print(checked.stderr, file=sys.stderr)
            print("lintian finds errors or warnings in the package", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
