# The DLL, its tests and the demo, cross-built with mingw-w64.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(QUARLS_ARCH i686)
  set(QUARLS_ARCH_FLAGS -msse2 -mfpmath=sse)
else()
  set(QUARLS_ARCH x86_64)
  set(QUARLS_ARCH_FLAGS "")
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(QUARLS_COMMON_FLAGS ${QUARLS_ARCH_FLAGS} -fno-delete-null-pointer-checks
    -Wall -Wextra -Wno-invalid-offsetof -Wno-unused-parameter)
add_compile_definitions(NOMINMAX)
set(QUARLS_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# LZ4, compiled from Debian's source package (fetched by scripts/install-deps.sh).
set(LZ4_DIR ${CMAKE_SOURCE_DIR}/third_party/lz4/lib)
add_library(quarls_lz4 STATIC ${LZ4_DIR}/lz4.c ${LZ4_DIR}/lz4hc.c)
target_include_directories(quarls_lz4 PUBLIC ${LZ4_DIR})
target_compile_options(quarls_lz4 PRIVATE ${QUARLS_ARCH_FLAGS})

find_library(QUARLS_ZLIB NAMES libz.a REQUIRED)

# Exports by ordinal only: the .def file is generated from one table.
set(QUARLS_DEF ${CMAKE_BINARY_DIR}/quarls.def)
add_custom_command(
  OUTPUT ${QUARLS_DEF}
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/gen-def.sh ${QUARLS_ARCH}
          ${CMAKE_SOURCE_DIR}/exports/ordinals.txt ${QUARLS_DEF}
  DEPENDS ${CMAKE_SOURCE_DIR}/exports/ordinals.txt ${CMAKE_SOURCE_DIR}/scripts/gen-def.sh
  COMMENT "Generating quarls.def")

# The ordinal list as a C array initialiser, for the export tests.
set(QUARLS_GENERATED ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${QUARLS_GENERATED}/export_ordinals.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUARLS_GENERATED}
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/gen-ordinal-list.sh ${CMAKE_SOURCE_DIR}/exports/ordinals.txt
          ${QUARLS_GENERATED}/export_ordinals.inc
  DEPENDS ${CMAKE_SOURCE_DIR}/exports/ordinals.txt ${CMAKE_SOURCE_DIR}/scripts/gen-ordinal-list.sh)
add_custom_target(quarls_export_list DEPENDS ${QUARLS_GENERATED}/export_ordinals.inc)

