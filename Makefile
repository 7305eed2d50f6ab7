# The README's commands. `make demo` and `make test` set the machine up first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build test test-sanitize demo clean

setup:
	bash scripts/setup

build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)
	$(MAKE) test-sanitize

# The load/clear cycles under AddressSanitizer and LeakSanitizer: a separate build of the
# core and the unit tests only (no binary, no benchmarks), running that one test.
SANITIZE_DIR ?= build-sanitize
test-sanitize: setup
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTALVO_SANITIZE=ON -DTALVO_BENCH=OFF
	cmake --build $(SANITIZE_DIR) --target talvo_unit_tests -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1 $(SANITIZE_DIR)/tests/talvo_unit_tests \
	  --gtest_filter='DesignCommands.LoadClearCyclesLeakNothing'

demo: build
	./$(BUILD_DIR)/Talvo -no_gui -f examples/demo.tcl </dev/null
	@if command -v Xvfb >/dev/null 2>&1 || [ -n "$${DISPLAY:-}" ]; then \
	  BUILD_DIR=$(BUILD_DIR) scripts/screenshot.sh doc/layout.png; \
	else echo "No display and no Xvfb: doc/layout.png not made"; fi

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
