# tvx_library(NAME DIR [DEPS ...]): one static library from every .cpp directly in DIR.
function(tvx_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# tvx_tests(LABEL [DEPS ...] [MAIN file]): one GoogleTest program from every test_*.cpp in the
# current folder, registered with CTest under LABEL. Its main is MAIN (another folder's, where
# it serves as it is), else the folder's main.cpp, which installs what the libraries under test
# call above themselves, or else the plain one of tests/support.
function(tvx_tests label)
  cmake_parse_arguments(A "" "MAIN" "DEPS;ENV" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(A_MAIN)
    list(APPEND srcs ${A_MAIN})
  elseif(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  else()
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/tests/support/main.cpp)
  endif()
  set(exe tests_${label})
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE tvx_testsupport ${A_DEPS} GTest::gtest GTest::gmock)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE
    TVX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}"
    TVX_TREE="${TVX_TREE}"
    TVX_BIN_DIR="${TVX_TREE}/bin")
  if(A_ENV)
    gtest_discover_tests(${exe} PROPERTIES LABELS ${label} ENVIRONMENT "${A_ENV}" DISCOVERY_TIMEOUT 60)
  else()
    gtest_discover_tests(${exe} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# tvx_own_cxx_runtime(TARGET ...): console programs that load no shared library at run time
# carry the C++ run-time in themselves, so that the loader maps and binds only the C library when
# they start (the preprocessor: each query and each compile starts it; about 1.6 million
# instructions and some 40 page faults a start). Not for programs that may load a C++ library
# by name (the report viewer's, which the query runner and the formatters load for an XML
# report's preview): two copies of the run-time in one process are not safe. Sanitizer builds
# keep the shared run-time.
function(tvx_own_cxx_runtime)
  if(TVX_SANITIZE)
    return()
  endif()
  foreach(t ${ARGN})
    target_link_options(${t} PRIVATE -static-libstdc++ -static-libgcc)
  endforeach()
endfunction()
