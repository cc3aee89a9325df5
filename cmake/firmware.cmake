# add_firmware(<name> SOURCES <files...> [LIBS <libs...>])
# Links <name>.elf with the chip's linker script and leaves <name>.elf, .bin and .map
# at the top of the firmware build tree, then prints the image's flash and SRAM use.
set(FIRMWARE_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/board/tm4c123gh6pm.ld)
# The memory map the linker script uses, from the chip header the simulator reads too.
set(FIRMWARE_MEMORY_MAP ${PROJECT_SOURCE_DIR}/board/regs/memory_map.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FIRMWARE_MEMORY_MAP})
set(memory_map_pattern "^inline constexpr std::uint32_t ([A-Z_]+) *= *(0x[0-9A-Fa-f]+);.*")
file(STRINGS ${FIRMWARE_MEMORY_MAP} memory_map_lines REGEX "${memory_map_pattern}")
set(FIRMWARE_MEMORY_SYMBOLS "")
foreach(line IN LISTS memory_map_lines)
  string(REGEX REPLACE "${memory_map_pattern}" "-Wl,--defsym=\\1=\\2" symbol "${line}")
  list(APPEND FIRMWARE_MEMORY_SYMBOLS ${symbol})
endforeach()
list(LENGTH FIRMWARE_MEMORY_SYMBOLS memory_map_count)
if(NOT memory_map_count EQUAL 4)
  message(FATAL_ERROR "${FIRMWARE_MEMORY_MAP}: expected FLASH_BASE, FLASH_SIZE, SRAM_BASE and SRAM_SIZE")
endif()
# Debug information for GDB (line numbers, and the call frames it unwinds through); the
# images themselves do not change with it.
add_compile_options(-Wall -Wextra -g -gno-statement-frontiers)

function(add_firmware name)
  cmake_parse_arguments(FW "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${FW_SOURCES})
  set_target_properties(${name} PROPERTIES
    SUFFIX .elf
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS ${FIRMWARE_LINKER_SCRIPT})
  target_link_libraries(${name} PRIVATE ${FW_LIBS})
  target_link_options(${name} PRIVATE
    -T${FIRMWARE_LINKER_SCRIPT}
    ${FIRMWARE_MEMORY_SYMBOLS}
    -Wl,-Map=${CMAKE_BINARY_DIR}/${name}.map)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/${name}.bin
    COMMAND ${CMAKE_COMMAND} -DELF=$<TARGET_FILE:${name}> -DSIZE=${CMAKE_SIZE}
            -P ${PROJECT_SOURCE_DIR}/cmake/size-line.cmake
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}.bin ${CMAKE_BINARY_DIR}/${name}.map
    VERBATIM)
endfunction()
