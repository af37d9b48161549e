# Top-level commands. `make play` and `make test` do all set-up on a fresh machine.
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_COMMON = -G Ninja -DVELTRANE_WERROR=$(WERROR)
# The clang builds (fuzzing, thread checks) print their warnings; the g++ builds hold them as errors.
CLANG = -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELTRANE_WERROR=OFF

.PHONY: deps build play test test-normal test-asan test-tsan fuzz bench clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

# Builds only what playing needs (the player, the demo content and the tool that
# makes it) and plays the demo.
play: deps
	cmake -S . -B build $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target veltrane demo_content
	bash scripts/play.sh build

test: test-normal test-asan

# The normal build's tests run in JOBS shards side by side, each shard one
# process running its share of the tests twice, in two shuffled orders (the
# seed is printed; VT_TEST_SEED=N repeats them): a test that leaves state
# behind for the next fails here, see scripts/run-test-shards.sh.
test-normal: deps
	cmake -S . -B build $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)
	bash scripts/run-test-shards.sh build $(JOBS)

test-asan: deps
	cmake -S . -B build-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DVELTRANE_SANITIZE=ON -DVELTRANE_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# ThreadSanitizer (clang) over the tests that run threads: the suites listed in
# tests/tsan_suites.txt (whole runs with the window and game threads, the demo
# game's runs, the screens and scripts run as the game thread, the sound worker,
# the glyph cache thread, the timers, the particle ticks against the frame
# render, the movie player, the closing slideshow and the window core's queue
# and timers). A listed suite that names no test, or none of whose tests ran,
# fails the run (scripts/run-tsan.sh).
test-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_COMMON) $(CLANG) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_TSAN=ON -DVELTRANE_BENCH=OFF
	cmake --build build-tsan --target veltrane_tests -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
		bash scripts/run-tsan.sh build-tsan $(JOBS)

# libFuzzer targets (clang): each runs FUZZ_SECONDS on its seeds; see scripts/run-fuzz.sh.
FUZZ_SECONDS ?= 30
fuzz: deps
	cmake -S . -B build-fuzz $(CMAKE_COMMON) $(CLANG) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_FUZZ=ON -DVELTRANE_BENCH=OFF
	ASAN_OPTIONS=detect_leaks=0 cmake --build build-fuzz --target fuzz_all -j $(JOBS)
	bash scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	./build/veltrane_bench

clean:
	rm -rf build build-asan build-fuzz build-tsan
