# Two entry points: `make run` builds and runs the demo (in a window when there is a
# display, else headless), `make test` builds and runs every test. Both install what is
# missing first.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
DEMO_ARGS ?= --seconds 10 --profile $(CURDIR)/build/demo-profile

.PHONY: run test deps configure build bench asan-test fuzz clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: display found, opening the game in a window (close it to stop)"; \
	  ./$(BUILD_DIR)/apps/tharnvale/tharnvale --window --profile $(CURDIR)/build/demo-profile; \
	else \
	  echo "make run: no display, running the headless demo"; \
	  ./$(BUILD_DIR)/apps/tharnvale/tharnvale $(DEMO_ARGS); \
	fi

test: build
	@POSTGRES=1 bash scripts/install-deps.sh
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/tharnvale_bench

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

# Each fuzz target under libFuzzer for FUZZ_SECONDS, from its seeds in tests/fuzz/corpus/;
# what it finds new is kept in build/fuzz/corpus/. (The seeds also run in every test build.)
FUZZ_SECONDS ?= 10
FUZZ_TARGETS := $(notdir $(wildcard tests/fuzz/corpus/*))
fuzz:
	@FUZZ=1 bash scripts/install-deps.sh
	@cmake --preset fuzz >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$t && \
	  ./build/fuzz/tests/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    build/fuzz/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

clean:
	rm -rf build
