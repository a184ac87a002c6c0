#!/usr/bin/env python3
"""Keeps the user manual and the manual page honest against the program itself.

examples MANUAL CLI EXAMPLE_DIR [--alter NAME]
    Every ```sh example:NAME block holds one raindesk-cli command line; the ```text example:NAME
    block of the same NAME holds what the manual says it prints. Each command runs (in
    EXAMPLE_DIR, on no user formula or custom pipe file) and its output must equal the printed
    text; line ends are compared without CR, since the reports end lines with CR LF.
    --alter changes the printed text of NAME first, to show that a stale example is caught.

options MANPAGE CLI [--without COMMAND]
    Every command that `raindesk-cli --help` lists must have its section and its synopsis line in
    the manual page, and every option that `raindesk-cli [COMMAND] --help` lists must be described
    there; the page's header must carry the version that `raindesk-cli --version` prints.
    --without takes COMMAND's section and synopsis line out of the page first, to show that a
    command missing from the page is caught.

json-keys MANPAGE CLI [--rename KEY]
    The keys `raindesk-cli calc --json` writes for a real calculation (those of its record as
    data.KEY) must be the keys the JSON KEYS section of the manual page lists, no more and no fewer.
    --rename changes KEY in the page first, to show that a renamed key is caught.
"""
import json
import os
import re
import shlex
import subprocess
import sys

# The manual must keep at least these: a roof, an outdoor ditch, a detailed calculation, a tool,
# a city's table, a network, a design storm, a fitted formula, a formula table imported and a
# notice outside a formula's range, so that a reader can repeat each kind of work.
REQUIRED_EXAMPLES = {"roof", "outdoor-ditch", "detail", "ditch-tool", "table", "network", "storm",
                     "fit", "formula-import", "notice"}
# Commands that read the formula database or pipes; the example runs without the user's own files.
USES_USER_FORMULAS = {"provinces", "cities", "formulas", "calc", "detail", "table", "network",
                      "storm", "user-formulas"}
USES_PIPES = USES_USER_FORMULAS | {"pipe-tool"}
# The commands block of `raindesk-cli --help`: "commands:", then one indented line a command.
COMMANDS_BLOCK = re.compile(r"^commands:\n((?:[ \t]+\S.*\n)+)", re.M)

FENCE = re.compile(r"^```(\w+) example:([\w-]+)\s*\n(.*?)^```\s*$", re.M | re.S)


def blocks(text):
    commands, printed = {}, {}
    for kind, name, body in FENCE.findall(text):
        target = commands if kind == "sh" else printed if kind == "text" else None
        if target is None:
            raise SystemExit(f"example {name}: unknown block kind {kind}")
        if name in target:
            raise SystemExit(f"example {name}: two {kind} blocks")
        target[name] = body
    return commands, printed


def normalise(text):
    return "\n".join(line.rstrip("\r") for line in text.rstrip("\r\n").split("\n"))


def check_examples(manual, cli, example_dir, alter):
    with open(manual, encoding="utf-8") as f:
        commands, printed = blocks(f.read())
    failures = []
    if commands.keys() != printed.keys():
        failures.append(f"examples without their pair: {sorted(commands.keys() ^ printed.keys())}")
    missing = REQUIRED_EXAMPLES - commands.keys()
    if missing:
        failures.append(f"the manual lacks the examples {sorted(missing)}")
    if alter:
        if alter not in printed:
            raise SystemExit(f"no example {alter} to alter")
        printed[alter] = printed[alter].replace("1", "7", 1) + "x"
    scratch = os.path.join(os.getcwd(), "manual-examples")
    os.makedirs(scratch, exist_ok=True)
    for name in sorted(commands.keys() & printed.keys()):
        words = shlex.split(commands[name].strip())
        if not words or words[0] != "raindesk-cli":
            failures.append(f"{name}: the command must start with raindesk-cli")
            continue
        command = words[1] if len(words) > 1 else ""
        args = [cli] + words[1:]
        if command in USES_USER_FORMULAS:
            args += ["--user-formulas", os.path.join(scratch, "none.txt")]
        if command in USES_PIPES:
            args += ["--pipes", os.path.join(scratch, "none.ini")]
        run = subprocess.run(args, cwd=example_dir, capture_output=True)
        out = run.stdout.decode("utf-8", "replace")
        if run.returncode != 0:
            failures.append(f"{name}: exit code {run.returncode}\n{run.stderr.decode('utf-8', 'replace')}")
        elif normalise(out) != normalise(printed[name]):
            failures.append(f"{name}: the program prints\n{out}\nthe manual says\n{printed[name]}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(commands)} examples checked")
    return 1 if failures else 0


def listed_commands(help_text):
    """The commands `raindesk-cli --help` lists, in its order (a continued line starts with a
    deeper indent and no command)."""
    block = COMMANDS_BLOCK.search(help_text)
    if not block:
        return []
    lines = block.group(1).splitlines()
    indent = min(len(line) - len(line.lstrip()) for line in lines)
    return [line.split()[0] for line in lines if len(line) - len(line.lstrip()) == indent]


