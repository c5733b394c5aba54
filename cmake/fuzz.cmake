# libFuzzer targets for the parsers of outside data, built with clang: every
# fuzz/*.cpp defines LLVMFuzzerTestOneInput over the platform-free layer.
find_package(ZLIB REQUIRED)
set(QUARLS_FUZZ_FLAGS -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all)

set(LZ4_DIR ${CMAKE_SOURCE_DIR}/third_party/lz4/lib)
add_library(quarls_lz4 STATIC ${LZ4_DIR}/lz4.c ${LZ4_DIR}/lz4hc.c)
target_include_directories(quarls_lz4 PUBLIC ${LZ4_DIR})

# The plug-ins' platform-free code (their header and row parsing) too.
file(GLOB plugin_portable CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/plugins/*/portable/*.cpp)
list(APPEND QUARLS_PORTABLE_SOURCES ${plugin_portable})

add_library(quarls_portable_fuzz STATIC ${QUARLS_PORTABLE_SOURCES})
target_include_directories(quarls_portable_fuzz PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(quarls_portable_fuzz PRIVATE ${QUARLS_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_libraries(quarls_portable_fuzz PUBLIC quarls_lz4 ZLIB::ZLIB)

file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
set(QUARLS_FUZZ_TARGETS "")
foreach(source ${fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${QUARLS_FUZZ_FLAGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE ${QUARLS_FUZZ_FLAGS} -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE quarls_portable_fuzz)
  list(APPEND QUARLS_FUZZ_TARGETS ${name})
endforeach()
add_custom_target(fuzz_targets DEPENDS ${QUARLS_FUZZ_TARGETS})
