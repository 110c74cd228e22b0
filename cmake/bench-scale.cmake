# bench_story_scale runs the program itself on generated stories, and encodes its long track with
# LAME (libmp3lame-dev). Bench targets are made after this file is read, hence the deferred call.
function(huaben_link_scale_bench)
  if(TARGET bench_story_scale AND TARGET huaben)
    find_library(HUABEN_BENCH_MP3LAME mp3lame REQUIRED)
    target_link_libraries(bench_story_scale PRIVATE ${HUABEN_BENCH_MP3LAME})
    target_compile_definitions(bench_story_scale PRIVATE HUABEN_PROGRAM="$<TARGET_FILE:huaben>")
    add_dependencies(bench_story_scale huaben)
  endif()
endfunction()
cmake_language(DEFER CALL huaben_link_scale_bench)
