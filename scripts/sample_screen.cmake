# The screen a sample shows when it first waits for a key, for the Welcome
# window's gallery: compiled with zubc, run in zubsim without keys.
#   cmake -DZUBC=... -DZUBSIM=... -DOUT=screen.png -DWORK=folder "-DSOURCES=a.zub;b.zub" -P sample_screen.cmake
file(REMOVE ${OUT})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${ZUBC} -q --name sample --no-ti92p -o ${WORK} ${SOURCES}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zubc could not compile ${SOURCES}:\n${output}")
endif()
# Without keys the run ends at the first wait for one (exit status 1); the
# screen is written there.
execute_process(COMMAND ${ZUBSIM} --screen ${OUT} --scale 1 ${WORK}/sample.89z
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE output)
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "zubsim wrote no screen for ${SOURCES} (status ${status}):\n${output}")
endif()
