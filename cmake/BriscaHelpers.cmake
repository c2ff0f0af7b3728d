# Warnings and sanitizers for our own targets only.
function(brisca_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # GCC 12 reports overlapping copies inside std::string's own operator+ and
  # assign when optimising (GCC bug 105651); the copies are the library's and
  # sound, so that one check is left to later compilers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # libFuzzer's coverage and the sanitizers reach every library a fuzz target
  # runs, so a finding may lie anywhere in it.
  if(BRISCA_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE
      -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(BRISCA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Qt strictness for every target that uses Qt.
function(brisca_qt_defaults target)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_CONTEXTLESS_CONNECT)
endfunction()

# One way to add a test program: GoogleTest, discovered at test time, and any
# GUI always on the offscreen platform.
function(brisca_add_test name)
  add_executable(${name} ${ARGN})
  brisca_target_defaults(${name})
  target_link_libraries(${name} PRIVATE brisca_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

# The same for tests of Qt widgets: a QApplication exists before any test runs.
function(brisca_add_qt_test name)
  add_executable(${name} ${ARGN})
  brisca_target_defaults(${name})
  brisca_qt_defaults(${name})
  target_link_libraries(${name} PRIVATE brisca_qt_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