add_library(quarls SHARED ${QUARLS_SOURCES} ${QUARLS_PORTABLE_SOURCES} ${QUARLS_DEF})
set_target_properties(quarls PROPERTIES PREFIX "" OUTPUT_NAME quarls)
target_include_directories(quarls PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(quarls PRIVATE ${QUARLS_COMMON_FLAGS})
target_link_libraries(quarls PRIVATE quarls_lz4 ${QUARLS_ZLIB} gdi32 user32 winmm
                      ${QUARLS_STATIC_RUNTIME})
# The module's resources: the image file selector's texts and its pane.
enable_language(RC)
target_sources(quarls PRIVATE ${CMAKE_SOURCE_DIR}/library/quarls.rc)
target_link_libraries(quarls PRIVATE comdlg32)

# GoogleTest from Debian's sources.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# One test program per subsystem folder under tests/ (its portable/ tests
# belong to the native build).
set(QUARLS_TEST_PROGRAMS "")
set(QUARLS_TEST_MODULES "")
file(GLOB test_dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${test_dirs})
  if(NOT IS_DIRECTORY ${dir})
    continue()
  endif()
  get_filename_component(name ${dir} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT sources)
    continue()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR} ${QUARLS_GENERATED})
  # Classes derived from the library's in test code need no type information
  # from the DLL, which exports none.
  target_compile_options(${name}_tests PRIVATE ${QUARLS_COMMON_FLAGS} -fno-rtti)
  add_dependencies(${name}_tests quarls_export_list)
  target_link_libraries(${name}_tests PRIVATE quarls gtest gtest_main gdi32 user32 winmm
                        ${QUARLS_STATIC_RUNTIME})
  list(APPEND QUARLS_TEST_PROGRAMS ${name}_tests)
  # Small DLLs a test program loads (fake driver and plug-in modules). A
  # source with a NAME.variants file beside it becomes one DLL per line of
  # that file: "DLL_NAME DEFINITION..." (lines starting with # are comments).
  file(GLOB modules CONFIGURE_DEPENDS ${dir}/modules/*.cpp ${dir}/modules/*.c)
  foreach(module ${modules})
    get_filename_component(mname ${module} NAME_WE)
    get_filename_component(mdir ${module} DIRECTORY)
    set(variants "${mname}")
    if(EXISTS ${mdir}/${mname}.variants)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${mdir}/${mname}.variants)
      file(STRINGS ${mdir}/${mname}.variants variants REGEX "^[^#]")
    endif()
    foreach(variant ${variants})
      separate_arguments(words UNIX_COMMAND "${variant}")
      list(POP_FRONT words target)
      add_library(${target} SHARED ${module})
      set_target_properties(${target} PROPERTIES PREFIX "")
      target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
      target_compile_definitions(${target} PRIVATE ${words})
      target_compile_options(${target} PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:${QUARLS_COMMON_FLAGS};-fno-rtti>"
        "$<$<COMPILE_LANGUAGE:C>:${QUARLS_ARCH_FLAGS};-Wall;-Wextra;-Wno-unused-parameter>")
      target_link_libraries(${target} PRIVATE quarls ${QUARLS_STATIC_RUNTIME})
      add_dependencies(${name}_tests ${target})
      list(APPEND QUARLS_TEST_MODULES ${target})
    endforeach()
  endforeach()
endforeach()
# The focused suite may use any subsystem's test modules, and renders the
# demo's scene to compare the architectures.
if(TARGET product_tests AND QUARLS_TEST_MODULES)
  add_dependencies(product_tests ${QUARLS_TEST_MODULES})
endif()
if(TARGET product_tests)
  target_sources(product_tests PRIVATE ${CMAKE_SOURCE_DIR}/demo/scene.cpp)
endif()
add_custom_target(tests DEPENDS ${QUARLS_TEST_PROGRAMS})
# The selector's tests show the file dialogs themselves too.
if(TARGET selector_tests)
  target_link_libraries(selector_tests PRIVATE comdlg32)
endif()

add_executable(quarls_demo ${CMAKE_SOURCE_DIR}/demo/demo.cpp ${CMAKE_SOURCE_DIR}/demo/scene.cpp
               ${CMAKE_SOURCE_DIR}/demo/bank_images.cpp ${CMAKE_SOURCE_DIR}/demo/sprites.cpp
               ${CMAKE_SOURCE_DIR}/demo/picture_files.cpp ${CMAKE_SOURCE_DIR}/demo/frame_text.cpp
               ${CMAKE_SOURCE_DIR}/demo/sounds.cpp)
target_include_directories(quarls_demo PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(quarls_demo PRIVATE ${QUARLS_COMMON_FLAGS})
target_link_libraries(quarls_demo PRIVATE quarls gdi32 user32 ${QUARLS_STATIC_RUNTIME})

# Windows-side benchmarks: each bench/win/*.cpp is a program that prints a
# table; `make bench` runs them under wine64.
file(GLOB win_benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/win/*.cpp)
set(QUARLS_WIN_BENCHES "")
foreach(source ${win_benches})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QUARLS_COMMON_FLAGS} -fno-rtti)
  target_link_libraries(${name} PRIVATE quarls ${QUARLS_STATIC_RUNTIME})
  # GDI's TransparentBlt and AlphaBlend, the peers of the blit benchmark.
  if(name STREQUAL "blit_bench")
    target_link_libraries(${name} PRIVATE msimg32)
  endif()
  list(APPEND QUARLS_WIN_BENCHES ${name})
endforeach()
add_custom_target(win_benches DEPENDS ${QUARLS_WIN_BENCHES})

# The plug-in SDK and the library's own image plug-ins.
include(cmake/plugins.cmake)
