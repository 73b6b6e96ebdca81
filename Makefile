# The two commands: `make run` starts Quillby, `make test` runs every test.
# Both install what is missing first (Debian packages only) and build as needed.

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local
QUILLBY := build/dev/quillby/quillby

.PHONY: all deps build run test sanitize tsan bench fuzz tour install clean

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

# ThreadSanitizer: the library alone and its tests (not part of make test or CI).
tsan: deps
	@cmake --preset tsan >/dev/null
	@cmake --build --preset tsan -j $(JOBS)
	@ctest --preset tsan -j $(JOBS)

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@tools/run-benchmarks.sh build/release

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@tools/run-fuzzers.sh build/fuzz

tour: build
	@tools/tour.sh build/dev build/tour

install: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@cmake --install build/release --prefix "$(PREFIX)"

clean:
	rm -rf build
