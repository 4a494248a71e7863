import os
import sys

# Tests run against the package as built in place by `make build`, or against the package folder that
# QUENLITH_PACKAGE_DIR names (the sanitizer build).
sys.path.insert(0, os.environ.get("QUENLITH_PACKAGE_DIR")
                or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
