# Entry points for users: the real work is done by CMake in two build trees,
# build/fw (cross-compiled images) and build/host (simulator, host build and tests).
APP ?= $(if $(wildcard lumapad/CMakeLists.txt),lumapad,sample)
JOBS ?= $(shell nproc)
FW := build/fw
HOST := build/host
# The programs and the test images, by the names their CMakeLists.txt give them.
ADD_FIRMWARE := add_firmware(
image_names = $(sort $(patsubst $(ADD_FIRMWARE)%,%,$(shell grep -ho '$(ADD_FIRMWARE)[A-Za-z0-9_]*' $(1))))
PROGRAMS := $(call image_names,*/CMakeLists.txt)
TEST_IMAGES := $(call image_names,tests/images/CMakeLists.txt)

# An unknown APP is refused before anything is built.
ifneq ($(filter run flash,$(MAKECMDGOALS)),)
ifeq ($(filter $(APP),$(PROGRAMS) $(TEST_IMAGES)),)
$(error no program '$(APP)'; the programs are: $(PROGRAMS); test images: $(TEST_IMAGES))
endif
endif

.PHONY: all deps firmware host test run flash clean

all: firmware host

deps:
	@tools/install-deps.sh

firmware: deps
	cmake -S . -B $(FW) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi.cmake -DCMAKE_BUILD_TYPE=MinSizeRel
	cmake --build $(FW) -j $(JOBS)

host: deps
	cmake -S . -B $(HOST) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIRMWARE_DIR=$(abspath $(FW))
	cmake --build $(HOST) -j $(JOBS)

test: firmware host
	ctest --test-dir $(HOST) --output-on-failure -j $(JOBS)

run: firmware host
	$(HOST)/boardsim $(ARGS) $(FW)/$(APP).elf

flash: firmware
	@tools/install-deps.sh flash
	@tools/flash.sh $(FW)/$(APP).bin

clean:
	rm -rf build
