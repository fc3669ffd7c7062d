include(GoogleTest)
find_package(GTest REQUIRED)

# One GoogleTest executable from every *_test.cpp in a folder.
#   qor_add_gtest_dir(NAME core_config_tests DIR tests/config LIBS qor_config)
function(qor_add_gtest_dir)
  cmake_parse_arguments(ARG "" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp ${ARG_DIR}/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${ARG_NAME} PRIVATE ${ARG_DIR})
  qor_warnings(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_NAME}" ENVIRONMENT "QOR_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
