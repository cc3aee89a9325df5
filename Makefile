# Entry points for users: the real work is done by CMake in its build trees: build/fw (the
# cross-compiled images), build/user (the simulator as users run it: optimised, no sanitizers) and
# build/host (the test build: the simulator under the sanitizers, the host build of the firmware
# and the tests), and build/fuzz for make fuzz (the fuzz targets, built with clang).
APP ?= $(if $(wildcard lumapad/CMakeLists.txt),lumapad,sample)
JOBS ?= $(shell nproc)
FW := build/fw
SIM := build/user
HOST := build/host
# The programs and the test images, by the names their CMakeLists.txt give them.
ADD_FIRMWARE := add_firmware(
image_names = $(sort $(patsubst $(ADD_FIRMWARE)%,%,$(shell grep -ho '$(ADD_FIRMWARE)[A-Za-z0-9_]*' $(1))))
PROGRAMS := $(call image_names,*/CMakeLists.txt examples/*/CMakeLists.txt)
TEST_IMAGES := $(call image_names,tests/images/CMakeLists.txt)

# An unknown APP is refused before anything is built.
ifneq ($(filter run web debug flash coverage,$(MAKECMDGOALS)),)
ifeq ($(filter $(APP),$(PROGRAMS) $(TEST_IMAGES)),)
$(error no program '$(APP)'; the programs are: $(PROGRAMS); test images: $(TEST_IMAGES))
endif
endif

ifneq ($(filter coverage,$(MAKECMDGOALS)),)
ifeq ($(SCENARIO),)
$(error make coverage needs SCENARIO=FILE, a scenario to run APP with)
endif
endif

# Where make web serves the page.
WEB ?= 127.0.0.1:8080

.PHONY: all deps fw-tree firmware image sim-tree sim host test browser-test screenshots fuzz difftest bench run web debug flash coverage clean

all: firmware sim host

deps:
	@tools/install-deps.sh

# The toolchain file is given only when the tree is first configured: CMake keeps it, and warns
# that it is unused when it is given again.
fw-tree: deps
	cmake -S . -B $(FW) -G Ninja $(if $(wildcard $(FW)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi.cmake) \
	  -DCMAKE_BUILD_TYPE=MinSizeRel

firmware: fw-tree
	cmake --build $(FW) -j $(JOBS)

# The image of APP alone.
image: fw-tree
	cmake --build $(FW) -j $(JOBS) --target $(APP)

sim-tree: deps
	cmake -S . -B $(SIM) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOST_SANITIZERS=OFF -DHOST_TESTS=OFF

sim: sim-tree
	cmake --build $(SIM) -j $(JOBS)

host: deps
	cmake -S . -B $(HOST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFIRMWARE_DIR=$(abspath $(FW)) \
	  -DUSER_BOARDSIM=$(abspath $(SIM))/boardsim
	cmake --build $(HOST) -j $(JOBS)

# A test that hangs fails after TEST_TIMEOUT seconds instead of holding up the rest; the slowest
# take well under a minute.
TEST_TIMEOUT ?= 600
CTEST = ctest --test-dir $(HOST) --output-on-failure --timeout $(TEST_TIMEOUT)

# The debugger tests need gdb-multiarch, which only they and make debug use.
test: firmware sim host
	@tools/install-deps.sh debug coverage
	$(CTEST) -j $(JOBS)

# thermal-view too: the README pipes thermal's frames to it.
run: image sim-tree
	cmake --build $(SIM) -j $(JOBS) --target boardsim thermal-view
	$(SIM)/boardsim $(ARGS) $(FW)/$(APP).elf

web: image sim-tree
	cmake --build $(SIM) -j $(JOBS) --target boardsim
	$(SIM)/boardsim --web $(WEB) $(ARGS) $(FW)/$(APP).elf

# The fuzz targets, built with clang's libFuzzer in a tree of their own, each run FUZZ_SECONDS.
FUZZ_TREE := build/fuzz
FUZZ_SECONDS ?= 4
fuzz:
	@tools/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_TREE) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DFUZZ=ON \
	  -DHOST_TESTS=OFF -DHOST_SANITIZERS=OFF
	cmake --build $(FUZZ_TREE) -j $(JOBS) --target fuzz_targets
	@tools/fuzz.sh $(FUZZ_TREE) $(FUZZ_SECONDS)

# The speed probes on the user build's boardsim and on QEMU, side by side (tools/bench.sh).
bench: firmware sim
	@tools/install-deps.sh bench
	@tools/bench.sh $(FW) $(SIM)/boardsim

# Only the tests in a real browser.
browser-test: firmware sim host
	$(CTEST) -L browser

# The README's and docs/' pictures of the page, from this run of the browser tests.
SCREENSHOTS := $(HOST)/tests/web/screenshots
screenshots: browser-test
	cp $(SCREENSHOTS)/lumapad-red.png docs/lumapad.png
	cp $(SCREENSHOTS)/lumaterm-blue.png docs/lumaterm.png
	cp $(SCREENSHOTS)/sample-green.png docs/sample.png
	cp $(SCREENSHOTS)/thermal-warmed.png docs/thermal.png
	cp $(SCREENSHOTS)/threads.png docs/threads.png
	cp $(SCREENSHOTS)/board-file.png docs/board-file.png

# The differential test of the core against QEMU on N generated streams from SEED (a soak run;
# make test runs 2000 of them). DIFFTEST_ARGS passes more options, e.g. --strict or --save FILE.
N ?= 10000
SEED ?= 1
difftest: firmware host
	$(HOST)/tests/difftest/difftest --seed $(SEED) --streams $(N) $(DIFFTEST_ARGS)

# The lines of APP a scenario runs: its lcov tracefile build/coverage/APP.info and, from it,
# genhtml's pages in build/coverage/APP/ (index.html), branches included; ARGS passes more options.
COVERAGE := build/coverage
coverage: image sim-tree
	@tools/install-deps.sh coverage
	cmake --build $(SIM) -j $(JOBS) --target boardsim
	@mkdir -p $(COVERAGE)
	$(SIM)/boardsim --script $(SCENARIO) --coverage $(COVERAGE)/$(APP).info $(ARGS) $(FW)/$(APP).elf
	genhtml --quiet --branch-coverage --demangle-cpp --output-directory $(COVERAGE)/$(APP) $(COVERAGE)/$(APP).info
	@echo "coverage: $(COVERAGE)/$(APP)/index.html"

# APP on the user build's boardsim, halted at reset, with gdb-multiarch connected and a breakpoint at main.
debug: image sim-tree
	@tools/install-deps.sh debug
	cmake --build $(SIM) -j $(JOBS) --target boardsim
	@tools/debug.sh $(SIM)/boardsim $(FW)/$(APP).elf

flash: firmware
	@tools/install-deps.sh flash
	@tools/flash.sh $(FW)/$(APP).bin

clean:
	rm -rf build
