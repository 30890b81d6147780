orvy_add_test(orvy_voice_test
              SOURCES album_test.cpp mp3_test.cpp assemble_test.cpp render_lesson_test.cpp
                      timeline_test.cpp timeline_svg_test.cpp voice_tool_test.cpp loudness_test.cpp bad_input_test.cpp
                      band_lesson_test.cpp
              LIBS orvy_voice_lib orvy::lame orvy::taglib EXPAT::EXPAT)
