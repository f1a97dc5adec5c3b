# How CTest runs this project's tests: every TIMEOUT grows by the end-to-end runs' time factor,
# and a test's whole output is kept.

# KESTAVO_E2E_TIME_SCALE (default 1, at least 1, decimals allowed: 2.5) as read when configuring,
# in thousandths, by the harness's own reader of it (tests/e2e/timing.py), which reads it again
# when the tests run: a build is configured again after it changes (./test does on every run).
execute_process(COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/e2e/timing.py
    OUTPUT_VARIABLE KESTAVO_TIME_SCALE_MILLI ERROR_VARIABLE kestavo_time_scale_error
    RESULT_VARIABLE kestavo_time_scale_status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT kestavo_time_scale_status EQUAL 0 OR NOT KESTAVO_TIME_SCALE_MILLI MATCHES "^[0-9]+$")
    message(FATAL_ERROR "tests/e2e/timing.py could not read the time scale: "
                        "${kestavo_time_scale_error}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/tests/e2e/timing.py)
if(NOT KESTAVO_TIME_SCALE_MILLI EQUAL 1000)
    message(STATUS "Test bounds grow by KESTAVO_E2E_TIME_SCALE=$ENV{KESTAVO_E2E_TIME_SCALE}")
endif()

# out = seconds (an integer, on an idle machine) times the time scale, rounded up.
function(kestavo_scaled_timeout out seconds)
    math(EXPR scaled "(${seconds} * ${KESTAVO_TIME_SCALE_MILLI} + 999) / 1000")
    set(${out} ${scaled} PARENT_SCOPE)
endfunction()

# CTest keeps only the first 300 KiB of a failed test's output in its records (the JUnit file, a
# dashboard's), and 1 KiB of a passed one's: 0 keeps all of it, as the console shows it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CTestCustom.cmake CONTENT [[
set(CTEST_CUSTOM_MAXIMUM_FAILED_TEST_OUTPUT_SIZE 0)
set(CTEST_CUSTOM_MAXIMUM_PASSED_TEST_OUTPUT_SIZE 0)
]])
