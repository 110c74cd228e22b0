# The whole-program tests (tests/e2e) run the built `huaben` binary, so they need its path and
# must be built after it. Test targets are made after this file is read, hence the deferred call.
function(huaben_setup_e2e_tests)
  if(TARGET test_e2e AND TARGET huaben)
    target_compile_definitions(test_e2e PRIVATE
      HUABEN_BINARY="$<TARGET_FILE:huaben>"
      HUABEN_E2E_FIXTURES="${CMAKE_SOURCE_DIR}/tests/e2e/fixtures")
    add_dependencies(test_e2e huaben)
  endif()
endfunction()
cmake_language(DEFER CALL huaben_setup_e2e_tests)
