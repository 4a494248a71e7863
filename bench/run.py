"""Runs every benchmark script in this folder (bench_*.py), each in its own interpreter."""

import os
import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
env = dict(os.environ)
env["PYTHONPATH"] = str(here.parent / "python") + os.pathsep + env.get("PYTHONPATH", "")
failed = []
for script in sorted(here.glob("bench_*.py")):
    print(f"== {script.name}", flush=True)
    if subprocess.run([sys.executable, str(script)], env=env).returncode != 0:
        failed.append(script.name)
if failed:
    sys.exit("failed: " + ", ".join(failed))
