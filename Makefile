# quarls: the two commands that matter are `make demo` and `make test`; both
# install what is missing (as root) and build everything they need.

BUILD ?= build
JOBS ?= 2
X64 := $(BUILD)/x64
I686 := $(BUILD)/i686
NATIVE := $(BUILD)/native

.PHONY: all deps configure build-x64 build-i686 build-native test test-native test-wine \
        test-exports demo bench clean

all: build-x64 build-i686 build-native

deps:
	@bash scripts/install-deps.sh

$(X64)/build.ninja: | deps
	cmake -G Ninja -S . -B $(X64) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-x86_64.cmake >/dev/null
$(I686)/build.ninja: | deps
	cmake -G Ninja -S . -B $(I686) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-i686.cmake >/dev/null
$(NATIVE)/build.ninja: | deps
	cmake -G Ninja -S . -B $(NATIVE) >/dev/null

build-x64: deps $(X64)/build.ninja
	ninja -C $(X64) -j $(JOBS) quarls tests quarls_demo
build-i686: deps $(I686)/build.ninja
	ninja -C $(I686) -j $(JOBS) quarls tests quarls_demo
build-native: deps $(NATIVE)/build.ninja
	ninja -C $(NATIVE) -j $(JOBS) native_tests quarls_bench

# Every test: native under the sanitizers, the export tables of both DLLs,
# then the x86-64 programs under wine64 on a virtual display.
test: build-native build-i686 build-x64
	@bash scripts/run-all-tests.sh $(BUILD)

demo: build-x64
	@bash scripts/run-demo.sh $(X64)

bench: build-native
	$(NATIVE)/quarls_bench

clean:
	rm -rf $(BUILD)
