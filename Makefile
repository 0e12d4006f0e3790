# Set-up and the two everyday commands. Each target installs what is missing,
# configures and builds; nothing else needs doing on a fresh Debian 12.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build test test-asan fuzz demo gui package clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	@bash scripts/run-tests.sh $(BUILD)

# The whole suite under AddressSanitizer and UBSan, in build-asan/.
test-asan: deps
	@bash scripts/test-asan.sh build-asan

# Each fuzz program for FUZZ_SECONDS (60 by default), in build-fuzz/.
FUZZ_SECONDS ?= 60
fuzz: deps
	@bash scripts/fuzz.sh $(FUZZ_SECONDS)

demo: build
	@bash scripts/demo.sh $(BUILD)

# The Debian package, in $(BUILD)/ (see README, "Installing").
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD)
