# Compiler settings shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The test executables share a precompiled header, which ccache caches only with these settings.
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
endif()

# Static libraries end up inside shared plug-ins.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Plug-ins export only EntryPointFunc.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Several algorithms rely on exact single float steps: no contraction, no fast maths.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
# The CI build (scripts/test.sh) fails on any warning; other builds only show them, so that a newer
# compiler's new warnings do not stop a user's build.
option(QUORVALE_WERROR "Treat compiler warnings as errors" OFF)
if(QUORVALE_WERROR)
  add_compile_options(-Werror)
endif()

# The sanitizer and fuzz builds carry line tables only (-g1): their reports still name function, file
# and line, and compiling and linking them takes far less time and disk than full debug info.
option(QUORVALE_FULL_DEBUG_INFO "Full debug info (-g) in the sanitizer and fuzz builds, for a debugger" OFF)
if((QUORVALE_SANITIZE OR QUORVALE_FUZZ) AND NOT QUORVALE_FULL_DEBUG_INFO)
  add_compile_options(-g1)
endif()

# lld links the many test executables and plug-ins several times faster than the default linker.
option(QUORVALE_USE_LLD "Link with lld when the compiler can" ON)
if(QUORVALE_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QUORVALE_HAVE_LLD)
  if(QUORVALE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# float-cast-overflow is not part of GCC's "undefined" group: it is named on its own.
if(QUORVALE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fsanitize=float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined -fsanitize=float-cast-overflow)
endif()

# libFuzzer build (build-fuzz): every library carries the fuzzer's coverage hooks and the sanitizers;
# only the targets in fuzz/ link the fuzzer's main. UBSan findings abort, so the fuzzer sees them.
if(QUORVALE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVALE_FUZZ needs clang: CC=clang CXX=clang++ cmake ...")
  endif()
  if(QUORVALE_SANITIZE OR QUORVALE_SANITIZE_THREAD)
    message(FATAL_ERROR "QUORVALE_FUZZ brings its own sanitizers: leave QUORVALE_SANITIZE* off")
  endif()
  set(QUORVALE_FUZZ_SANITIZERS address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=fuzzer-no-link,${QUORVALE_FUZZ_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QUORVALE_FUZZ_SANITIZERS})
endif()

# ThreadSanitizer build (build-tsan, `ctest -L tsan`); it cannot share a build with AddressSanitizer.
option(QUORVALE_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(QUORVALE_SANITIZE_THREAD)
  if(QUORVALE_SANITIZE)
    message(FATAL_ERROR "QUORVALE_SANITIZE_THREAD and QUORVALE_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(Threads REQUIRED)

# Link options of every plug-in module. clang leaves the sanitizer runtimes out of shared objects (the
# executable that loads them supplies them), so the fuzz build cannot ask for every symbol defined.
if(QUORVALE_FUZZ)
  set(QUORVALE_MODULE_LINK_OPTIONS -Wl,--exclude-libs,ALL)
else()
  set(QUORVALE_MODULE_LINK_OPTIONS -Wl,--no-undefined -Wl,--exclude-libs,ALL)
endif()

# Standard headers most sources include, precompiled once for every layer library (with GCC): parsing
# them is most of a small source's compile time. Only headers that declare names in std:: alone, never
# the C library's global names (<cmath>), and not <filesystem>, which brings std::quoted into argument-
# dependent lookup beside the project's own quoting helpers.
set(QUORVALE_STD_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <condition_variable> <deque> <functional> <iterator> <limits>
  <list> <map> <memory> <mutex> <numeric> <optional> <set> <sstream> <fstream> <stdexcept> <string>
  <string_view> <thread> <tuple> <type_traits> <unordered_map> <unordered_set> <utility> <variant> <vector>)
set(QUORVALE_LAYER_PCH OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(QUORVALE_LAYER_PCH ON)
  set(_pch_source ${CMAKE_BINARY_DIR}/quorvale_layer_pch.cpp)
  if(NOT EXISTS ${_pch_source})
    file(WRITE ${_pch_source} "// The layers' precompiled header's own source; it defines nothing.\n")
  endif()
  add_library(quorvale_layer_pch STATIC ${_pch_source})
  set(_pch_list)
  foreach(_h ${QUORVALE_STD_PCH_HEADERS})
    string(REPLACE ">" "$<ANGLE-R>" _h "${_h}")
    list(APPEND _pch_list "$<$<COMPILE_LANGUAGE:CXX>:${_h}>")
  endforeach()
  target_precompile_headers(quorvale_layer_pch PRIVATE ${_pch_list})
endif()

# quorvale_add_layer(name [DIRS folder...] [EXCLUDE folder...] LINKS...): one static library per
# layer, made of every .cpp below the given folders of the calling folder (all of it when no DIRS are
# given) except those under a folder given in EXCLUDE. A layer with no sources yet is an interface
# library that carries its links. docs/architecture.md lists the layers and what each may link.
function(quorvale_add_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LINKS;EXCLUDE" ${ARGN})
  if(NOT L_DIRS)
    set(L_DIRS .)
  endif()
  set(_srcs)
  foreach(_dir ${L_DIRS})
    # Normalised, so that EXCLUDE's prefixes match the found paths (no "/./" inside them).
    get_filename_component(_base ${CMAKE_CURRENT_SOURCE_DIR}/${_dir} ABSOLUTE)
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS ${_base}/*.cpp ${_base}/*.c)
    list(APPEND _srcs ${_found})
  endforeach()
  foreach(_ex ${L_EXCLUDE})
    list(FILTER _srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_ex}/")
  endforeach()
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    if(QUORVALE_LAYER_PCH)
      target_precompile_headers(${name} REUSE_FROM quorvale_layer_pch)
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_LINKS})
  endif()
endfunction()

# quorvale_add_plugin(target [DIR folder] DESCRIPTOR file SOURCES...): an effect plug-in in the
# plug-in folder (or in DIR). The descriptor is the plug-in's sidecar that the host reads before
# loading it.
function(quorvale_add_plugin target)
  cmake_parse_arguments(P "" "DIR;DESCRIPTOR" "SOURCES;LINKS" ${ARGN})
  if(NOT P_DIR)
    set(P_DIR ${QUORVALE_PLUGIN_DIR})
  endif()
  add_library(${target} MODULE ${P_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${P_DIR})
  target_link_libraries(${target} PRIVATE ${P_LINKS})
  # --as-needed: a plug-in depends only on the shared libraries its code calls, so the controls
  # builds, which reach the OpenGL layer's archive but none of its code, do not load EGL or GL.
  target_link_options(${target} PRIVATE ${QUORVALE_MODULE_LINK_OPTIONS} -Wl,--as-needed)
  configure_file(${P_DESCRIPTOR} ${P_DIR}/${target}.plugin COPYONLY)
endfunction()

# quorvale_add_test(name SOURCES... LINKS... [LABELS...] [SHARDS n]): one GoogleTest executable per
# area. CTest runs it in n processes (default 2), each taking its share of the cases (GoogleTest's
# sharding), so that a run starts few processes; QUORVALE_TEST_PER_CASE makes one CTest test of every
# case instead, each in a process of its own.
option(QUORVALE_TEST_PER_CASE "One CTest test, in its own process, per GoogleTest case" OFF)
function(quorvale_add_test name)
  cmake_parse_arguments(T "" "SHARDS" "SOURCES;LINKS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_SOURCES})
  if(TARGET quorvale_test_pch)
    target_precompile_headers(${name} REUSE_FROM quorvale_test_pch)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LINKS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    QUORVALE_PLUGIN_DIR="${QUORVALE_PLUGIN_DIR}"
    QUORVALE_STANDIN_DIR="${QUORVALE_STANDIN_DIR}"
    QUORVALE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUORVALE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata"
    QUORVALE_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  if(QUORVALE_TEST_PER_CASE)
    include(GoogleTest)
    # The lighting-table cache of every test stays in the build folder, not the user's cache.
    set(_props TIMEOUT 600 ENVIRONMENT "QUORVALE_CACHE_DIR=${CMAKE_BINARY_DIR}/test-output/table-cache")
    if(T_LABELS)
      list(APPEND _props LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 PROPERTIES ${_props})
    return()
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 2)
  endif()
  math(EXPR _last "${T_SHARDS} - 1")
  foreach(_i RANGE ${_last})
    set(_test ${name}.${_i})
    add_test(NAME ${_test} COMMAND ${name} --gtest_brief=1)
    set(_env "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${_i}"
             "QUORVALE_CACHE_DIR=${CMAKE_BINARY_DIR}/test-output/table-cache")
    if(QUORVALE_SANITIZE_THREAD)
      list(APPEND _env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
    endif()
    set_tests_properties(${_test} PROPERTIES TIMEOUT 1800 ENVIRONMENT "${_env}")
    if(T_LABELS)
      set_tests_properties(${_test} PROPERTIES LABELS "${T_LABELS}")
    endif()
  endforeach()
endfunction()

# quorvale_add_test_plugin(target DIR folder (NAME text MATCH text | DESCRIPTOR file) SOURCES...
#   LINKS... [DEFINES...]): an effect built only for the tests, in a plug-in folder of its own.
function(quorvale_add_test_plugin target)
  cmake_parse_arguments(P "" "DIR;NAME;MATCH;DESCRIPTOR" "SOURCES;LINKS;DEFINES" ${ARGN})
  file(MAKE_DIRECTORY ${P_DIR})
  add_library(${target} MODULE ${P_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${P_DIR})
  target_link_libraries(${target} PRIVATE ${P_LINKS})
  target_link_options(${target} PRIVATE ${QUORVALE_MODULE_LINK_OPTIONS})
  if(P_DEFINES)
    target_compile_definitions(${target} PRIVATE ${P_DEFINES})
  endif()
  if(P_DESCRIPTOR)
    configure_file(${P_DESCRIPTOR} ${P_DIR}/${target}.plugin COPYONLY)
  else()
    file(WRITE ${P_DIR}/${target}.plugin
      "name=${P_NAME}\nmatch_name=${P_MATCH}\ncategory=Tests\nentry=EntryPointFunc\n")
  endif()
endfunction()
