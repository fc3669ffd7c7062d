include(GoogleTest)
find_package(GTest REQUIRED)

# One GoogleTest executable from every *_test.cpp in a folder, linked with the shared test support
# (tests/support); MAIN names a library with a main() of its own in place of GoogleTest's.
#   qor_add_gtest_dir(NAME core_config_tests DIR tests/config LIBS qor_config [MAIN target])
function(qor_add_gtest_dir)
  cmake_parse_arguments(ARG "" "NAME;DIR;MAIN" "LIBS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp ${ARG_DIR}/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} qor_test_support GTest::gtest ${ARG_MAIN} GTest::gmock)
  target_include_directories(${ARG_NAME} PRIVATE ${ARG_DIR})
  qor_warnings(${ARG_NAME})
  # Cases are named by their suites' name generators; CMake's "pretty values" would add each
  # parameter's raw bytes to the CTest name.
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS "${ARG_NAME}" ENVIRONMENT "QOR_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()

# One Qt Test executable per tst_*.cpp in a folder, run offscreen. The tests start the simulator
# and the core from the build's bin folder, so those (and any programs named in DEPENDS) are
# built first.
# WRAPPER names a command that runs each test (a private D-Bus session, say).
#   qor_add_qt_tests(DIR tests LABEL app LIBS qorapp [DEPENDS program...] [WRAPPER command...])
function(qor_add_qt_tests)
  cmake_parse_arguments(ARG "" "DIR;LABEL" "LIBS;DEPENDS;WRAPPER" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/tst_*.cpp)
  foreach(test_source IN LISTS sources)
    get_filename_component(test_name ${test_source} NAME_WE)
    qt_add_executable(${test_name} ${test_source})
    set_target_properties(${test_name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${test_name} PRIVATE ${ARG_LIBS} qor_test_support Qt6::Test qor_payload_key)
    target_include_directories(${test_name} PRIVATE ${CMAKE_SOURCE_DIR}/app/tests ${ARG_DIR})
    target_compile_definitions(${test_name} PRIVATE QOR_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    qor_warnings(${test_name})
    add_dependencies(${test_name} provider-sim qor-core ${ARG_DEPENDS})
    add_test(NAME ${test_name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${test_name}>)
    set_tests_properties(${test_name} PROPERTIES LABELS ${ARG_LABEL}
      # No test reaches the user's session bus (and keyring): a wrapper brings a bus of its own.
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QOR_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin;DBUS_SESSION_BUS_ADDRESS=unix:path=${CMAKE_BINARY_DIR}/no-session-bus")
  endforeach()
endfunction()
