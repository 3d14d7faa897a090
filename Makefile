# Two entry points: `make run` builds and runs the headless demo, `make test` builds and
# runs every test. Both install what is missing first.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
DEMO_ARGS ?= --seconds 10 --profile $(CURDIR)/build/demo-profile

.PHONY: run test deps configure build bench asan-test clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/apps/tharnvale/tharnvale $(DEMO_ARGS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/tharnvale_bench

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

clean:
	rm -rf build
