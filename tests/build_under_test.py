"""The build the suites test, for the suites and for every Python child process a test starts.

`make test` and `make test-sanitize` name the package folder of their test module in
QUENLITH_PACKAGE_DIR; without it the test module of `build/` is used when it exists, else the
in-place package. A child must import the same build as its parent, so it gets the folder first on
its path through PYTHONPATH (which sub-interpreters read too).
"""
import os
import subprocess
import sys

_HERE = os.path.dirname(os.path.abspath(__file__))
_BUILT = os.path.join(_HERE, "..", "build", "test-package")
PACKAGE_DIR = os.path.abspath(os.environ.get("QUENLITH_PACKAGE_DIR")
                              or (_BUILT if os.path.isdir(_BUILT) else os.path.join(_HERE, "..", "python")))


def _child_env(env):
    env = dict(os.environ if env is None else env)
    env["PYTHONPATH"] = os.pathsep.join(p for p in (PACKAGE_DIR, env.get("PYTHONPATH")) if p)
    return env


def run_python(code, *args, env=None, **kwargs):
    """Runs `code` with the arguments `args` in a child interpreter that imports the build under test;
    `env` (default: this process's environment) is the child's environment apart from PYTHONPATH."""
    return subprocess.run([sys.executable, "-c", code, *args], env=_child_env(env), **kwargs)


def start_python(code, *args, env=None, **kwargs):
    """As run_python, but returns the running child (a Popen) without waiting for it."""
    return subprocess.Popen([sys.executable, "-c", code, *args], env=_child_env(env), **kwargs)
