# The platform-free layer built natively: its tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the benchmarks (optimised, no
# sanitizers).
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)

find_package(ZLIB REQUIRED)

# LZ4 from Debian's source package, as in the DLL.
set(LZ4_DIR ${CMAKE_SOURCE_DIR}/third_party/lz4/lib)
add_library(quarls_lz4 STATIC ${LZ4_DIR}/lz4.c ${LZ4_DIR}/lz4hc.c)
target_include_directories(quarls_lz4 PUBLIC ${LZ4_DIR})
set_target_properties(quarls_lz4 PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(QUARLS_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# The plug-ins' platform-free code (their header and row parsing) too.
file(GLOB plugin_portable CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/plugins/*/portable/*.cpp)
list(APPEND QUARLS_PORTABLE_SOURCES ${plugin_portable})

add_library(quarls_portable_asan STATIC ${QUARLS_PORTABLE_SOURCES})
target_include_directories(quarls_portable_asan PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(quarls_portable_asan PRIVATE -g ${QUARLS_SANITIZE} -Wall -Wextra)
target_link_libraries(quarls_portable_asan PUBLIC quarls_lz4 ZLIB::ZLIB)

add_library(quarls_portable STATIC ${QUARLS_PORTABLE_SOURCES})
target_include_directories(quarls_portable PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(quarls_portable PRIVATE -O2 -Wall -Wextra)
target_link_libraries(quarls_portable PUBLIC quarls_lz4 ZLIB::ZLIB)

file(GLOB native_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/portable/*_test.cpp)
add_executable(native_tests ${native_tests})
target_compile_options(native_tests PRIVATE -g ${QUARLS_SANITIZE})
target_link_options(native_tests PRIVATE ${QUARLS_SANITIZE})
target_link_libraries(native_tests PRIVATE quarls_portable_asan GTest::gtest GTest::gtest_main
                      Threads::Threads)

file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
add_executable(quarls_bench ${bench_sources})
# Peer libraries that the rendering benchmarks measure against.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(quarls_bench PRIVATE quarls_portable benchmark::benchmark Threads::Threads
                      PkgConfig::PIXMAN PkgConfig::SDL2)
