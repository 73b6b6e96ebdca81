# The two commands: `make run` starts Quillby, `make test` runs every test.
# Both install what is missing first (Debian packages only) and build as needed.

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local
QUILLBY := build/dev/quillby/quillby

.PHONY: all deps build run test sanitize bench charts fuzz tour install package clean

all: build

deps:
	@tools/install-deps.sh

build: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

run: build
	@if [ ! -x $(QUILLBY) ]; then \
	  echo "Quillby is not built yet: the program does not exist in this version."; \
	elif [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): taking screenshots on a virtual display instead."; \
	  tools/tour.sh build/dev build/tour; \
	else \
	  $(QUILLBY); \
	fi

test: build
	@ctest --preset dev -j $(JOBS)

sanitize: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@tools/run-benchmarks.sh build/release
	@tools/draw-charts.sh build/release/bench-results docs

# Runs only the benchmarks the charts show and redraws docs/broadcast.svg and docs/screens.svg.
charts: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target bench_hub bench_screens
	@mkdir -p build/release/bench-results
	@build/release/bench/hub/bench_hub --benchmark_counters_tabular=true \
	  --benchmark_filter='BM_(Published)?SyncEvent|BM_PlainLoop|BM_QtSignal|BM_Signals2' \
	  --benchmark_out=build/release/bench-results/bench_hub.json --benchmark_out_format=json
	@build/release/bench/screens/bench_screens --benchmark_counters_tabular=true \
	  --benchmark_filter='BM_CloseAll|BM_ArrowPress|BM_OpenOneMoreDetail' \
	  --benchmark_out=build/release/bench-results/bench_screens.json --benchmark_out_format=json
	@tools/draw-charts.sh build/release/bench-results docs

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@tools/run-fuzzers.sh build/fuzz

tour: build
	@tools/tour.sh build/dev build/tour

# install: the library, its development files and Quillby under PREFIX, built without
# tests or benchmarks; a system prefix gets its linker cache refreshed.
install:
	@tools/install-deps.sh --build-only
	@cmake --preset install -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build --preset install -j $(JOBS)
	@cmake --install build/install
	@case "$(PREFIX)" in /usr|/usr/|/usr/local|/usr/local/) \
	  if [ "$$(id -u)" -eq 0 ]; then ldconfig; fi;; esac

# package: Debian packages libcorvalen1, libcorvalen-dev and quillby under build/package.
package:
	@tools/install-deps.sh --build-only
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS)
	@cd build/package && cpack -G DEB

clean:
	rm -rf build
