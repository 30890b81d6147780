orvy_add_bench(orvy_voice_bench SOURCES lesson_audio_bench.cpp LIBS orvy_voice_lib orvy::lame)
orvy_add_bench(orvy_caps_bench SOURCES caps_bench.cpp LIBS orvy_voice_lib)
orvy_program_paths(orvy_voice_bench orvy_voice)
orvy_add_bench(orvy_loudness_bench SOURCES loudness_bench.cpp
               LIBS orvy_voice_lib orvy::lame orvy::taglib orvy::ebur128)
orvy_program_paths(orvy_loudness_bench orvy_voice)