def without_command(page, command):
    """The page without the command's section (up to the next .SS or .SH) and synopsis line."""
    section = re.compile(r"^\.SS " + re.escape(command) + r"\s*\n.*?(?=^\.S[SH] )", re.M | re.S)
    if not section.search(page):
        raise SystemExit(f"the page has no section {command} to take out")
    page = section.sub("", page, count=1)
    return re.sub(r"^\.B " + re.escape(command) + r"\s*\n", "", page, count=1, flags=re.M)


def check_options(manpage, cli, without=None):
    with open(manpage, encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    if without:
        page = without_command(page, without)
    failures = []
    main_help = subprocess.run([cli, "--help"], capture_output=True, text=True).stdout
    commands = listed_commands(main_help)
    if not commands:
        failures.append("raindesk-cli --help lists no commands")
    version = subprocess.run([cli, "--version"], capture_output=True, text=True).stdout.split()
    header = re.search(r'^\.TH\s+\S+\s+\S+\s+"[^"]*"\s+"raindesk ([^"]*)"', page, re.M)
    if not version or not header or header.group(1) != version[-1]:
        failures.append(f"the page's header carries version {header.group(1) if header else None}, "
                        f"raindesk-cli --version prints {' '.join(version)}")
    synopsis = page.split("\n.SH DESCRIPTION", 1)[0]
    for command in commands:
        if not re.search(r"^\.SS " + re.escape(command) + r"\s*$", page, re.M):
            failures.append(f"the manual page has no section for {command}")
        if not re.search(r"^\.B " + re.escape(command) + r"\s*$", synopsis, re.M):
            failures.append(f"the manual page's synopsis lacks {command}")
    for command in [None] + commands:
        args = [cli] + ([command] if command else []) + ["--help"]
        help_text = subprocess.run(args, capture_output=True, text=True).stdout
        if not help_text:
            failures.append(f"{' '.join(args[1:])} printed nothing")
        for option in set(re.findall(r"^\s+(?:-\w, )?(--?[\w-]+)", help_text, re.M)):
            if option in ("--help-all",):
                continue
            if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", page):
                failures.append(f"{command or 'raindesk-cli'}: {option} is not in the manual page")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


JSON_CALC = ["calc", "--mode", "2", "--province", "北京", "--city", "北京[I区]", "--json"]
# A key written only for some inputs: the notice of a period below the formula's range.
JSON_CALC_OUTSIDE = ["calc", "--mode", "3", "--province", "湖北", "--city", "武汉", "-P", "1",
                     "--json"]


def manpage_json_keys(page):
    """The keys of the JSON KEYS section: the .B line after each .TP, in order."""
    section = re.search(r"^\.SH JSON KEYS\s*$(.*?)(?=^\.SH )", page, re.M | re.S)
    if not section:
        return None
    return re.findall(r"^\.TP\s*\n\.B (\S+)\s*$", section.group(1), re.M)


def check_json_keys(manpage, cli, rename):
    with open(manpage, encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    if rename:
        page = page.replace(".B " + rename + "\n", ".B " + rename + "_renamed\n", 1)
    listed = manpage_json_keys(page)
    if listed is None:
        print("the manual page has no JSON KEYS section", file=sys.stderr)
        return 1
    scratch = os.path.join(os.getcwd(), "manual-json")
    os.makedirs(scratch, exist_ok=True)
    keys = set()
    for calc in (JSON_CALC, JSON_CALC_OUTSIDE):
        args = [cli] + calc + ["--user-formulas", os.path.join(scratch, "none.txt"),
                               "--pipes", os.path.join(scratch, "none.ini")]
        run = subprocess.run(args, capture_output=True)
        if run.returncode != 0:
            print(f"{' '.join(args[1:])}: exit code {run.returncode}", file=sys.stderr)
            return 1
        written = json.loads(run.stdout.decode("utf-8"))
        keys |= set(written) | {"data." + key for key in written.get("data", {})}
    failures = []
    duplicated = sorted({key for key in listed if listed.count(key) > 1})
    if duplicated:
        failures.append(f"JSON KEYS lists twice: {duplicated}")
    if keys - set(listed):
        failures.append(f"the program writes keys JSON KEYS does not list: {sorted(keys - set(listed))}")
    if set(listed) - keys:
        failures.append(f"JSON KEYS lists keys the program does not write: {sorted(set(listed) - keys)}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(listed)} JSON keys checked")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) >= 5 and sys.argv[1] == "examples":
        alter = sys.argv[6] if len(sys.argv) == 7 and sys.argv[5] == "--alter" else None
        sys.exit(check_examples(sys.argv[2], sys.argv[3], sys.argv[4], alter))
    if len(sys.argv) in (4, 6) and sys.argv[1] == "options":
        without = sys.argv[5] if len(sys.argv) == 6 and sys.argv[4] == "--without" else None
        if len(sys.argv) == 6 and not without:
            raise SystemExit(__doc__)
        sys.exit(check_options(sys.argv[2], sys.argv[3], without))
    if len(sys.argv) in (4, 6) and sys.argv[1] == "json-keys":
        rename = sys.argv[5] if len(sys.argv) == 6 and sys.argv[4] == "--rename" else None
        sys.exit(check_json_keys(sys.argv[2], sys.argv[3], rename))
    raise SystemExit(__doc__)
