find_package(PkgConfig REQUIRED)
pkg_check_modules(LAME REQUIRED IMPORTED_TARGET lame)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
orvy_add_test(orvy_voice_test
              SOURCES album_test.cpp mp3_test.cpp assemble_test.cpp render_lesson_test.cpp
                      voice_tool_test.cpp
              LIBS orvy_voice_lib PkgConfig::LAME PkgConfig::TAGLIB)
add_dependencies(orvy_voice_test orvy_voice)
