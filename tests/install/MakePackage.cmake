# Makes the Debian package into OUTPUT, afresh, and checks that exactly one
# came out. Run by the test suite as the fixture of the package tests.
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${CONFIG}" -B "${OUTPUT}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed (${status}):\n${output}\n${errors}")
endif()
file(GLOB packages "${OUTPUT}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${OUTPUT}, found: ${packages}\n${output}")
endif()
message(STATUS "made ${packages}")
