"""The documentation against the programs: every option that a program's --help lists is in its
man page and in an option table of its page under doc/ (and in the usage line when that line does not end in
[options]); every man page carries the version that --version prints and names the other
programs under SEE ALSO; every relative link of README.md and doc/*.md leads to a file and a
heading that exist.

    docs_check.py SOURCE_DIR NAME=PROGRAM...
with NAME zelka (required), zelka-eval, zelka-mpi, zelka-go-table or zelka-multi. Prints each fault and ends
with status 1 when there is one."""

import pathlib
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z-]*|-[A-Za-z])(?![\w-])")


def help_of(program):
    done = subprocess.run([program, "--help"], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    return done.stdout


def version_of(program):
    done = subprocess.run([program, "--version"], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    return done.stdout.split()[-1]


def listed_options(help_text):
    """The options that start a line of the help's option lists ("  -G FILE", "  -h, --help")."""
    options = []
    for line in help_text.splitlines():
        found = re.match(r"^\s{2,}((?:-[A-Za-z]|--[a-z][a-z-]*)(?:,\s*(?:-[A-Za-z]|--[a-z][a-z-]*))*)", line)
        if found:
            options += [o.strip() for o in found.group(1).split(",")]
    return options


def usage_lines(help_text):
    return help_text.split("\n\n", 1)[0]


def names(text):
    return set(OPTION.findall(text))


def table_rows(page):
    return "\n".join(line for line in page.read_text().splitlines() if line.startswith("|"))


def man_text(path):
    return path.read_text().replace("\\-", "-")


def slug(heading):
    heading = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return heading.replace(" ", "-")


def anchors(path):
    found, in_code = set(), False
    for line in path.read_text().splitlines():
        if line.startswith("```"):
            in_code = not in_code
        heading = re.match(r"^#+\s+(.*)", line)
        if heading and not in_code:
            found.add(slug(heading.group(1)))
    return found


def link_faults(source):
    faults = []
    for page in [source / "README.md", *sorted((source / "doc").glob("*.md"))]:
        for target in re.findall(r"\]\(([^)\s]+)\)", page.read_text()):
            if re.match(r"[a-z]+:", target):
                continue
            file_part, _, anchor = target.partition("#")
            linked = (page.parent / file_part).resolve() if file_part else page
            if not linked.exists():
                faults.append(f"{page.name}: the link {target} leads to no file")
            elif anchor and (linked.suffix != ".md" or anchor not in anchors(linked)):
                faults.append(f"{page.name}: the link {target} leads to no heading")
    return faults


# The page under doc/ whose option tables list each program's options.
PAGES = {"zelka": "options.md", "zelka-eval": "evaluation.md", "zelka-mpi": "cluster.md",
         "zelka-go-table": "evaluation.md", "zelka-multi": "multiple.md"}


def main(source, *named):
    source = pathlib.Path(source)
    doc = source / "doc"
    faults = []
    given = dict(item.split("=", 1) for item in named)
    programs = {name: (path, doc / PAGES[name]) for name, path in given.items()}
    zelka_options = set(listed_options(help_of(given["zelka"])))
    for name, (program, page) in programs.items():
        text = help_of(program)
        options = listed_options(text)
        if not options:
            faults.append(f"{name} --help lists no options")
        if name == "zelka-mpi":  # its page and man page describe its own options; zelka's are zelka's
            options = [o for o in options if o not in zelka_options]
        man = man_text(doc / f"{name}.1")
        for option in options:
            if option not in names(man):
                faults.append(f"{name}: {option} is missing from doc/{name}.1")
            if option not in names(table_rows(page)):
                faults.append(f"{name}: {option} is missing from the option tables of doc/{page.name}")
        usage = usage_lines(text)
        if "[options]" not in usage:
            for option in options:
                if option not in names(usage):
                    faults.append(f"{name}: {option} is missing from the usage line of --help")
        version = version_of(program)
        th = re.search(r'^\.TH .*$', man, re.M)
        if not th or f'"zelka {version}"' not in th.group(0):
            faults.append(f"doc/{name}.1: the .TH line does not carry the version {version}")
        see_also = man.split(".SH SEE ALSO", 1)[-1] if ".SH SEE ALSO" in man else ""
        for other in programs:
            if other != name and not re.search(rf"^\.BR {re.escape(other)} \(1\)", see_also, re.M):
                faults.append(f"doc/{name}.1: SEE ALSO does not name {other}(1)")
    faults += link_faults(source)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
