# The plug-in SDK's import library, <build>/sdk/libquarls.a: every export of
# quarls.dll imported by ordinal, made from the same generated .def as the
# DLL. Plug-ins link it (target quarls_import) instead of the quarls target.
find_program(QUARLS_DLLTOOL NAMES ${QUARLS_ARCH}-w64-mingw32-dlltool REQUIRED)
set(QUARLS_IMPORT_LIB ${CMAKE_BINARY_DIR}/sdk/libquarls.a)
add_custom_command(
  OUTPUT ${QUARLS_IMPORT_LIB}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sdk
  COMMAND ${QUARLS_DLLTOOL} -d ${QUARLS_DEF} -D quarls.dll -l ${QUARLS_IMPORT_LIB}
  DEPENDS ${QUARLS_DEF}
  COMMENT "Generating the SDK's import library")
add_custom_target(quarls_sdk DEPENDS ${QUARLS_IMPORT_LIB})
add_library(quarls_import STATIC IMPORTED GLOBAL)
set_target_properties(quarls_import PROPERTIES IMPORTED_LOCATION ${QUARLS_IMPORT_LIB})
add_dependencies(quarls_import quarls_sdk)
