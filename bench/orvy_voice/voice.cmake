find_package(PkgConfig REQUIRED)
pkg_check_modules(LAME REQUIRED IMPORTED_TARGET lame)
orvy_add_bench(orvy_voice_bench SOURCES lesson_audio_bench.cpp LIBS PkgConfig::LAME)
add_dependencies(orvy_voice_bench orvy_voice)
