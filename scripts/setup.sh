#!/usr/bin/env bash
# Installs what building and testing need, only where it is missing:
# Debian packages with apt-get (as root), Python packages with pip into ./.venv.
set -euo pipefail
cd "$(dirname "$0")/.."

need_apt=()
command -v g++ >/dev/null 2>&1 || need_apt+=(g++)
command -v make >/dev/null 2>&1 || need_apt+=(make)
command -v python3 >/dev/null 2>&1 || need_apt+=(python3 python3-dev python3-venv)
command -v pkg-config >/dev/null 2>&1 || need_apt+=(pkg-config)
# Libraries of the dataset layer and the protobuf wire format (headers and link files).
for pkg in zlib1g-dev libbz2-dev libzstd-dev libcurl4-openssl-dev libssl-dev libprotozero-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need_apt+=("$pkg")
done
if [ ${#need_apt[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "missing system packages: ${need_apt[*]} (run as root to install them)" >&2
    exit 1
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need_apt[@]}"
fi

# A comma-decimal locale for the test that numbers are read and written alike under any locale (the
# test is skipped where the locale cannot be made).
if [ "$(id -u)" = 0 ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
  { command -v localedef >/dev/null 2>&1 && [ -d /usr/share/i18n/locales ] ||
      { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q locales; }; } &&
    localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 || echo "de_DE.UTF-8 could not be made; its test will be skipped" >&2
fi

PYTHON=${PYTHON:-python3}
if [ ! -x .venv/bin/python ]; then
  # Reuse what the interpreter already has installed; pip adds the rest.
  "$PYTHON" -m venv --system-site-packages .venv
fi
# Runtime: numpy, orjson (3.9.15 or later: older ones overflow the C stack on deeply nested JSON
# instead of refusing it, so a too-old one that the interpreter brings is replaced in .venv). Tests:
# pytest, hypothesis, pandas, protobuf with grpcio-tools (its protoc compiles the schema the tests
# check our bytes against), highspy (an independent MPS reader), zstandard and trustme (archives and a
# local HTTPS server made by the tests).
# The probe is quiet: a missing package is what it looks for, not a failure to report.
.venv/bin/python - 2>/dev/null <<'PY' || .venv/bin/python -m pip install -q numpy "orjson>=3.9.15" pytest hypothesis pandas protobuf grpcio-tools highspy zstandard trustme cmake ninja
import importlib, shutil, sys
for mod in ("numpy", "orjson", "pytest", "hypothesis", "pandas", "google.protobuf", "grpc_tools",
            "highspy", "zstandard", "trustme"):
    importlib.import_module(mod)
if tuple(int(p) for p in importlib.import_module("orjson").__version__.split(".")[:3]) < (3, 9, 15):
    sys.exit(1)
for tool in ("cmake", "ninja"):
    if shutil.which(tool) is None:
        sys.exit(1)
PY
