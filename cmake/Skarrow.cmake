# Helpers shared by every folder's CMakeLists.

set_property(GLOBAL PROPERTY SKARROW_ENGINE_LIBS "")

# skarrow_library(NAME [src...]): one static library per folder of src/, included from src/.
# Without sources it takes every .cpp of the folder and its sub-folders.
function(skarrow_library name)
  set(sources ${ARGN})
  if(NOT sources)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  set_property(GLOBAL APPEND PROPERTY SKARROW_ENGINE_LIBS ${name})
endfunction()

# skarrow_engine: every engine library in one rescanned link group.
function(skarrow_engine_group)
  get_property(libs GLOBAL PROPERTY SKARROW_ENGINE_LIBS)
  add_library(skarrow_engine INTERFACE)
  string(JOIN "," joined ${libs})
  target_link_libraries(skarrow_engine INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
  target_include_directories(skarrow_engine INTERFACE ${PROJECT_SOURCE_DIR}/src)
  if(SKARROW_REPLACE_NEW)
    # operator new/delete must be linked as an object, not picked from an archive on demand.
    target_link_libraries(skarrow_engine INTERFACE $<TARGET_OBJECTS:base_new>)
    target_compile_definitions(skarrow_engine INTERFACE SKARROW_REPLACE_NEW=1)
  endif()
endfunction()

# skarrow_test(NAME [src...]): a GoogleTest binary over the whole engine; without sources it takes
# every .cpp of the current folder.
function(skarrow_test name)
  set(sources ${ARGN})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE skarrow_engine GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
