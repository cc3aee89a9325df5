# Host build settings. Two trees use them: the test build (sanitizers, the host build of the
# firmware and every test) and the user build (optimised, no sanitizers, only the simulator and
# its tools).
option(HOST_SANITIZERS "Build host code with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
option(HOST_TESTS "Build the host build of the firmware and the tests" ON)
# The fuzz tree (build/fuzz, clang): everything instrumented for libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and only the fuzz targets built (tests/fuzz).
option(FUZZ "Build the fuzz targets with clang's libFuzzer" OFF)
if(FUZZ)
  add_compile_options(-O1 -gline-tables-only -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(HOST_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)
# Each target's sources are compiled a batch at a time (a unity build): the standard, GoogleTest
# and Beast headers are parsed once a batch instead of once a file, which takes about 40 % off the
# test build. So nothing file-local may be named twice in one target. The fuzz tree compiles each
# file on its own, which keeps every file complete in its includes.
if(NOT FUZZ)
  set(CMAKE_UNITY_BUILD ON)
endif()
# A Debug build optimises for debugging: under the sanitizers -Og compiles several times faster
# than -O2 and runs the emulator far faster than -O0.
add_compile_options($<$<CONFIG:Debug>:-Og>)

if(HOST_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Where the firmware build left its images, for image checks and end-to-end tests.
set(FIRMWARE_DIR ${PROJECT_SOURCE_DIR}/build/fw CACHE PATH "Firmware build tree holding <program>.elf")
# The user build's boardsim, for tests that run the simulator as users get it (none when empty).
set(USER_BOARDSIM "" CACHE FILEPATH "boardsim of the user build")

# add_host_program(<name> SOURCES <files...> [LIBS <libs...>])
# Compiles a program's firmware sources for the host against the board model. Its `main`
# is renamed <name>_main so that a test can run it; the board model ends the run.
function(add_host_program name)
  cmake_parse_arguments(HP "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_host STATIC ${HP_SOURCES})
  target_compile_definitions(${name}_host PRIVATE main=${name}_main)
  target_link_libraries(${name}_host PUBLIC ${HP_LIBS} board sim_host)
endfunction()
