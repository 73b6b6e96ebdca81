# SPDX-License-Identifier: MIT
# The two commands: `make run` starts Quillby, `make test` runs every test.
# Each target first installs the Debian packages it needs, and only those
# (tools/install-deps.sh COMMAND), then builds as needed. Output is short: what was built,
# warnings and errors, failing tests and the tally; the whole output goes to a log under
# build/. V=1 shows everything.

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local
# PREFIX=~/prefix works even where the shell left the tilde alone.
override PREFIX := $(patsubst ~%,$(HOME)%,$(PREFIX))
QUILLBY := build/dev/quillby/quillby
V       ?= 0
export V

# A benchmark piped through its filter still fails the target when it fails.
SHELL   := /bin/bash
.SHELLFLAGS := -o pipefail -c

# No "Entering/Leaving directory" lines, from this make or from CMake's sub-makes.
MAKEFLAGS += --no-print-directory
QUIET   := -- --no-print-directory
ifeq ($(V),1)
  OUT   :=
else
  OUT   := >/dev/null
endif
DEPS    := tools/install-deps.sh
# $(call build,PRESET[,TARGETS]): builds a preset (or some of its targets), quietly, with
# JOBS jobs whatever -j this make was given.
build    = tools/quietly.sh build build/$(1)/build.log env -u MAKEFLAGS -u MFLAGS \
             cmake --build --preset $(1) -j $(JOBS) $(if $(2),--target $(2)) $(QUIET)
# $(call ctest,PRESET): runs a preset's tests, quietly.
ctest    = tools/quietly.sh test build/$(1)/test.log ctest --preset $(1) -j $(JOBS)

.DEFAULT_GOAL := help
# The targets' steps run in order (packages, configure, build, tests); the builds themselves
# run JOBS jobs.
.NOTPARALLEL:
.PHONY: all help deps build run test sanitize tsan bench charts charts-update fuzz tour docs \
        install package package-test clean

help:
	@echo "make run        build Quillby and start it (no display: the screenshot tour instead)"
	@echo "make test       build everything and run every test (build/dev)"
	@echo "make sanitize   every test built with AddressSanitizer and UBSan (build/asan)"
	@echo "make tsan       the library's tests under ThreadSanitizer (build/tsan; not part of CI)"
	@echo "make bench      Release build, then every benchmark in bench/; charts in build/charts/"
	@echo "make charts     only the benchmarks the charts show; charts in build/charts/"
	@echo "make charts-update  copy the charts of build/charts/ into docs/ (tracked files)"
	@echo "make fuzz       libFuzzer targets of the XML loader, a short run each (build/fuzz)"
	@echo "make tour       screenshots of a typical conversation under build/tour/"
	@echo "make docs       the API reference of the installed headers (Doxygen) in build/docs/html/"
	@echo "make install    build and install the library, its Qt widget and Quillby under PREFIX (now $(PREFIX))"
	@echo "make package    the Debian source and binary packages (dpkg-buildpackage, lintian) under build/package/"
	@echo "make package-test  make package, then the packages installed in a Debian 12 chroot (root; minutes)"
	@echo "make deps       install the packages of every command (as root)"
	@echo "make clean      remove build/"
	@echo "Each installs the Debian packages it needs first; JOBS=n sets the build's parallelism,"
	@echo "V=1 shows the whole output."

all: build

deps: deps-all

# deps-COMMAND: the packages of one command (tools/install-deps.sh COMMAND).
deps-%:
	@$(DEPS) $*

# Configured once; CMake re-runs itself when a CMakeLists.txt changes, and a change of
# the presets configures again.
build/%/CMakeCache.txt: CMakePresets.json
	@cmake --preset $* $(OUT)

# A tree first configured by make run, before GoogleTest was installed, has no tests yet:
# configure it again once it is there.
build: deps-test build/dev/CMakeCache.txt
	@if grep -q '^CORVALEN_TESTS_SKIPPED:INTERNAL=ON' build/dev/CMakeCache.txt; then \
	  cmake --preset dev $(OUT); fi
	@$(call build,dev)

