import os
import sys

# Tests run against the package as built in place by `make build`.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
