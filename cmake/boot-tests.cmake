# The boot tests (tests/engine/boot) start the whole program through Main, which lives at the top
# of the source tree (huaben_main) rather than in the engine library their folder links. Test
# targets are made after this file is read, hence the deferred call.
function(huaben_link_boot_tests)
  if(TARGET test_engine_boot AND TARGET huaben_main)
    target_link_libraries(test_engine_boot PRIVATE huaben_main)
  endif()
endfunction()
cmake_language(DEFER CALL huaben_link_boot_tests)
