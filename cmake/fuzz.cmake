# The libFuzzer targets: fuzz/NAME.cpp becomes fuzz_NAME, with its seed corpus in
# fuzz/corpus/NAME/. Built only with HUABEN_FUZZ (scripts/fuzz).

if(HUABEN_FUZZ)
  file(GLOB HUABEN_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src ${HUABEN_FUZZ_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src})
    target_compile_options(fuzz_${name} PRIVATE ${HUABEN_WARNINGS})
    target_link_libraries(fuzz_${name} PRIVATE huaben_all)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
