# The README's commands. `make demo` and `make test` set the machine up first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build test demo clean

setup:
	bash scripts/setup

build: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

demo: build
	./$(BUILD_DIR)/Talvo -no_gui -f examples/demo.tcl </dev/null

clean:
	rm -rf $(BUILD_DIR)
