"""The include lines of the compiled sources run one way: the model's folders stand in floors that only
look down (core, expression, print, analysis, problem, the codecs, sample sets and experimental), the
dataset layer may use the model, and neither ever reaches the binding layer or the interpreter."""
import pathlib
import re

import pytest

SRC = pathlib.Path(__file__).resolve().parents[2] / "module" / "src"

# Each model folder's floor; a folder may include its own floor's files and those of lower floors.
FLOORS = {
    "core": 0,
    "expression": 1,
    "print": 2,
    "analysis": 3,
    "problem": 4,
    "protobuf": 5,
    "json": 5,
    "sample_set": 6,
    "experimental": 7,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def includes(path):
    return [(kind, name) for kind, name in INCLUDE.findall(path.read_text())]


def model_folder(relative):
    """The floor folder of a path under model/ ('model/print/printer.hpp' -> 'print'), else None."""
    parts = relative.split("/")
    return parts[1] if parts[0] == "model" and len(parts) > 2 else None


def model_violation(folder, kind, name):
    """Why a source in model/<folder> may not include `name`, or None when it may."""
    if kind == "<":
        return "Python.h or NumPy" if name.startswith(("Python", "numpy/")) else None
    if ".." in name.split("/"):
        return "a relative include"
    target = model_folder(name)
    if target is None:
        return "something outside the model's floors"
    if target not in FLOORS:
        return f"the unknown folder model/{target}"
    if target != folder and FLOORS[target] >= FLOORS[folder]:
        return f"model/{target}, which is not below model/{folder}"
    return None


def dataset_violation(kind, name):
    if kind == "<":
        return "Python.h or NumPy" if name.startswith(("Python", "numpy/")) else None
    if ".." in name.split("/"):
        return "a relative include"
    if not name.startswith(("model/", "dataset/")):
        return "something outside the model and the dataset layer"
    return None


def sources(folder):
    return sorted(p for p in (SRC / folder).rglob("*") if p.suffix in (".hpp", ".cpp"))


def test_every_model_source_stands_in_a_floor():
    for path in sources("model"):
        folder = model_folder(path.relative_to(SRC).as_posix())
        assert folder in FLOORS, path


def test_the_model_includes_only_its_own_floor_and_those_below():
    found = []
    for path in sources("model"):
        folder = model_folder(path.relative_to(SRC).as_posix())
        for kind, name in includes(path):
            why = model_violation(folder, kind, name)
            if why:
                found.append(f"{path.relative_to(SRC)} includes {name}: {why}")
    assert found == []


def test_the_dataset_layer_includes_only_the_model_and_itself():
    found = []
    for path in sources("dataset"):
        for kind, name in includes(path):
            why = dataset_violation(kind, name)
            if why:
                found.append(f"{path.relative_to(SRC)} includes {name}: {why}")
    assert found == []


@pytest.mark.parametrize(
    "folder, name",
    [
        ("expression", "model/print/printer.hpp"),  # a floor up
        ("analysis", "model/problem/problem.hpp"),
        ("json", "model/protobuf/schema.hpp"),  # a sibling on the same floor
        ("core", "model/expression/expression.hpp"),
        ("print", "python/runtime/ref.hpp"),
        ("problem", "dataset/mps/reader.hpp"),
        ("core", "../expression/expression.hpp"),
        ("expression", "model/random_id.hpp"),  # no floor
    ],
)
def test_an_include_against_the_floors_is_refused(folder, name):
    assert model_violation(folder, '"', name) is not None


@pytest.mark.parametrize(
    "folder, name",
    [("expression", "model/core/result.hpp"), ("problem", "model/analysis/walk.hpp"),
     ("experimental", "model/sample_set/sample_set.hpp"), ("print", "model/print/layout.hpp")],
)
def test_an_include_downwards_is_accepted(folder, name):
    assert model_violation(folder, '"', name) is None


def test_the_model_never_includes_the_interpreter():
    assert model_violation("core", "<", "Python.h") is not None
    assert model_violation("core", "<", "numpy/arrayobject.h") is not None
    assert model_violation("core", "<", "string") is None
