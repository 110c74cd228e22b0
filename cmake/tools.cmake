# The asset generator: draws the shipped pictures and synthesises the shipped music into assets/.
# `assetgen_core` is the generator's code and `assetgen` the program; `tools` is what tests/tools
# links: the generator's code and the XML reader with which those tests check the shipped story.
find_library(MP3LAME mp3lame REQUIRED)
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)

file(GLOB ASSETGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/assetgen/*.cpp)
list(REMOVE_ITEM ASSETGEN_SOURCES ${CMAKE_SOURCE_DIR}/tools/assetgen/main.cpp)

add_library(assetgen_core STATIC ${ASSETGEN_SOURCES})
target_compile_options(assetgen_core PRIVATE ${HUABEN_WARNINGS})
target_include_directories(assetgen_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/assetgen ${MP3LAME_INCLUDE_DIR})
target_link_libraries(assetgen_core PUBLIC PkgConfig::CAIRO PkgConfig::TURBOJPEG PkgConfig::SPNG ${MP3LAME}
                      Threads::Threads)

add_executable(assetgen ${CMAKE_SOURCE_DIR}/tools/assetgen/main.cpp)
target_compile_options(assetgen PRIVATE ${HUABEN_WARNINGS})
target_link_libraries(assetgen PRIVATE assetgen_core)

add_library(tools INTERFACE)
target_link_libraries(tools INTERFACE assetgen_core PkgConfig::PUGIXML)
