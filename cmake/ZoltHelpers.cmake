# Small helpers shared by the areas of the build.

# zolt_add_test(NAME name SOURCES ... [LIBS ...] [GUI])
# One GoogleTest executable per area. GUI gives the tests a QApplication
# instead of a QCoreApplication. Every test runs with the offscreen Qt
# platform and knows where the sources, fixtures and built libraries are.
function(zolt_add_test)
  cmake_parse_arguments(ZT "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ZT_NAME} ${ZT_SOURCES} ${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp)
  target_link_libraries(${ZT_NAME} PRIVATE ${ZT_LIBS} GTest::gtest GTest::gmock Qt::Core Qt::Test)
  if(ZT_GUI)
    target_link_libraries(${ZT_NAME} PRIVATE Qt::Widgets)
    target_compile_definitions(${ZT_NAME} PRIVATE ZOLT_TEST_GUI=1)
  endif()
  target_include_directories(${ZT_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(${ZT_NAME} PRIVATE
    ZOLT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZOLT_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    ZOLT_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples"
    ZOLT_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}"
    ZOLT_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  # The test list is read at build time by running the executable outside the
  # test environment: give the listing the offscreen platform and the leak
  # suppressions too, or GUI and sanitizer builds fail before any test runs.
  set_target_properties(${ZT_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
  gtest_discover_tests(${ZT_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZOLT_LIB_PATH=${CMAKE_LIBRARY_OUTPUT_DIRECTORY};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()
