# Installs the manual pages, with the folders they name under the prefix
# they are installed to (cmake --install --prefix, or the package's /usr),
# compressed as Debian wants them. Run by cmake --install; the variables
# ZUB_MAN_* come from dist/CMakeLists.txt.
set(ZUB_MAN_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${ZUB_MAN_DATA_SUBDIR}")
# A folder of this installation's own: two may run at once.
string(RANDOM LENGTH 12 run)
set(work "${ZUB_MAN_BUILD}/${run}")
foreach(page ${ZUB_MAN_PAGES})
  set(out "${work}/${page}.1")
  configure_file("${ZUB_MAN_SOURCE}/${page}.1.in" "${out}" @ONLY)
  execute_process(COMMAND gzip -9nf "${out}" COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ZUB_MAN_DIR}/man1" TYPE FILE
       PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${out}.gz")
endforeach()
file(REMOVE_RECURSE "${work}")
