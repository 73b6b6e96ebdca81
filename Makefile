# The two commands: `make run` starts Quillby, `make test` runs every test.
# Both install what is missing first (Debian packages only) and build as needed.

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local
QUILLBY := build/dev/quillby/quillby

# No "Entering/Leaving directory" lines, from this make or from CMake's sub-makes.
MAKEFLAGS += --no-print-directory
QUIET   := -- --no-print-directory

.DEFAULT_GOAL := help
.PHONY: all help deps build run test sanitize bench fuzz tour install clean

help:
	@echo "make run        build Quillby and start it (no display: the screenshot tour instead)"
	@echo "make test       build everything and run every test (build/dev)"
	@echo "make sanitize   every test built with AddressSanitizer and UBSan (build/asan)"
	@echo "make bench      Release build, then every benchmark in bench/ (build/release)"
	@echo "make fuzz       libFuzzer targets of the XML loader, a short run each (build/fuzz)"
	@echo "make tour       screenshots of a typical conversation under build/tour/"
	@echo "make install    install the library under PREFIX (now $(PREFIX))"
	@echo "make clean      remove build/"
	@echo "Each installs the Debian packages it needs first; JOBS=n sets the build's parallelism."

all: build

deps:
	@tools/install-deps.sh

# Configured once; CMake re-runs itself when a CMakeLists.txt changes, and a change of
# the presets configures again.
build/dev/CMakeCache.txt: CMakePresets.json
	@cmake --preset dev >/dev/null

build: deps build/dev/CMakeCache.txt
	@cmake --build --preset dev -j $(JOBS) $(QUIET)

run: deps build/dev/CMakeCache.txt
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  cmake --build --preset dev -j $(JOBS) --target quillby quillby_tour $(QUIET) && \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): taking screenshots on a virtual display instead." && \
	  tools/tour.sh build/dev build/tour; \
	else \
	  cmake --build --preset dev -j $(JOBS) --target quillby $(QUIET) && $(QUILLBY); \
	fi

test: build
	@ctest --preset dev -j $(JOBS)

build/asan/CMakeCache.txt: CMakePresets.json
	@cmake --preset asan >/dev/null

sanitize: deps build/asan/CMakeCache.txt
	@cmake --build --preset asan -j $(JOBS) $(QUIET)
	@ctest --preset asan -j $(JOBS)

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) $(QUIET)
	@tools/run-benchmarks.sh build/release

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) $(QUIET)
	@tools/run-fuzzers.sh build/fuzz

tour: build
	@tools/tour.sh build/dev build/tour

install: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
