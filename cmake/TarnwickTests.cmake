# SPDX-License-Identifier: MIT
# tarnwick_add_test(NAME name SOURCES ... LIBS ... [QT])
# One GoogleTest executable per area, registered with CTest; each test carries its
# executable's name as a label, so a run can take one area (ctest -L fs_tests). QT tests get
# the offscreen platform and a private runtime folder, without which Qt aborts on a machine
# with no display; the test binary sets them itself (QtTestEnvironment.cpp), so it runs the
# same by hand.
function(tarnwick_add_test)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_QT)
    list(APPEND T_SOURCES ${PROJECT_SOURCE_DIR}/cmake/QtTestEnvironment.cpp)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main tarnwick_warnings)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 LABELS ${T_NAME})
endfunction()
