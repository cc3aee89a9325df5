# Prints "<name>: flash N bytes, SRAM M bytes" for one image.
# Usage: cmake -DELF=<image.elf> -DSIZE=<arm-none-eabi-size> -P size-line.cmake
# Flash holds code, constants and the initial data image; SRAM holds the data and the zero-initialised data.
execute_process(COMMAND ${SIZE} --format=berkeley ${ELF}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SIZE} failed on ${ELF}")
endif()
# Second line: text data bss dec hex filename
string(REGEX MATCH "\n[ \t]*([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)" row "${out}")
if(NOT row)
  message(FATAL_ERROR "unexpected output of ${SIZE}: ${out}")
endif()
math(EXPR flash "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
math(EXPR sram "${CMAKE_MATCH_2} + ${CMAKE_MATCH_3}")
get_filename_component(name ${ELF} NAME_WE)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${name}: flash ${flash} bytes, SRAM ${sram} bytes")
