# Host build settings: sanitizers on everything we compile, GoogleTest and Unicorn from Debian.
option(HOST_SANITIZERS "Build host code with AddressSanitizer and UndefinedBehaviorSanitizer" ON)
if(HOST_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)

find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(UNICORN REQUIRED IMPORTED_TARGET unicorn)
include(GoogleTest)

# Where the firmware build left its images, for image checks and end-to-end tests.
set(FIRMWARE_DIR ${PROJECT_SOURCE_DIR}/build/fw CACHE PATH "Firmware build tree holding <program>.elf")

# add_host_program(<name> SOURCES <files...> [LIBS <libs...>])
# Compiles a program's firmware sources for the host against the board model. Its `main`
# is renamed <name>_main so that a test can run it; the board model ends the run.
function(add_host_program name)
  cmake_parse_arguments(HP "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_host STATIC ${HP_SOURCES})
  target_compile_definitions(${name}_host PRIVATE main=${name}_main)
  target_link_libraries(${name}_host PUBLIC ${HP_LIBS} board sim_host)
endfunction()
