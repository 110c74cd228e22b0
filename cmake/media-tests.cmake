# The sound tests encode their own tones, MP3 with LAME (libmp3lame-dev), Ogg Vorbis with
# libvorbisenc (libvorbis-dev) and Ogg Opus with libopusenc (libopusenc-dev), so no binary fixture
# is kept in the tree (tests/support/ToneOgg.h serves other tests as well). Test targets are made after this file is read, hence the deferred call.
find_library(HUABEN_MP3LAME_LIBRARY mp3lame)
pkg_check_modules(HUABEN_OGG_ENCODERS IMPORTED_TARGET vorbisenc vorbis ogg libopusenc)
function(huaben_link_media_tests)
  if(TARGET test_platform_media)
    if(NOT HUABEN_MP3LAME_LIBRARY)
      message(FATAL_ERROR "test_platform_media needs libmp3lame (Debian package libmp3lame-dev)")
    endif()
    if(NOT HUABEN_OGG_ENCODERS_FOUND)
      message(FATAL_ERROR "test_platform_media needs libvorbisenc and libopusenc (libvorbis-dev, libopusenc-dev)")
    endif()
    target_link_libraries(test_platform_media PRIVATE ${HUABEN_MP3LAME_LIBRARY} PkgConfig::HUABEN_OGG_ENCODERS)
  endif()
  # The story check's tests and the end-to-end ones write Ogg files of their own too.
  foreach(target test_engine_check test_e2e)
    if(TARGET ${target})
      target_link_libraries(${target} PRIVATE PkgConfig::HUABEN_OGG_ENCODERS)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL huaben_link_media_tests)
