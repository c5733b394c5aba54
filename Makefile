# quarls: the two commands that matter are `make demo` and `make test`; both
# install what is missing (as root) and build everything they need.

BUILD ?= build
JOBS ?= 2
X64 := $(BUILD)/x64
I686 := $(BUILD)/i686
NATIVE := $(BUILD)/native
FUZZ := $(BUILD)/fuzz

.PHONY: all deps build-x64 build-i686 build-native build-fuzz test test-i686 demo bench clean

all: build-x64 build-i686 build-native

deps:
	@bash scripts/install-deps.sh

$(X64)/build.ninja: | deps
	cmake -G Ninja -S . -B $(X64) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-x86_64.cmake >/dev/null
$(I686)/build.ninja: | deps
	cmake -G Ninja -S . -B $(I686) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-i686.cmake >/dev/null
$(NATIVE)/build.ninja: | deps
	cmake -G Ninja -S . -B $(NATIVE) >/dev/null
$(FUZZ)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -G Ninja -S . -B $(FUZZ) -DQUARLS_FUZZ=ON >/dev/null

build-x64: deps $(X64)/build.ninja
	ninja -C $(X64) -j $(JOBS) quarls tests quarls_demo
# The product: the DLL, the demo and the focused suite that runs under emulation.
build-i686: deps $(I686)/build.ninja
	ninja -C $(I686) -j $(JOBS) quarls product_tests quarls_demo
build-native: deps $(NATIVE)/build.ninja
	ninja -C $(NATIVE) -j $(JOBS) native_tests quarls_bench
build-fuzz: deps $(FUZZ)/build.ninja
	ninja -C $(FUZZ) -j $(JOBS) fuzz_targets

# Every test: native under the sanitizers, the export tables of both DLLs,
# then the x86-64 programs under wine64 on a virtual display.
test: build-native build-fuzz build-i686 build-x64
	@bash scripts/run-all-tests.sh $(BUILD)

# The 32-bit suite alone (it runs in the x86-64 build's wine prefix).
test-i686: build-i686 build-x64
	xvfb-run -a -s "-screen 0 1024x768x24" bash scripts/run-i686-tests.sh $(I686) $(X64)

demo: build-x64
	@bash scripts/run-demo.sh $(X64)

# Benchmarks: the native ones (Google Benchmark), then the Windows-side
# programs under wine64; each prints its own table.
bench: build-native build-x64
	$(NATIVE)/quarls_bench
	ninja -C $(X64) -j $(JOBS) win_benches
	xvfb-run -a bash scripts/run-wine-benches.sh $(X64)

clean:
	rm -rf $(BUILD)
