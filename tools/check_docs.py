#!/usr/bin/env python3
"""Checks what the README and the manual page quote of the program.

    check_docs.py --wickfold PROGRAM --make-demo GENERATOR --readme README.md
                  --manual wickfold.1

- The README's quoted `wickfold --help` (an indented block that starts with
  "Usage: wickfold") must be what the program prints, line for line; so must
  such a block in the manual page, if it has one.
- Every closing line either document quotes ("...: 308 files, ... seconds",
  or cut short with "...") must be the one the program writes on a terminal
  after a run on the demo BBS in /srv/bbs, but for the time it took.
- With standard output and standard error not terminals the same run writes
  nothing to either.

A failure says which document and which lines differ. POSIX only (the
terminal is a pseudo-terminal).
"""
import argparse
import difflib
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile

DEMO_HOME = "/srv/bbs"  # where the documents' examples keep the BBS


def roff_text(source):
    """The manual page's source with the escapes its quotes use undone."""
    text = source.replace("\\e", "\\").replace("\\-", "-").replace("\\&", "")
    return text.replace("\\(lq", "\u201c").replace("\\(rq", "\u201d")


def readme_help_block(text):
    """The lines of the README's indented block that starts with the usage."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.startswith("    Usage: wickfold"):
            block = []
            for line in lines[i:]:
                if line.strip() and not line.startswith("    "):
                    break
                block.append(line[4:])
            while block and not block[-1].strip():
                block.pop()
            return block
    return None


def manual_help_block(text):
    """The lines of a no-fill block of the manual that starts with the usage."""
    match = re.search(r"^\.nf\n(Usage: wickfold.*?)^\.fi$", text, re.M | re.S)
    return match.group(1).rstrip("\n").split("\n") if match else None


def closing_quotes(text):
    """The closing lines quoted in a text: "NAME: N files, ..." in quotes (a
    quote may run over lines, which the text joins with a space)."""
    text = re.sub(r"[ \t]*\n[ \t]*", " ", text)
    return re.findall(r'["\u201c]([^"\u201c\u201d\n]*: [\d,]+ files?, [^"\u201c\u201d\n]*)'
                      r'["\u201d]', text)


def closing_line(wickfold, generator, home):
    """The closing line a run on the demo BBS writes on a terminal, with the
    BBS's folder shown as DEMO_HOME; and what a run in pipes writes."""
    subprocess.run([generator, home], check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, WICKFOLD_DRIVE_C=home, TERM="xterm")
    env.pop("ZORIV", None)
    env.pop("COMSPEC", None)
    # Standard error a terminal, standard output not: the closing line and
    # no status display.
    master, slave = pty.openpty()
    run = subprocess.Popen([wickfold, "--no-archive"], cwd=home, env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=slave)
    os.close(slave)
    shown = b""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the program closed the terminal's far end
            break
        if not chunk:
            break
        shown += chunk
    os.close(master)
    out = run.stdout.read()
    run.wait()
    piped = subprocess.run([wickfold, "--no-archive"], cwd=home, env=env,
                           stdin=subprocess.DEVNULL, capture_output=True)
    line = shown.decode("utf-8", "replace").replace("\r", "").strip()
    return (run.returncode, out, line.replace(home, DEMO_HOME),
            (piped.returncode, piped.stdout, piped.stderr))


def without_time(line):
    return re.sub(r", [\d.]+ seconds$", ", N seconds", line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wickfold", required=True)
    parser.add_argument("--make-demo", required=True)
    parser.add_argument("--readme", required=True)
    parser.add_argument("--manual", required=True)
    args = parser.parse_args()
    args.wickfold = os.path.abspath(args.wickfold)
    args.make_demo = os.path.abspath(args.make_demo)
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    with open(args.manual, encoding="utf-8") as f:
        manual = roff_text(f.read())
    failures = []

    helped = subprocess.run([args.wickfold, "--help"], capture_output=True, text=True)
    if helped.returncode != 0:
        failures.append("wickfold --help failed (exit %d)" % helped.returncode)
    program_help = helped.stdout.rstrip("\n").split("\n")
    quoted = {"README.md": readme_help_block(readme), "the manual page": manual_help_block(manual)}
    if quoted["README.md"] is None:
        failures.append("README.md quotes no `wickfold --help` (a block starting "
                        "\"    Usage: wickfold\")")
    for doc, block in quoted.items():
        if block is not None and block != program_help:
            diff = difflib.unified_diff(block, program_help, doc, "wickfold --help",
                                        lineterm="", n=1)
            failures.append("%s quotes a --help that is not the program's; the lines "
                            "that differ (-: %s, +: the program):\n%s"
                            % (doc, doc, "\n".join(diff)))

    home = tempfile.mkdtemp(prefix="wickfold-docs-")
    try:
        code, out, line, piped = closing_line(args.wickfold, args.make_demo, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if code != 0 or out != b"" or not re.search(r": [\d,]+ files?, .* seconds$", line):
        failures.append("the run on a terminal (exit %d) wrote %r on standard output and "
                        "%r on the terminal, not one closing line" % (code, out, line))
    if piped != (0, b"", b""):
        failures.append("the run in pipes gave exit %d and wrote %r on standard output, "
                        "%r on standard error" % piped)
    for doc, text in [("README.md", readme), ("the manual page", manual)]:
        quotes = closing_quotes(text)
        if not quotes:
            failures.append("%s quotes no closing line" % doc)
        for quote in quotes:
            if quote.endswith("..."):
                same = without_time(line).startswith(quote[:-3].rstrip(" ,"))
            else:
                same = without_time(quote) == without_time(line)
            if not same:
                failures.append("%s quotes the closing line\n  %s\nwhere the program, on "
                                "the demo BBS in %s, writes\n  %s"
                                % (doc, quote, DEMO_HOME, line))

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
