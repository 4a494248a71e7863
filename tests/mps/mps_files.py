"""Where the shared real MPS files are (imported by the tests of this folder under a name of its own,
so that it never clashes with another folder's conftest)."""
import os

_HERE = os.path.dirname(os.path.abspath(__file__))


def mps_data_dir():
    """The shared folder of real MPS files, or None when it is absent."""
    for base in (os.path.join(_HERE, "..", "..", "..", "shared", "data"), "/work/shared/data"):
        path = os.path.join(base, "mps")
        if os.path.isdir(path):
            return os.path.abspath(path)
    return None
