# Every package scripts/install-deps names is one dpkg reports as installed once the script has run. A
# virtual package never is, and would make every `make run` and `make test` call apt-get again.
# Run by ctest with -DSCRIPT=….
execute_process(COMMAND bash ${SCRIPT} --missing RESULT_VARIABLE result OUTPUT_VARIABLE missing ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install-deps --missing: ${errors}")
endif()
if(NOT missing STREQUAL "")
    message(FATAL_ERROR "install-deps names packages dpkg does not report as installed:\n${missing}")
endif()
