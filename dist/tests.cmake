# Checks of what is installed: each program's --help against its manual page
# and its bash completion, the desktop files against their validators, and an
# installation into a temporary DESTDIR whose programs are run. Not in the
# sanitizer and fuzzer builds: they check the code, not what is shipped.
if(ZUB_SANITIZE OR ZUB_LIBFUZZER)
  return()
endif()
set(checks ${CMAKE_CURRENT_SOURCE_DIR}/tests)
set(programs zubc zubsim)
foreach(program zubide zubsend)
  if(TARGET ${program})
    list(APPEND programs ${program})
  endif()
endforeach()
foreach(program ${programs})
  add_test(NAME dist.man.${program}
    COMMAND ${checks}/check_man_pages.sh $<TARGET_FILE:${program}> ${DIST}/man/${program}.1)
endforeach()
set(completed $<TARGET_FILE:zubc> $<TARGET_FILE:zubsim>)
if(TARGET zubsend)
  list(APPEND completed $<TARGET_FILE:zubsend>)
endif()
add_test(NAME dist.completion COMMAND ${checks}/check_completion.sh ${CMAKE_CURRENT_SOURCE_DIR}/completion ${completed})
if(TARGET zubide)
  add_test(NAME dist.desktop_files
    COMMAND ${checks}/check_desktop_files.sh ${DIST}/${ZUB_APP_ID}.desktop ${DIST}/${ZUB_APP_ID}.metainfo.xml
            ${CMAKE_CURRENT_SOURCE_DIR}/desktop/zub-basic.xml)
  set_tests_properties(dist.desktop_files PROPERTIES SKIP_RETURN_CODE 77)
endif()
add_test(NAME dist.install COMMAND ${checks}/check_install.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${ZUB_APP_ID})
set_tests_properties(dist.install PROPERTIES TIMEOUT 120)
