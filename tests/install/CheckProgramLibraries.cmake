# The libraries the program names for the loader to map before main: none of those that only the modules
# loaded on first use need (poppler and qpdf, Tesseract and its OpenMP runtime, the browser engine).
# Run by ctest with -DPROGRAM=….
execute_process(COMMAND readelf --dynamic ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf: ${output}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${output}")
if(NOT needed)
    message(FATAL_ERROR "readelf names no library the program needs: ${output}")
endif()
foreach(library poppler qpdf tesseract lept gomp Qt6WebEngine)
    foreach(entry IN LISTS needed)
        if(entry MATCHES "\\[lib${library}")
            message(FATAL_ERROR "the program loads a module's library at start: ${entry}")
        endif()
    endforeach()
endforeach()
