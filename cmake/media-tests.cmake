# The sound tests encode their own MP3 tones with LAME (libmp3lame-dev), so no binary fixture is
# kept in the tree. Test targets are made after this file is read, hence the deferred call.
find_library(HUABEN_MP3LAME_LIBRARY mp3lame)
function(huaben_link_media_tests)
  if(TARGET test_platform_media)
    if(NOT HUABEN_MP3LAME_LIBRARY)
      message(FATAL_ERROR "test_platform_media needs libmp3lame (Debian package libmp3lame-dev)")
    endif()
    target_link_libraries(test_platform_media PRIVATE ${HUABEN_MP3LAME_LIBRARY})
  endif()
endfunction()
cmake_language(DEFER CALL huaben_link_media_tests)
