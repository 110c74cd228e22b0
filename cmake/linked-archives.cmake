# Each shared library costs every start of a program its files to map and its symbols to bind.
# The libraries that nothing else in a headless run loads (the Ogg decoders, the JPEG codec, the
# XML reader, the store's database) are linked in from the archives of the same Debian packages,
# in the order their dependencies need; the shared system libraries they use (libm, zlib) are
# loaded anyway. pugixml was the one library written in C++, so with it linked in the programs
# carry the C++ runtime too, except in the sanitizer builds, which replace parts of that runtime.
set(HUABEN_ARCHIVES vorbisfile vorbis opusfile opus ogg turbojpeg pugixml sqlite3)
add_library(huaben_archives INTERFACE)
set(HUABEN_LINKED_FILES "")
foreach(name ${HUABEN_ARCHIVES})
  find_library(HUABEN_ARCHIVE_${name} NAMES lib${name}.a)
  if(NOT HUABEN_ARCHIVE_${name})
    message(FATAL_ERROR "lib${name}.a is missing: scripts/install-deps installs the package that has it")
  endif()
  target_link_libraries(huaben_archives INTERFACE ${HUABEN_ARCHIVE_${name}})
  list(APPEND HUABEN_LINKED_FILES ${HUABEN_ARCHIVE_${name}})
endforeach()
target_link_libraries(huaben_archives INTERFACE m z)
target_include_directories(huaben_archives INTERFACE ${VORBISFILE_INCLUDE_DIRS} ${OPUSFILE_INCLUDE_DIRS}
  ${TURBOJPEG_INCLUDE_DIRS} ${PUGIXML_INCLUDE_DIRS} ${SQLITE3_INCLUDE_DIRS})
target_compile_options(huaben_archives INTERFACE ${VORBISFILE_CFLAGS_OTHER} ${OPUSFILE_CFLAGS_OTHER}
  ${TURBOJPEG_CFLAGS_OTHER} ${PUGIXML_CFLAGS_OTHER} ${SQLITE3_CFLAGS_OTHER})
target_link_libraries(huaben_deps INTERFACE huaben_archives)

set(HUABEN_PROGRAM_LINK_OPTIONS "")
set(HUABEN_RUNTIME_ARCHIVES libstdc++.a libgcc.a libgcc_eh.a)
if(NOT HUABEN_SANITIZE AND NOT HUABEN_FUZZ)
  set(HUABEN_PROGRAM_LINK_OPTIONS -static-libstdc++ -static-libgcc)
  foreach(runtime ${HUABEN_RUNTIME_ARCHIVES})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
      OUTPUT_VARIABLE file OUTPUT_STRIP_TRAILING_WHITESPACE)
    list(APPEND HUABEN_LINKED_FILES ${file})
  endforeach()
endif()

# What the archives define stays theirs: the programs export their own functions to name them in
# call stacks (platform_system.cmake), not these, which a library loaded later (the sound server's
# Ogg decoders in a window run) would otherwise bind to instead of its own.
list(TRANSFORM HUABEN_ARCHIVES REPLACE "(.+)" "lib\\1.a" OUTPUT_VARIABLE HUABEN_HIDDEN)
list(APPEND HUABEN_HIDDEN ${HUABEN_RUNTIME_ARCHIVES})
string(REPLACE ";" ":" HUABEN_HIDDEN "${HUABEN_HIDDEN}")
target_link_options(huaben_archives INTERFACE "LINKER:--exclude-libs,${HUABEN_HIDDEN}")

# The Debian packages those archives come from: a packaged game carries their notices
# (host/session/PackageBuilder).
set(HUABEN_LINKED_PACKAGES "")
foreach(file ${HUABEN_LINKED_FILES})
  get_filename_component(real ${file} REALPATH)
  execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "no Debian package has ${real}, so a packaged game could not carry its notice")
  endif()
  string(REGEX REPLACE "^([^:]+):.*" "\\1" owner "${owner}")
  list(APPEND HUABEN_LINKED_PACKAGES ${owner})
endforeach()
list(REMOVE_DUPLICATES HUABEN_LINKED_PACKAGES)
list(SORT HUABEN_LINKED_PACKAGES)
