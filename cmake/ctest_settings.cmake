# How CTest runs this project's tests: every TIMEOUT grows by the end-to-end runs' time factor,
# and a test's whole output is kept.

# KESTAVO_E2E_TIME_SCALE (default 1, at least 1, decimals allowed: 2.5) as read when configuring,
# in thousandths. The harness reads the same variable when the tests run (tests/e2e/timing.py), so
# a build is configured again after it changes (./test does on every run).
set(kestavo_time_scale "$ENV{KESTAVO_E2E_TIME_SCALE}")
if(kestavo_time_scale STREQUAL "")
    set(kestavo_time_scale 1)
endif()
if(NOT kestavo_time_scale MATCHES "^([0-9]+)(\\.([0-9]*))?$")
    message(FATAL_ERROR "KESTAVO_E2E_TIME_SCALE is '${kestavo_time_scale}': a number such as 2 "
                        "or 2.5 is expected")
endif()
set(kestavo_scale_whole ${CMAKE_MATCH_1})
set(kestavo_scale_fraction "${CMAKE_MATCH_3}000")
string(SUBSTRING "${kestavo_scale_fraction}" 0 3 kestavo_scale_thousandths)
# (A leading 1 keeps a fraction such as 050 from reading as anything but fifty.)
math(EXPR KESTAVO_TIME_SCALE_MILLI
     "${kestavo_scale_whole} * 1000 + 1${kestavo_scale_thousandths} - 1000")
# Digits beyond the thousandths round up: a bound here is never below the harness's own.
string(SUBSTRING "${kestavo_scale_fraction}" 3 -1 kestavo_scale_rest)
if(kestavo_scale_rest MATCHES "[1-9]")
    math(EXPR KESTAVO_TIME_SCALE_MILLI "${KESTAVO_TIME_SCALE_MILLI} + 1")
endif()
if(KESTAVO_TIME_SCALE_MILLI LESS 1000)
    message(FATAL_ERROR "KESTAVO_E2E_TIME_SCALE is ${kestavo_time_scale}: the time scale is a "
                        "factor of at least 1")
endif()
if(NOT KESTAVO_TIME_SCALE_MILLI EQUAL 1000)
    message(STATUS "Test bounds grow by KESTAVO_E2E_TIME_SCALE=${kestavo_time_scale}")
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