run: deps-run build/dev/CMakeCache.txt
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  $(call build,dev,quillby quillby_tour) && \
	  echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): taking screenshots on a virtual display instead." && \
	  tools/tour.sh build/dev build/tour; \
	else \
	  $(call build,dev,quillby) && $(QUILLBY); \
	fi

test: build
	@$(call ctest,dev)

sanitize: deps-sanitize build/asan/CMakeCache.txt
	@$(call build,asan)
	@$(call ctest,asan)

# ThreadSanitizer: the library alone and its tests (not part of make test or CI).
tsan: deps-tsan build/tsan/CMakeCache.txt
	@$(call build,tsan)
	@$(call ctest,tsan)

# The benchmarks' results and charts stay under build/; make charts-update copies the
# charts into docs/.
bench: deps-bench build/release/CMakeCache.txt
	@$(call build,release)
	@tools/run-benchmarks.sh build/release
	@tools/draw-charts.sh build/release/bench-results build/charts

# Runs only the benchmarks the charts show and redraws build/charts/broadcast.svg and
# build/charts/screens.svg.
charts: deps-bench build/release/CMakeCache.txt
	@$(call build,release,bench_hub bench_screens)
	@mkdir -p build/release/bench-results
	@tools/with-runtime-folder.sh build/release/bench/hub/bench_hub --benchmark_counters_tabular=true \
	  --benchmark_filter='BM_(Published|Program)?SyncEvent|BM_PlainLoop|BM_QtSignal|BM_Signals2' \
	  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
	  --benchmark_out=build/release/bench-results/bench_hub.json --benchmark_out_format=json \
	  2>&1 | tools/run-benchmarks.sh --filter
	@tools/with-runtime-folder.sh build/release/bench/screens/bench_screens \
	  --benchmark_counters_tabular=true \
	  --benchmark_filter='BM_CloseAll|BM_ArrowPress|BM_OpenOneMoreDetail' \
	  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
	  --benchmark_out=build/release/bench-results/bench_screens.json --benchmark_out_format=json \
	  2>&1 | tools/run-benchmarks.sh --filter
	@tools/draw-charts.sh build/release/bench-results build/charts

# The charts the README shows are tracked: they change only when asked to.
charts-update:
	@ls build/charts/*.svg >/dev/null 2>&1 || { echo "no charts under build/charts/: run make charts first" >&2; exit 1; }
	@cp build/charts/*.svg docs/
	@for f in build/charts/*.svg; do echo "docs/$${f##*/} <- $$f"; done

# The library and the fuzz targets only (the build preset names them).
fuzz: deps-fuzz build/fuzz/CMakeCache.txt
	@$(call build,fuzz)
	@tools/run-fuzzers.sh build/fuzz

tour: build
	@tools/tour.sh build/dev build/tour

# The reference covers exactly the headers an install puts under include/: a staged install
# of the libraries' development files. Any Doxygen warning (an undocumented member) fails.
docs: deps-docs build/dev/CMakeCache.txt
	@$(call build,dev,corvalen corvalen-widgets corvalen-qml)
	@tools/make-docs.sh build/dev build/docs

# install: the library, its development files and Quillby under PREFIX, built without
# tests or benchmarks; a system prefix gets its linker cache refreshed.
install: deps-install
	@cmake --preset install -DCMAKE_INSTALL_PREFIX="$(PREFIX)" $(OUT)
	@$(call build,install)
	@cmake --install build/install $(if $(filter 1,$(V)),,>build/install/install.log)
	@echo "installed under $(PREFIX) (the list: build/install/install_manifest.txt)"
	@case "$(PREFIX)" in /usr|/usr/|/usr/local|/usr/local/) \
	  if [ "$$(id -u)" -eq 0 ]; then ldconfig; fi;; esac

# package: the source package and every binary package, made by dpkg-buildpackage from
# debian/ and checked by lintian, under build/package.
package: deps-package
	@tools/make-packages.sh build/package $(JOBS)

# package-test: the packages installed, used, upgraded to and purged in a Debian 12 chroot
# (root and the Debian archive needed; skipped without them). Not part of make test.
package-test: package
	@JOBS=$(JOBS) PREVIOUS="$(PREVIOUS)" tools/package-test.sh build/package build/package-test \
	  || [ $$? -eq 77 ]

clean:
	rm -rf build
