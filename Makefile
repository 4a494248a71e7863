# make demo | make test | make bench: each sets up what is missing, builds, then runs.
VENV   := .venv
PY     := $(VENV)/bin/python
BUILD  := build
SAN    := build-sanitize
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
export PATH := $(CURDIR)/$(VENV)/bin:$(PATH)

.PHONY: all setup build test test-sanitize demo bench fuzz clean

all: build

setup: $(VENV)/.ready

$(VENV)/.ready: scripts/setup.sh
	bash scripts/setup.sh
	touch $@

# WERROR=ON (CI's build) turns compiler warnings into errors; once given, the build folder keeps it.
CONFIGURE = cmake -S . -B $(1) -G Ninja -DPython_EXECUTABLE=$(CURDIR)/$(PY) $(if $(WERROR),-DQUENLITH_WERROR=$(WERROR))

build: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then $(call CONFIGURE,$(BUILD)) -DCMAKE_BUILD_TYPE=Release; fi
	cmake --build $(BUILD) -j $(JOBS)

# The suites run against the test module (with the test-only hooks), which the build puts into a
# package folder of its own: the module in python/quenlith/ that users import stays the plain one.
test: build
	$(call CONFIGURE,$(BUILD)) -DQUENLITH_CPP_TESTS=ON -DQUENLITH_TEST_HOOKS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cp python/quenlith/*.py $(BUILD)/test-package/quenlith/
	$(BUILD)/quenlith_cpp_tests
	cd tests && QUENLITH_PACKAGE_DIR=$(CURDIR)/$(BUILD)/test-package ../$(PY) -m pytest -q -p no:cacheprovider $(PYTEST_ARGS)

# The model, the binding layer and the C++ checks built with AddressSanitizer and
# UndefinedBehaviorSanitizer, the suites run under them (the runtimes preloaded into Python; child
# processes inherit the environment). Slow: not part of `make test`.
SAN_PRELOAD = $(shell $(CXX) -print-file-name=libasan.so) $(shell $(CXX) -print-file-name=libubsan.so)
SAN_ENV = ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: setup
	$(call CONFIGURE,$(SAN)) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLITH_SANITIZE=ON -DQUENLITH_CPP_TESTS=ON \
	  -DQUENLITH_TEST_HOOKS=ON -DQUENLITH_MODULE_DIR=$(CURDIR)/$(SAN)/package/quenlith >/dev/null
	cmake --build $(SAN) -j $(JOBS)
	cp python/quenlith/*.py $(SAN)/test-package/quenlith/
	$(SAN_ENV) $(SAN)/quenlith_cpp_tests
	cd tests && $(SAN_ENV) QUENLITH_PACKAGE_DIR=$(CURDIR)/$(SAN)/test-package LD_PRELOAD="$(SAN_PRELOAD)" \
	  ../$(PY) -m pytest -q -p no:cacheprovider $(PYTEST_ARGS)

# The demo shows the example's output only: set-up and build output go to a log, shown on failure.
demo:
	@mkdir -p $(BUILD)
	@if ! $(MAKE) --no-print-directory build > $(BUILD)/build.log 2>&1; then \
	  tail -n 30 $(BUILD)/build.log; echo "build failed: see $(BUILD)/build.log"; exit 1; fi
	@PYTHONPATH=python $(PY) examples/demo.py

# PyQUBO, Pyomo and SymEngine are peers that only the benches time (never needed by the tests); a bench
# skips a peer that could not be installed.
bench: build
	$(PY) -c "import pyqubo, pyomo" 2>/dev/null || $(PY) -m pip install -q pyqubo pyomo || true
	$(PY) -c "import symengine" 2>/dev/null || $(PY) -m pip install -q symengine || true
	cmake -S . -B $(BUILD) -DQUENLITH_CPP_BENCH=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	PYTHONPATH=python $(PY) bench/run.py

# Fuzzers run until stopped (Ctrl-C), or as FUZZ_ARGS say (e.g. FUZZ_ARGS="--runs 100000 --seed 3").
fuzz: build
	PYTHONPATH=python $(PY) fuzz/fuzz_expressions.py $(FUZZ_ARGS)
	PYTHONPATH=python $(PY) fuzz/fuzz_protobuf.py $(FUZZ_ARGS)
	PYTHONPATH=python $(PY) fuzz/fuzz_mps.py $(FUZZ_ARGS)

clean:
	rm -rf $(BUILD) $(SAN) python/quenlith/_quenlith*.so
