import csv
import os

import pytest

from dataset_support import CLASSES


@pytest.fixture
def miplib(isolated_data_dir):
    (isolated_data_dir / "miplib").mkdir(parents=True)
    return CLASSES["miplib"](verbose=False)


@pytest.fixture
def qplib(isolated_data_dir):
    (isolated_data_dir / "qplib").mkdir(parents=True)
    return CLASSES["qplib"](verbose=False)


MIPLIB_KEYS = ["variable", "constraint", "binary", "integer", "continuous", "non_zero"]
QPLIB_KEYS = ["variables", "constraints", "binary", "integer", "continuous", "non_zero"]


@pytest.mark.parametrize("which, name, values", [
    ("miplib", "tr12-30", [1080, 750, 360, 0, 720, 2508]),
    ("miplib", "pg", [2700, 125, 100, 0, 2600, 5200]),
    ("miplib", "unitcal_7", [25755, 48939, 2856, 0, 22899, 127595]),
    ("miplib", "gen-ip054", [30, 27, 0, 30, 0, 532]),
    ("miplib", "square47", [95030, 61591, 94987, 43, 0, 27329856]),
    ("qplib", "QPLIB_0018", [50, 1, 0, 0, 50, 100]),
    ("qplib", "QPLIB_1976", [152, 152, 152, 0, 0, 694]),
    ("qplib", "QPLIB_2205", [2884, 2874, 958, 0, 1926, 13013]),
    ("qplib", "QPLIB_3506", [496, 0, 496, 0, 0, 496]),
    ("qplib", "QPLIB_2894", [17, 209, 0, 0, 17, 1264]),
    ("qplib", "QPLIB_9008", [1009306, 989604, 0, 0, 1009306, 9653690]),
])
def test_reference_rows(request, which, name, values):
    table = request.getfixturevalue(which).instance_statistics
    keys = MIPLIB_KEYS if which == "miplib" else QPLIB_KEYS
    row = table[name]
    assert list(row) == keys  # the field order is fixed
    assert list(row.values()) == values
    assert all(type(v) is int for v in row.values())


@pytest.mark.parametrize("which, count, keys, no_constraints", [
    ("miplib", 240, MIPLIB_KEYS, 0),
    ("qplib", 453, QPLIB_KEYS, 26),
])
def test_table_shape(request, which, count, keys, no_constraints):
    table = request.getfixturevalue(which).instance_statistics
    assert len(table) == count
    assert all(list(row) == keys for row in table.values())
    assert all(row[keys[0]] == row["binary"] + row["integer"] + row["continuous"] for row in table.values())
    assert sum(1 for row in table.values() if row[keys[1]] == 0) == no_constraints
    assert max(v for row in table.values() for v in row.values()) <= 27329856


def test_qplib_names(qplib):
    names = set(qplib.instance_statistics)
    assert all(n.startswith("QPLIB_") for n in names)
    assert {f"QPLIB_{i}" for i in range(10001, 10075)} <= names
    assert "QPLIB_0018" in names and "QPLIB_18" not in names


def test_every_access_returns_new_copies(miplib):
    first = miplib.instance_statistics
    first["pg"]["variable"] = -1
    del first["tr12-30"]
    first["extra"] = {}
    second = miplib.instance_statistics
    assert second["pg"]["variable"] == 2700 and "tr12-30" in second and "extra" not in second
    assert second is not miplib.instance_statistics


def test_keys_do_not_follow_the_folder(isolated_data_dir, miplib):
    (isolated_data_dir / "miplib" / "mine.mps.gz").write_bytes(b"")
    assert miplib.available_names == ["mine"]
    assert "mine" not in miplib.instance_statistics and "pg" in miplib.instance_statistics


STATISTICS = [os.path.join(os.path.dirname(__file__), "..", "..", "..", "shared", "data", "statistics"),
              "/work/shared/data/statistics"]


@pytest.mark.parametrize("which, file_name", [
    ("miplib", "miplib2017-benchmark-sizes.csv"),
    ("qplib", "qplib-sizes.csv"),
])
def test_tables_equal_the_published_sizes(request, which, file_name):
    folder = next((d for d in STATISTICS if os.path.isdir(d)), None)
    if folder is None:
        pytest.skip("the published size lists are not present")
    with open(os.path.join(folder, file_name), newline="") as f:
        published = {row.pop("name"): [int(v) for v in row.values()] for row in csv.DictReader(f)}
    table = request.getfixturevalue(which).instance_statistics
    assert {name: list(row.values()) for name, row in table.items()} == published
