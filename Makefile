# SPDX-License-Identifier: MIT
# The two commands: `make run` starts Quillby, `make test` runs every test.
# Both install what is missing first (Debian packages only) and build as needed.

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local
QUILLBY := build/dev/quillby/quillby

# No "Entering/Leaving directory" lines, from this make or from CMake's sub-makes.
MAKEFLAGS += --no-print-directory
QUIET   := -- --no-print-directory

.DEFAULT_GOAL := help
.PHONY: all help deps build run test sanitize tsan bench charts fuzz tour docs install package clean

help:
	@echo "make run        build Quillby and start it (no display: the screenshot tour instead)"
	@echo "make test       build everything and run every test (build/dev)"
	@echo "make sanitize   every test built with AddressSanitizer and UBSan (build/asan)"
	@echo "make tsan       the library's tests under ThreadSanitizer (build/tsan; not part of CI)"
	@echo "make bench      Release build, then every benchmark in bench/ (build/release)"
	@echo "make fuzz       libFuzzer targets of the XML loader, a short run each (build/fuzz)"
	@echo "make tour       screenshots of a typical conversation under build/tour/"
	@echo "make docs       the API reference of the installed headers (Doxygen) in build/docs/html/"
	@echo "make charts     run the broadcast and screens benchmarks and redraw their charts in docs/"
	@echo "make install    build and install the library, its Qt widget and Quillby under PREFIX (now $(PREFIX))"
	@echo "make package    Debian packages of the library, its Qt widget and Quillby under build/package/"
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

# ThreadSanitizer: the library alone and its tests (not part of make test or CI).
build/tsan/CMakeCache.txt: CMakePresets.json
	@cmake --preset tsan >/dev/null

tsan: deps build/tsan/CMakeCache.txt
	@cmake --build --preset tsan -j $(JOBS)
	@ctest --preset tsan -j $(JOBS)

build/release/CMakeCache.txt: CMakePresets.json
	@cmake --preset release >/dev/null

bench: deps build/release/CMakeCache.txt
	@cmake --build --preset release -j $(JOBS) $(QUIET)
	@tools/run-benchmarks.sh build/release
	@tools/draw-charts.sh build/release/bench-results docs

# Runs only the benchmarks the charts show and redraws docs/broadcast.svg and docs/screens.svg.
charts: deps build/release/CMakeCache.txt
	@cmake --build --preset release -j $(JOBS) --target bench_hub bench_screens $(QUIET)
	@mkdir -p build/release/bench-results
	@build/release/bench/hub/bench_hub --benchmark_counters_tabular=true \
	  --benchmark_filter='BM_(Published)?SyncEvent|BM_PlainLoop|BM_QtSignal|BM_Signals2' \
	  --benchmark_out=build/release/bench-results/bench_hub.json --benchmark_out_format=json
	@build/release/bench/screens/bench_screens --benchmark_counters_tabular=true \
	  --benchmark_filter='BM_CloseAll|BM_ArrowPress|BM_OpenOneMoreDetail' \
	  --benchmark_out=build/release/bench-results/bench_screens.json --benchmark_out_format=json
	@tools/draw-charts.sh build/release/bench-results docs

build/fuzz/CMakeCache.txt: CMakePresets.json
	@cmake --preset fuzz >/dev/null

fuzz: deps build/fuzz/CMakeCache.txt
	@cmake --build --preset fuzz -j $(JOBS) $(QUIET)
	@tools/run-fuzzers.sh build/fuzz

tour: build
	@tools/tour.sh build/dev build/tour

# The reference covers exactly the headers an install puts under include/: a staged install
# of the libraries' development files. Any Doxygen warning (an undocumented member) fails.
docs: deps build/dev/CMakeCache.txt
	@cmake --build --preset dev -j $(JOBS) --target corvalen corvalen-widgets corvalen-qml corvalen_deb_changelog $(QUIET)
	@tools/make-docs.sh build/dev build/docs

# install: the library, its development files and Quillby under PREFIX, built without
# tests or benchmarks; a system prefix gets its linker cache refreshed.
install:
	@tools/install-deps.sh --build-only
	@cmake --preset install -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build --preset install -j $(JOBS) $(QUIET)
	@cmake --install build/install
	@case "$(PREFIX)" in /usr|/usr/|/usr/local|/usr/local/) \
	  if [ "$$(id -u)" -eq 0 ]; then ldconfig; fi;; esac

# package: Debian packages libcorvalen1, libcorvalen-dev, libcorvalen-widgets1 and quillby
# under build/package.
package:
	@tools/install-deps.sh --build-only
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS) $(QUIET)
	@cd build/package && cpack -G DEB

clean:
	rm -rf build
