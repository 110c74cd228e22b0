# bench_window_present draws through SDL2 itself, so it links the window host's library. Bench
# targets are made after this file is read, hence the deferred call.
function(huaben_link_window_bench)
  if(TARGET bench_window_present AND TARGET huaben_desktop)
    target_link_libraries(bench_window_present PRIVATE huaben_desktop)
  endif()
endfunction()
cmake_language(DEFER CALL huaben_link_window_bench)
