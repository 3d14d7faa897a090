# Two entry points: `make run` builds and runs the demo (in a window when there is a
# display, else headless), `make test` builds and runs every test. Both install what is
# missing first.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)
DEMO_PROFILE := $(CURDIR)/build/demo-profile
DEMO_LOG := $(CURDIR)/build/demo.log
DEMO_ARGS ?= --quiet --profile $(DEMO_PROFILE) --log $(DEMO_LOG) --script scripts/demo.txt

.PHONY: run test deps configure build game bench asan-test tsan-test fuzz clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the game itself: the tests and benchmarks are built by `make test` and `make bench`.
game: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tharnvale

run: game
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: display found, opening the game in a window (close it to stop)"; \
	  ./$(BUILD_DIR)/apps/tharnvale/tharnvale --window --profile $(DEMO_PROFILE); \
	else \
	  echo "make run: no display, so a short headless demo instead of the window:"; \
	  rm -rf $(DEMO_PROFILE) $(DEMO_LOG); \
	  if ./$(BUILD_DIR)/apps/tharnvale/tharnvale $(DEMO_ARGS); then \
	    sed -n 's/^\[info\] demo: /  - /p' $(DEMO_LOG); \
	    echo "make run: the demo's profile (settings, characters, the full log) is in $(DEMO_PROFILE),"; \
	    echo "  its log in $(DEMO_LOG)."; \
	    echo "Try next: on a desktop, make run opens the game in a window (WASD to move, left"; \
	    echo "  click to attack, Q to lock on, Space to dodge); headless, play your own script:"; \
	    echo "  ./$(BUILD_DIR)/apps/tharnvale/tharnvale --script FILE (README: Driver scripts),"; \
	    echo "  or see the scripted runs in tests/scripts/ and run them all with make test."; \
	  else \
	    echo "make run: the demo stopped early; the end of its log:"; tail -n 5 $(DEMO_LOG); exit 1; \
	  fi; \
	fi

test: build
	@POSTGRES=1 bash scripts/install-deps.sh
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/tharnvale_bench

asan-test:
	@$(MAKE) --no-print-directory test PRESET=asan

# The threaded code under ThreadSanitizer: the database client and the store, the room client,
# the game's client of the database, the database service's store lanes on PostgreSQL, and the
# game's scripted runs that use it (quit included). Only these are built: a whole sanitized
# build would not fit in CI's time.
TSAN_TARGETS := test_engine_db test_engine_rooms test_engine_servers test_game_online test_game_base tharnvale
TSAN_TESTS := RoomClient|RoomConnection|TreeClientTest|TreeStore|ProcessorTest|DbReading|ApplicationPost|PostgresStoreTest|script_db_|scripted_shared_database|scripted_db_
tsan-test: deps
	@cmake --preset tsan >/dev/null
	@cmake --build build/tsan -j $(JOBS) --target $(TSAN_TARGETS)
	ctest --preset tsan -j $(JOBS) -R '$(TSAN_TESTS)'

# Each fuzz target under libFuzzer for FUZZ_SECONDS, from its seeds in tests/fuzz/corpus/,
# every target for its whole time even when one finds something (fork mode), then a summary
# (scripts/run-fuzz.sh); fails when any target found anything. What a target finds new for
# its corpus is kept in build/fuzz/corpus/. (The seeds also run in every test build.)
FUZZ_SECONDS ?= 10
FUZZ_TARGETS := $(notdir $(wildcard tests/fuzz/corpus/*))
fuzz:
	@FUZZ=1 bash scripts/install-deps.sh
	@cmake --preset fuzz >/dev/null
	@cmake --build build/fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@bash scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	rm -rf build
