# The Welcome window's gallery of samples: each sample's screen, made at
# build time by zubc and zubsim (scripts/sample_screen.cmake), kept in
# build/sample-screens/ID.png where zubide finds it beside itself.
set(ZUB_SAMPLE_SCREENS ${CMAKE_BINARY_DIR}/sample-screens)
set(ZUB_SAMPLE_SCREEN_FILES)

# zub_sample_screen(ID SOURCE...): SOURCEs relative to samples/, as zubc takes them.
function(zub_sample_screen id)
  set(out ${ZUB_SAMPLE_SCREENS}/${id}.png)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/samples/ OUTPUT_VARIABLE sources)
  set(depends ${sources})
  foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    file(GLOB pictures CONFIGURE_DEPENDS ${folder}/*.png ${folder}/*/*.png)
    list(APPEND depends ${pictures})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DZUBC=$<TARGET_FILE:zubc> -DZUBSIM=$<TARGET_FILE:zubsim> -DOUT=${out}
            -DWORK=${ZUB_SAMPLE_SCREENS}/${id} "-DSOURCES=${sources}" -P ${CMAKE_SOURCE_DIR}/scripts/sample_screen.cmake
    DEPENDS zubc zubsim ${depends} ${CMAKE_SOURCE_DIR}/scripts/sample_screen.cmake
    COMMENT "Screen of the sample ${id}"
    VERBATIM)
  set(ZUB_SAMPLE_SCREEN_FILES ${ZUB_SAMPLE_SCREEN_FILES} ${out} PARENT_SCOPE)
endfunction()

# The samples of the gallery (ide/sample_gallery.cpp lists them with the same IDs).
zub_sample_screen(HelloWorld HelloWorld.zub)
zub_sample_screen(GuessNumber GuessNumber.zub)
zub_sample_screen(StringDemo StringDemo.zub)
zub_sample_screen(LoopsAndKeys LoopsAndKeys.zub)
zub_sample_screen(Scoreboard Scoreboard/1_Main.zub Scoreboard/2_Players.zub Scoreboard/3_Board.zub)
zub_sample_screen(SpriteGame SpriteGame/game.zubproj)
zub_sample_screen(CatchGame CatchGame/catch.zubproj)
add_custom_target(sample_screens ALL DEPENDS ${ZUB_SAMPLE_SCREEN_FILES})
# Installed beside the samples, where an installed zubide looks for them.
install(FILES ${ZUB_SAMPLE_SCREEN_FILES} DESTINATION ${ZUB_DATA_DIR}/sample-screens)
