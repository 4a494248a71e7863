"""Compiles the LaTeX that notebooks show with a real TeX engine (pdflatex), to catch texts that only
look right as strings: a problem with every row kind (objective; constraints with and without a
forall list, one with a condition; penalty terms; every variable kind with finite and infinite
bounds, and descriptions, one over several lines), a constraint and a penalty term on their own, and
expressions of every operator. Not part of `make test`: it needs TeX Live (Debian package
texlive-latex-base, installed here with apt-get when missing and run as root).

Run from the repository root after `make build`:  .venv/bin/python scripts/check_latex.py
Exit status 0 when the document compiles without an error, 1 otherwise (the TeX errors are shown).
"""
import math
import os
import shutil
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, os.path.join(ROOT, "python"))
sys.path.insert(0, os.path.join(ROOT, "tests"))
import quenlith as ql  # noqa: E402
from latex_support import compile_latex  # noqa: E402


def ensure_pdflatex():
    if shutil.which("pdflatex"):
        return True
    if os.geteuid() == 0 and shutil.which("apt-get"):
        env = {**os.environ, "DEBIAN_FRONTEND": "noninteractive"}
        subprocess.run(["apt-get", "update", "-q"], check=False, env=env)
        subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends", "texlive-latex-base"],
                       check=False, env=env)
    return shutil.which("pdflatex") is not None


def model():
    inf = math.inf
    N = ql.Placeholder("N", description="number of items")
    c = ql.Placeholder("c", ndim=1, latex=r"\gamma")
    U = ql.Placeholder("U", ndim=1)
    i = ql.Element("i", belong_to=N)
    j = ql.Element("j", belong_to=(0, N))
    x = ql.BinaryVar("x", shape=[N, N], description="1 when i precedes j")
    n = ql.IntegerVar("n", shape=[N], lower_bound=-inf, upper_bound=10)
    m = ql.IntegerVar("m", lower_bound=0, upper_bound=inf)
    y = ql.ContinuousVar("y", shape=[N], lower_bound=-inf, upper_bound=inf, description="free amount")
    z = ql.ContinuousVar("z", lower_bound=-2.5, upper_bound=N)
    s = ql.SemiIntegerVar("s", lower_bound=1, upper_bound=inf, description="""zero, or a whole number

        from one on""")
    t = ql.SemiContinuousVar("t", shape=[N], lower_bound=0.5, upper_bound=U)

    p = ql.Problem("every_row kind: 100% #1")
    p += ql.sum(i, c[i] * y[i]) - ql.sum([i, j], x[i, j]) + m + s + ql.sum(i, t[i]) - 1.5 * z + ql.sum(i, n[i])
    p += ql.Constraint("onehot", ql.sum(j, x[i, j]) == 1, forall=i)
    p += ql.Constraint("order", x[i, j] + x[j, i] <= 1, forall=[i, (j, j != i)])
    p += ql.Constraint("free", y[i] >= -inf, forall=i)
    p += ql.Constraint("budget", m + s <= inf)
    p += ql.CustomPenaltyTerm("spread", (y[i] - z) ** 2, forall=i)
    p += ql.CustomPenaltyTerm("flat", (z - 3) * (m + s))
    return p, i, j, x, y, z, m


def expressions(i, j, x, y, z, m):
    a = ql.Placeholder("a")
    return [
        ql.NumberLit(math.inf), ql.NumberLit(-math.inf), ql.NumberLit(-0.0), ql.NumberLit(1e-7),
        a - math.inf, -math.inf * a, a ** -math.inf,
        ql.abs(a) + ql.ceil(a) + ql.floor(a) + ql.log2(a) + ql.log10(a) + ql.ln(a),
        a % 3 + a ** (a + 1) + ql.min(a, -2, math.inf),
        ql.prod(i, y[i]) + ql.sum([i, (j, j != i)], x[i, j]),
        (z <= math.inf), (m >= 1) & (z < 2) | (a != 0),
    ]


def main():
    if not ensure_pdflatex():
        print("pdflatex is missing and could not be installed (Debian: apt-get install texlive-latex-base)")
        return 2
    p, i, j, x, y, z, m = model()
    constraint = next(iter(p.constraints.values()))
    penalty = next(iter(p.custom_penalty_terms.values()))
    pieces = [p._repr_latex_(), constraint._repr_latex_(), penalty._repr_latex_()]
    for e in expressions(i, j, x, y, z, m):
        text = e._repr_latex_()
        # A number literal's LaTeX is bare (no delimiters): typeset it in math mode here.
        pieces.append(text if text.startswith("$$") else "$" + text + "$")
    status, pdf, errors = compile_latex(pieces)
    print(f"{len(pieces)} LaTeX texts, pdflatex exit status {status}, PDF written: {pdf}")
    if status != 0 or errors or not pdf:
        print("\n".join(f"{error}\n    in: {text}" for text, error in errors))
        return 1
    print("compiled without errors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
