"""The guide's examples (docs/guide.md) run and print exactly the output shown under them.

Each section runs in a namespace of its own, from the repository root, its Python blocks in order; a
Python block is followed by a text block with its output, or prints nothing.
"""
import contextlib
import io
import pathlib
import re
import tempfile

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
GUIDE = ROOT / "docs" / "guide.md"
FENCE = re.compile(r"^```(\w*)\n(.*?)^```$", re.S | re.M)


def sections():
    """(title, [(code, expected output)]) for every section of the guide with examples."""
    found = []
    for part in re.split(r"^## ", GUIDE.read_text(), flags=re.M)[1:]:
        blocks = [(m.group(1), m.group(2)) for m in FENCE.finditer(part)]
        examples = []
        for n, (kind, text) in enumerate(blocks):
            if kind == "python":
                after = blocks[n + 1] if n + 1 < len(blocks) else None
                examples.append((text, after[1] if after and after[0] == "text" else ""))
        if examples:
            found.append((part.splitlines()[0], examples))
    return found


SECTIONS = sections()


def run_section(examples):
    """The printed output of each example, the section's examples run in order in one namespace."""
    namespace = {"__name__": "__guide__"}
    outputs = []
    for code, _ in examples:
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            exec(compile(code, str(GUIDE), "exec"), namespace)
        outputs.append(out.getvalue())
    return outputs


def test_every_section_has_examples():
    titles = [title for title, _ in SECTIONS]
    assert titles == ["1. Instance data", "2. From a solver's answer to a sample set",
                      "3. Reading MPS and QPLIB files", "4. Storing a model", "5. Notebooks"]


@pytest.mark.parametrize("title, examples", SECTIONS, ids=[title for title, _ in SECTIONS])
def test_examples_print_what_the_guide_shows(title, examples, tmp_path, monkeypatch):
    monkeypatch.chdir(ROOT)
    # The examples may set XDG_DATA_HOME and make temporary folders: both stay within this test.
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path))
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    outputs = run_section(examples)
    for (code, expected), output in zip(examples, outputs):
        assert output == expected, code
