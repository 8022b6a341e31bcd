# unitpack: make demo | make test | make bench | make fuzz
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: deps configure build test demo bench golden codes format format-check tidy clean fuzz install dist

deps:
	@./scripts/deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Installs the executable (stripped), its data files, the editors' files and the
# docs under PREFIX: bin/unitpack, share/unitpack/, share/doc/unitpack/.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The release archive build-dist/unitpack-VERSION-linux-x86_64.tar.gz (a stripped
# program needing only the C and C++ runtimes, its data files, the editors'
# files with the VS Code extension package, the README), tried on a root folder
# that has nothing else (scripts/dist.sh; needs root).
DIST_BUILD ?= build-dist
dist:
	@./scripts/deps.sh --dist
	@./scripts/dist.sh $(DIST_BUILD) $(JOBS)

demo: build
	@./scripts/demo.sh $(BUILD)

bench: build
	@./scripts/bench.sh $(BUILD)

# The fuzz targets (clang++ and libFuzzer, in their own build folder), each
# run for FUZZ_SECONDS, at most JOBS at once.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 10
fuzz:
	@./scripts/deps.sh --fuzz
	@./scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

# Refreshes the golden output of `unitpack dump` (tests/golden/dump.json) on purpose,
# after a change to what the package registers.
golden: build
	@prefs=$$(mktemp -d) && ./$(BUILD)/unitpack --prefs "$$prefs/prefs.json" dump > tests/golden/dump.json; \
	  status=$$?; rm -rf "$$prefs"; exit $$status

# Writes the README's table of check codes and the per-code sections of
# docs/checks.md from the registry (src/model/codes/codes.toml); a test fails
# while they differ.
codes:
	@python3 src/model/codes/gen.py --readme README.md --docs docs/checks.md src/model/codes/codes.toml

# The house style (.clang-format) and the fault checks (.clang-tidy), on the
# project's own sources. `make test` also runs the format check when
# clang-format-14 is installed.
format:
	@./scripts/deps.sh --tools
	@./scripts/format.sh

format-check:
	@./scripts/deps.sh --tools
	@./scripts/format.sh --check

tidy: build
	@./scripts/deps.sh --tools
	@JOBS=$(JOBS) ./scripts/tidy.sh $(BUILD)

clean:
	rm -rf $(BUILD)
