# The engine's two everyday commands:
#   make run    install what is missing, build, play the built-in demo
#   make test   install what is missing, build, run every test with ctest
# Also: make test SAN=1 (AddressSanitizer + UBSan), make fuzz, make bench.

ROOT  := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))
JOBS  ?= $(shell nproc)

ifeq ($(SAN),1)
BUILD ?= $(ROOT)/build-san
CMAKE_FLAGS += -DTESS_SANITIZE=ON -DTESS_BENCH=OFF
# GCC 12's leak checker misreads the dynamic thread-local table of a process
# that has loaded and unloaded the GL driver and crashes ("Tracer caught
# signal 11") at random under load: thread-local blocks are not scanned.
export LSAN_OPTIONS := suppressions=$(ROOT)/tests/lsan.supp:print_suppressions=0:use_tls=0
# Instrumented players run three to ten times slower; a test of several
# played documents needs more than the plain build's ten minutes.
TEST_TIMEOUT ?= 1800
# Every damaged copy of every model fixture (label "damage") runs here, under
# the checkers; the plain run takes the seeded sample the suite holds.
TEST_LABELS ?=
else
BUILD ?= $(ROOT)/build
TEST_TIMEOUT ?= 600
TEST_LABELS ?= -LE damage
endif

export CCACHE_BASEDIR := $(ROOT)
export CCACHE_NOHASHDIR := 1
# The test programs' precompiled headers, and the batches that read them,
# are cached only with these (no source uses __DATE__ or __TIME__).
export CCACHE_SLOPPINESS := pch_defines,time_macros

.PHONY: all deps deps-run configure configure-run build test run showcase install fuzz bench clean

all: build

deps:
	@$(ROOT)/scripts/install-deps

# What building and playing need, without the tests' peers and libraries.
deps-run:
	@$(ROOT)/scripts/install-deps run

configure: deps
	cmake -S $(ROOT) -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_TESTS=ON -DTESS_BENCH=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A build folder made by `make run` holds the player alone; one that `make
# test` made keeps its settings, so that nothing is rebuilt between the two.
configure-run: deps-run
	@if [ -f $(BUILD)/CMakeCache.txt ]; then \
		cmake -S $(ROOT) -B $(BUILD) $(CMAKE_FLAGS) >/dev/null; \
	else \
		cmake -S $(ROOT) -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_TESTS=OFF -DTESS_BENCH=OFF $(CMAKE_FLAGS); \
	fi

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT) $(TEST_LABELS)

# With a display the demo plays in a window; without one it is rendered
# headless and its frame written as a PNG.
DEMO_FRAME_DIR := $(BUILD)/demo-frame
run: configure-run
	cmake --build $(BUILD) -j $(JOBS) --target tessarine-player tessarine-demo
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(BUILD)/bin/tessarine-demo; \
	else \
		mkdir -p $(DEMO_FRAME_DIR) && \
		$(BUILD)/bin/tessarine-demo +automatedtesting 60 $(DEMO_FRAME_DIR) && \
		echo "No display: the demo's frame 60 is $(DEMO_FRAME_DIR)/tessarine-demo.png"; \
	fi

# The showcase project (examples/showcase) packed like the demo.
showcase: configure-run
	cmake --build $(BUILD) -j $(JOBS) --target tessarine-showcase
	@echo "The showcase: $(BUILD)/bin/tessarine-showcase"

# The player, the demo and the showcase installed under PREFIX without their
# debug information (cmake/TessInstall.cmake).
PREFIX ?= /usr/local
install: configure-run
	cmake --build $(BUILD) -j $(JOBS) --target tessarine-player tessarine-demo tessarine-showcase \
		tessarine-encoder tess_video_libav tess_core_dlib
	cmake --install $(BUILD) --prefix $(PREFIX)

FUZZ_BUILD ?= $(ROOT)/build-fuzz
fuzz: deps
	CC=clang CXX=clang++ cmake -S $(ROOT) -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESS_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do \
		case $${b##*/} in bench_core|bench_scenes|bench_gpu) continue;; esac; \
		echo "== $$b"; $$b; \
	done

clean:
	rm -rf $(ROOT)/build $(ROOT)/build-san $(ROOT)/build-fuzz
