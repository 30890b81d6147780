# Lesson audio: the lesson data, the job record and the one render pipeline,
# assembly in blocks, loudness, WAV and MP3 sinks, album names; the orvy_voice tool.

add_library(orvy_voice_lib STATIC
  album.cpp mp3.cpp assemble.cpp loudness.cpp layout_loudness.cpp lesson_data.cpp lesson_layout.cpp sinks.cpp
  playback_sink.cpp render_lesson.cpp palette.cpp timeline.cpp timeline_svg.cpp voice_tool.cpp)
target_link_libraries(orvy_voice_lib
  PUBLIC orvy_spoken orvy_speech orvy_lessons_lib morse_render_lib orvy_base
  PRIVATE orvy::lame orvy::taglib orvy::ebur128 orvy_warnings)

add_executable(orvy_voice main.cpp)
target_link_libraries(orvy_voice PRIVATE orvy_voice_lib orvy_warnings)
orvy_install_program(orvy_voice)
