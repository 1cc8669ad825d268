# Shared helpers so every area's CMakeLists stays a few lines long.

# Adds every immediate subdirectory of the current source dir that has a CMakeLists.txt.
function(bx_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Every .cpp under dir, leaving out subfolders that are areas of their own (they have a CMakeLists.txt).
function(bx_collect_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  foreach(l ${lists})
    get_filename_component(sub ${l} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# bx_library(name DIR dir [LIBS ...]): a static library of every .cpp under dir (recursively).
function(bx_library name)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  bx_collect_sources(srcs ${A_DIR})
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# bx_test(name DIR dir LIBS ... [LABELS ...] [PCH <header> ...] [SLOW]): one gtest executable of every .cpp under
# dir. SLOW tests (real windows, whole roads) start first, so a long one does not run alone at the end.
# Test files all pull in gtest and most of them JSON; a precompiled header per test program halves the build.
function(bx_test name)
  cmake_parse_arguments(A "SLOW" "DIR" "LIBS;LABELS;PCH" ${ARGN})
  bx_collect_sources(srcs ${A_DIR})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  list(LENGTH srcs count)
  if(count GREATER 2)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <nlohmann/json.hpp> <string> <vector> <memory>
                                              <functional> ${A_PCH})
  endif()
  # Test code compiles at -O1 in optimised trees; the libraries it tests keep the tree's level. -O3 on the test
  # bodies doubled their compile time and finds nothing -O1 does not.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  # Merged sources: each test file would otherwise compile gtest, the JSON library and our headers anew.
  if(BX_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BX_UNITY_BATCH})
    # g++ takes a test file's fixtures, in its anonymous namespace, for a header's once the file is included.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  # Test properties given to gtest_discover_tests cannot hold lists, so the labels go on the directory.
  set_property(DIRECTORY APPEND PROPERTY LABELS ${A_LABELS})
  set(cost 0)
  if(A_SLOW)
    set(cost 1000)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "BX_BINARY_DIR=${PROJECT_BINARY_DIR}" COST ${cost})
endfunction()

# bx_bench(name DIR dir LIBS ...): one Google Benchmark executable.
function(bx_bench name)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  bx_collect_sources(srcs ${A_DIR})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
