# Helpers shared by every folder's CMakeLists.

# skarrow_library(NAME [src...]): one static library per folder of src/, included from src/.
# Without sources it takes every .cpp of the folder and its sub-folders. The folder's CMakeLists
# links the libraries it uses, all of them below it in SKARROW_LAYERS (skarrow_check_layers).
function(skarrow_library name)
  set(sources ${ARGN})
  if(NOT sources)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()

# Fails the configuration when a layer links a library at or above its own place in the order.
function(skarrow_check_layers)
  set(rank 0)
  foreach(layer ${SKARROW_LAYERS})
    set(rank_${layer} ${rank})
    math(EXPR rank "${rank} + 1")
  endforeach()
  foreach(layer ${SKARROW_LAYERS})
    if(NOT TARGET ${layer})
      continue()
    endif()
    get_target_property(deps ${layer} LINK_LIBRARIES)
    foreach(dep ${deps})
      if(DEFINED rank_${dep} AND NOT rank_${dep} LESS rank_${layer})
        message(FATAL_ERROR "layer ${layer} links ${dep}, which is not below it in SKARROW_LAYERS")
      endif()
    endforeach()
  endforeach()
endfunction()

# skarrow_program(TARGET): what every program of the engine takes besides its libraries: the
# replaced operator new/delete family, linked as an object (an archive member would never be
# picked, the C++ runtime already defines them).
function(skarrow_program target)
  if(SKARROW_REPLACE_NEW)
    target_link_libraries(${target} PRIVATE $<TARGET_OBJECTS:base_new> base)
    target_compile_definitions(${target} PRIVATE SKARROW_REPLACE_NEW=1)
  endif()
endfunction()

# skarrow_test(NAME [XVFB] LIBS lib... [SOURCES src...]): a GoogleTest binary linking the given engine
# libraries (and through them the layers below); without sources it takes every .cpp of the
# current folder. Each binary runs as SKARROW_TEST_SHARDS ctest entries (GoogleTest's sharding),
# so a few processes run all its cases instead of one process per case. XVFB: in CI, where no
# display is open, the binary runs under a virtual X server (its window tests skip without one).
set(SKARROW_TEST_SHARDS 4 CACHE STRING "ctest entries per test binary")
function(skarrow_test name)
  cmake_parse_arguments(ARG "XVFB" "" "LIBS;SOURCES" ${ARGN})
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  skarrow_program(${name})
  if(ARG_XVFB)
    skarrow_add_test_shards(${name} --xvfb)
  else()
    skarrow_add_test_shards(${name})
  endif()
endfunction()

# Registers a test binary as SKARROW_TEST_SHARDS ctest entries <name>/<i>. Each runs one shard of
# the binary's cases with GoogleTest's own output, so a failure names its cases. Extra arguments go
# to scripts/run_test_shard.sh before the binary (--xvfb).
function(skarrow_add_test_shards name)
  math(EXPR last "${SKARROW_TEST_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}/${i} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run_test_shard.sh ${ARGN} $<TARGET_FILE:${name}>)
    set_tests_properties(${name}/${i} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${SKARROW_TEST_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
