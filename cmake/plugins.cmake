# The library's own image plug-ins, <build>/bin/plugins/{bmp,png,jpeg}.ift:
# each built with the SDK only (its headers, the import library, no RTTI,
# the static runtime), so that the modules prove the SDK suffices.
include(${CMAKE_CURRENT_LIST_DIR}/sdk.cmake)

set(QUARLS_STB_DIR /usr/include/stb)
if(NOT EXISTS ${QUARLS_STB_DIR}/stb_image.h)
  message(FATAL_ERROR "stb's headers are missing: install libstb-dev")
endif()
set(QUARLS_PLUGIN_DIR ${CMAKE_BINARY_DIR}/bin/plugins)
set(plugin_common ${CMAKE_SOURCE_DIR}/plugins/common)

# name: the folder under plugins/ and the module's base name; the extra
# arguments are shared sources it compiles too.
set(QUARLS_IMAGE_PLUGINS "")
function(quarls_image_plugin name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/plugins/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/plugins/${name}/portable/*.cpp)
  set(target ${name}_plugin)
  add_library(${target} SHARED ${sources} ${plugin_common}/plugin_entry.cpp ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".ift"
                        RUNTIME_OUTPUT_DIRECTORY ${QUARLS_PLUGIN_DIR})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_include_directories(${target} SYSTEM PRIVATE ${QUARLS_STB_DIR})
  target_compile_options(${target} PRIVATE ${QUARLS_COMMON_FLAGS} -fno-rtti)
  target_link_libraries(${target} PRIVATE quarls_import ${QUARLS_STATIC_RUNTIME})
  set(QUARLS_IMAGE_PLUGINS ${QUARLS_IMAGE_PLUGINS} ${target} PARENT_SCOPE)
endfunction()

quarls_image_plugin(bmp)
quarls_image_plugin(png ${plugin_common}/stb_filter.cpp)
quarls_image_plugin(jpeg ${plugin_common}/stb_filter.cpp)

# The library's own sound plug-ins, <build>/bin/plugins/<name>.sft, built the
# same way. The Ogg plug-in decodes with stb_vorbis.
set(QUARLS_SOUND_PLUGINS "")
function(quarls_sound_plugin name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/plugins/${name}/*.cpp
       ${CMAKE_SOURCE_DIR}/plugins/${name}/portable/*.cpp)
  set(target ${name}_sound_plugin)
  add_library(${target} SHARED ${sources} ${plugin_common}/plugin_entry.cpp ${ARGN})
  target_compile_definitions(${target} PRIVATE QUARLS_PLUGIN_FILTER_CLASS=CSoundFilter)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".sft"
                        RUNTIME_OUTPUT_DIRECTORY ${QUARLS_PLUGIN_DIR})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_include_directories(${target} SYSTEM PRIVATE ${QUARLS_STB_DIR})
  target_compile_options(${target} PRIVATE ${QUARLS_COMMON_FLAGS} -fno-rtti)
  target_link_libraries(${target} PRIVATE quarls_import ${QUARLS_STATIC_RUNTIME})
  set(QUARLS_SOUND_PLUGINS ${QUARLS_SOUND_PLUGINS} ${target} PARENT_SCOPE)
endfunction()

quarls_sound_plugin(wav)
quarls_sound_plugin(ogg)

# The library ships with its plug-ins: building it builds them.
add_custom_target(image_plugins DEPENDS ${QUARLS_IMAGE_PLUGINS})
add_custom_target(sound_plugins DEPENDS ${QUARLS_SOUND_PLUGINS})
add_dependencies(quarls image_plugins sound_plugins)
if(TARGET sound_tests)
  add_dependencies(sound_tests sound_plugins)
endif()
# The channel tests load the raw PCM test plug-in of the sound tests.
if(TARGET channels_tests AND TARGET sound_plugin_rpcm)
  add_dependencies(channels_tests sound_plugin_rpcm)
endif()
if(TARGET plugins_tests)
  add_dependencies(plugins_tests image_plugins)
endif()
# The plug-in tests make and decode PNG and JPEG files with stb themselves;
# the sound tests decode the Ogg test file with stb_vorbis themselves.
if(TARGET plugins_tests)
  target_include_directories(plugins_tests SYSTEM PRIVATE ${QUARLS_STB_DIR})
endif()
if(TARGET sound_tests)
  target_include_directories(sound_tests SYSTEM PRIVATE ${QUARLS_STB_DIR})
endif()
# Sound files the tests and the demo play, beside the programs.
file(COPY ${CMAKE_SOURCE_DIR}/tests/sound/data/ DESTINATION ${CMAKE_BINARY_DIR}/bin/sounds)
