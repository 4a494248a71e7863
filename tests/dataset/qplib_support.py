"""Small QPLIB files, each written by hand section by section, and a helper to load them."""
import pathlib

import quenlith as ql

# Problem type QMQ: quadratic objective, mixed variables (with a type section), quadratic
# constraints. Variables 1 and 4 are continuous, 2 binary, 3 integer, so the kind groups are
# binary [1], integer [2], continuous [0, 3] (0-based).
MIXED = """\
# a comment line before the name
demo_mix            name
QMQ                 problem type
minimize            sense
4                   variables
3                   constraints
3                   objective quadratic terms
1 1 4.0
3 1 2.0
2 4 -1.5
1.5                 objective linear default
1                   listed linear coefficients
4 -2.0
0.5                 objective constant
2                   constraint quadratic terms
1 3 3 2.0
2 1 2 1.0
3                   constraint linear terms
1 1 1.0
2 4 3.0
3 2 -1.0
1e20                infinity
-1e20               constraint lower bound default
1
2 0.0
5                   constraint upper bound default
1
3 1e20
0                   variable lower bound default
0
10                  variable upper bound default
1
2 1
0                   default variable type: continuous
2
2 2
3 1
0.0                 starting x default
1
2 0.5
0                   starting y default
1
1 3.0
0                   starting z default
0
2                   variable names
1 x_1
4 x_4 extra
0                   constraint names
"""

# LBN: linear objective, binary variables (no bound or type sections), no constraints.
BINARY = """\
bin3
LBN
maximize
3
2.0        objective linear default
1
2 -1.0
0          constant
1e30       infinity
0          starting x
0
0          starting z
0
0          variable names
0          constraint names
"""

# DIL: diagonal objective, integer variables (bounds decide which ones are binary), linear constraints
# whose bounds are all infinite. Bounds: x1 (0, 1), x2 (1, 1), x3 (1, 0), x4 (0, 2), x5 (0, 0).
INTEGER = """\
intlin
DIL
minimize
5          variables
2          constraints
2          objective quadratic terms
1 1 3.0
5 2 1.0
0          objective linear default
0
0          constant
2          constraint linear terms
1 1 1.0
2 5 2.0
1e20       infinity
-1e20      constraint lower default
0
1e20       constraint upper default
0
0          variable lower default
2
2 1
3 1
1          variable upper default
3
3 0
4 2
5 0
0          starting x
0
0          starting y
0
0          starting z
0
0          variable names
1          constraint names
2 second
"""

# CGB: convex objective, general variables with a type section (never promoted to binary),
# constraint code B (no constraint sections). x1 is integer with bounds (0, 1), x2 integer, x3
# continuous.
GENERAL = """\
cgb
CGB
minimize
3
1          objective quadratic terms
1 2 4.0
0          objective linear default
0
-1.5       constant
1e30       infinity
-5         variable lower default
1
1 0
5          variable upper default
1
1 1
1          default type: integer
1
3 0
0          starting x
0
0          starting z
0
0          variable names
0          constraint names
"""

# A problem type in lower case with a fourth letter, Windows line endings, a tab separator, blank
# and comment lines between entries. Continuous variables, quadratic constraints.
QUADRATIC_CRLF = (
    "qcq\r\n"
    "qcqX\r\n"
    "MINIMIZE\r\n"
    "2\r\n"
    "1\r\n"
    "1\r\n"
    "\r\n"
    "   % a comment between the count and its entry\r\n"
    "1\t2\t1.0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "1\r\n"
    "1 1 1 2.0\r\n"
    "1\r\n"
    "  ! another comment\r\n"
    "1 2 1.0\r\n"
    "1e20\r\n"
    "0\r\n"
    "0\r\n"
    "1e20\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "1e20\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0"  # the last line has no line feed
)

# The smallest file of each layout: LCN, two continuous variables. Line numbers:
# 1 name, 2 type, 3 sense, 4 n, 5 linear default, 6 count, 7 constant, 8 infinity,
# 9-10 lower bounds, 11-12 upper bounds, 13-14 starting x, 15-16 starting z, 17-18 names.
MINIMAL_LINES = [
    "minimal", "LCN", "minimize", "2", "0", "0", "0", "1e30",
    "0", "0", "1", "0", "0", "0", "0", "0", "0", "0",
]


def minimal(replace=None, insert=None):
    """The minimal file with lines replaced ({line number: text}) and lines inserted before a line,
    both by the line numbers of the minimal file."""
    lines = list(MINIMAL_LINES)
    for number, text in (replace or {}).items():
        lines[number - 1] = text
    for number, text in sorted((insert or {}).items(), reverse=True):
        lines[number - 1:number - 1] = text if isinstance(text, list) else [text]
    return "\n".join(lines) + "\n"


def write(tmp_path, text, name="instance.qplib"):
    path = pathlib.Path(tmp_path) / name
    path.write_bytes(text.encode() if isinstance(text, str) else text)
    return str(path)


def load(tmp_path, text, **kwargs):
    return ql.load_qplib(write(tmp_path, text), **kwargs)

# QMN: kinds {0: continuous, 1: binary, 2: integer, 3: binary} (0-based), so the binary group is
# [1, 3], the integer group [2] and the continuous group [0]. Objective terms (0-based) (3, 3), (3, 1),
# (2, 1) and (0, 2), listed out of order; the linear default 1.5 with only variable 3 listed.
KINDS = """\
kinds
QMN
minimize
4
4          objective quadratic terms
4 4 4.0
4 2 4.0
3 2 1.0
1 3 1.0
1.5        objective linear default
1
4 -2.0
0          constant
1e30
0          variable lower default
0
1          variable upper default
0
0          default type: continuous
3
2 2
3 1
4 2
0          starting x
0
0          starting z
0
0          variable names
0          constraint names
"""
