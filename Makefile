# The README's commands. `make demo` and `make test` set the machine up first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build program test release-suite test-sanitize sanitize-build sanitize-suite demo clean

setup:
	bash scripts/setup

# A new tree is made for Ninja (scripts/setup installs it), which keeps every core busy across
# the targets; a tree made before keeps the generator it was made with.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja))

# Everything: the program, the unit tests and the benchmarks.
build: setup
	cmake $(call generator,$(BUILD_DIR)) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j$(JOBS)

# The program alone (the demo needs no tests or benchmarks).
program: setup
	cmake $(call generator,$(BUILD_DIR)) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) --target Talvo -j$(JOBS)

# Both trees are built at once, the sanitizer tree at a lower priority, so that it takes the cores
# the Release tree leaves idle (its links, its suite's single-threaded tail) without delaying it;
# the sanitizer suite runs once both are done. Each target's output is printed whole when it ends.
test: setup
	$(MAKE) --no-print-directory -j2 --output-sync=target release-suite sanitize-build SANITIZE_NICE="nice -n 10"
	$(MAKE) --no-print-directory sanitize-suite

release-suite: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

# The whole suite (unit and script tests) under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer: a separate build at -O1 with line tables (CMakeLists.txt) of the program
# (the start-up and script tests run it) and the unit tests, no benchmarks. Each test runs in a
# process of its own, side by side. An undefined operation is reported with its stack trace and
# ends the process, so that it fails its test (the build's tests carry the same options, and a
# script test fails on any report of a run it starts, see tests/run_script_test.sh). Leaks the system
# libraries keep until exit (Tcl, GTK, fonts) are suppressed by tests/sanitize/lsan.supp; the
# suppression statistics stay off stderr, where a script's exec of a second run would take them
# for an error.
SANITIZE_DIR ?= build-sanitize
SANITIZE_NICE ?=
test-sanitize: sanitize-build
	$(MAKE) --no-print-directory sanitize-suite

sanitize-build: setup
	cmake $(call generator,$(SANITIZE_DIR)) -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVO_SANITIZE=ON -DTALVO_BENCH=OFF
	$(SANITIZE_NICE) cmake --build $(SANITIZE_DIR) --target Talvo talvo_unit_tests -j$(JOBS)

sanitize-suite:
	ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

# The demo flow (examples/demo.tcl) writes into demo_out/. Under a virtual display (Xvfb) or an
# open one it runs with the window and paints its placement into demo_out/layout.png; the tracked
# tree is left as it was (scripts/screenshot.sh paints the README's doc/layout.png).
demo: program
	@if command -v Xvfb >/dev/null 2>&1; then \
	  TALVO_DEMO_SCREENSHOT=demo_out/layout.png scripts/xvfb_run.sh ./$(BUILD_DIR)/Talvo -qamode -f examples/demo.tcl </dev/null; \
	elif [ -n "$${DISPLAY:-}" ]; then \
	  TALVO_DEMO_SCREENSHOT=demo_out/layout.png ./$(BUILD_DIR)/Talvo -qamode -f examples/demo.tcl </dev/null; \
	else \
	  ./$(BUILD_DIR)/Talvo -no_gui -qamode -f examples/demo.tcl </dev/null; \
	  echo "No display and no Xvfb: demo_out/layout.png not made"; \
	fi

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
