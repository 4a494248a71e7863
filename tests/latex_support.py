"""Compiling LaTeX texts with a real TeX engine (pdflatex), for the tests and scripts/check_latex.py.

The texts go into one document, one after another; TeX's errors are traced back to the text on whose
lines they stand, so one run checks a whole table. Tests that compile skip when pdflatex is missing
(Debian package texlive-latex-base).
"""
import os
import re
import shutil
import subprocess
import tempfile

HEAD = "\\documentclass{article}\n\\usepackage{amsmath}\n\\usepackage[utf8]{inputenc}\n\\begin{document}\n"
TAIL = "\n\\end{document}\n"


def has_pdflatex():
    return shutil.which("pdflatex") is not None


def compile_latex(pieces):
    """Compiles the texts `pieces` (each a paragraph of its own) with pdflatex.

    Returns (exit status, PDF written, [(text, error line), ...] for every TeX error, its text being
    the piece it stands in, or None when the error stands outside every piece)."""
    spans = []
    line = HEAD.count("\n") + 1
    for text in pieces:
        last = line + text.count("\n")
        spans.append((line, last, text))
        line = last + 2  # the blank line between two pieces
    source = HEAD + "\n\n".join(pieces) + TAIL
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "check.tex"), "w", encoding="utf-8") as f:
            f.write(source)
        run = subprocess.run(["pdflatex", "-interaction=nonstopmode", "-no-shell-escape", "check.tex"],
                             cwd=folder, capture_output=True, text=True, errors="replace", timeout=300)
        with open(os.path.join(folder, "check.log"), encoding="utf-8", errors="replace") as f:
            log = f.read().splitlines()
        pdf = os.path.exists(os.path.join(folder, "check.pdf"))
    errors = []
    for n, entry in enumerate(log):
        if not entry.startswith("!"):
            continue
        # TeX names the input line of an error in a line "l.<number> ..." a few lines below it.
        where = next((int(m.group(1)) for later in log[n + 1 : n + 12] if (m := re.match(r"l\.(\d+) ", later))),
                     None)
        text = next((t for first, last, t in spans if where is not None and first <= where <= last), None)
        errors.append((text, entry))
    return run.returncode, pdf, errors
