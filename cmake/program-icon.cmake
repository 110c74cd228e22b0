# The program's own icon (src/host/session/icon/huaben.png, drawn by `assetgen --icon`) compiled
# into the host as bytes, so that the window and a package have it wherever the program is.
set(HUABEN_ICON_PNG ${CMAKE_SOURCE_DIR}/src/host/session/icon/huaben.png)
set(HUABEN_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/ProgramIconData.cpp)
add_custom_command(
  OUTPUT ${HUABEN_ICON_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${HUABEN_ICON_PNG} -DOUTPUT=${HUABEN_ICON_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed-bytes.cmake.in
  DEPENDS ${HUABEN_ICON_PNG} ${CMAKE_SOURCE_DIR}/cmake/embed-bytes.cmake.in
  COMMENT "Embedding the program's icon")
