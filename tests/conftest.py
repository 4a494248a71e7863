import sys

from build_under_test import PACKAGE_DIR

# Tests run against the package folder of the build under test (see build_under_test).
sys.path.insert(0, PACKAGE_DIR)
