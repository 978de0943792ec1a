# Dravonelle: the two set-up commands are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
TIDY_BUILD ?= build-tidy
RUN_CLANG_TIDY ?= run-clang-tidy-14
# Every file of the build but the layering probes, made to fail to compile
# (with their controls); a regular expression on the path.
TIDY_FILES ?= '^(?!.*/tests/layering/probes/)'
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DDRAVO_WERROR=ON
endif

.PHONY: all deps run test test-plain test-asan bench fuzz fuzz-smoke fuzz-long tidy install clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target dravonelle

deps:
	@scripts/install-deps

# Builds and starts the program in data/, beside the shipped star list.
run: deps all
	cd data && ../$(BUILD)/dravonelle

# Builds and runs every test, then again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short bounded fuzzing run.
test: deps test-plain test-asan fuzz-smoke

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDRAVO_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The bench measures the build that `make all` makes (the same build type,
# so the same optimisation flags).
bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVO_BENCH=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target dravo_bench
	$(BENCH_BUILD)/bench/dravo_bench

FUZZ_SECONDS ?= 60
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVO_FUZZ=ON -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run-all $(FUZZ_BUILD)

# A long campaign, not part of `make test`: at least FUZZ_LONG_RUNS
# executions per target (default ten million) on FUZZ_LONG_JOBS cores.
FUZZ_LONG_RUNS ?= 10000000
FUZZ_LONG_JOBS ?= 4
fuzz-long: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVO_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_LONG_RUNS=$(FUZZ_LONG_RUNS) FUZZ_LONG_JOBS=$(FUZZ_LONG_JOBS) fuzz/run-long $(FUZZ_BUILD)

fuzz-smoke:
	@if [ -x fuzz/run-all ]; then $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=8; fi

# clang-tidy with the checks of .clang-tidy over every file of the build,
# tests, fuzzers and the bench included; any finding fails. Not part of
# `make test`. Only configures (the compile commands are all it needs).
tidy: deps
	@command -v $(RUN_CLANG_TIDY) >/dev/null || \
	  { echo "make tidy: $(RUN_CLANG_TIDY) not found (Debian: apt-get install clang-tidy)" >&2; exit 1; }
	CXX=clang++ cmake -S . -B $(TIDY_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVO_FUZZ=ON -DDRAVO_BENCH=ON
	@echo "$(RUN_CLANG_TIDY) over $(TIDY_BUILD)/compile_commands.json"
	@$(RUN_CLANG_TIDY) -p $(TIDY_BUILD) -j $(JOBS) -quiet $(TIDY_FILES) >$(TIDY_BUILD)/tidy.log 2>&1; status=$$?; \
	  grep -v -e '^clang-tidy' -e 'warnings generated\.' $(TIDY_BUILD)/tidy.log; \
	  if [ $$status -eq 0 ]; then echo "tidy: no findings"; fi; exit $$status

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(TIDY_BUILD)
