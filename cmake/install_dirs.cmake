# Where an install puts things (relative to the install prefix), and how the
# programs find them again: relative to their own location, never through a
# path fixed at build time. The build tree mirrors the same layout around
# ORVY_BIN_DIR, so a program run from the build tree finds its resources too.
include(GNUInstallDirs)

set(ORVY_INSTALL_BINDIR bin)
set(ORVY_INSTALL_DATADIR share/ditmark)    # cover images and other resources
# ONNX Runtime, for our programs only. A folder below lib/ditmark: the
# package runs ldconfig for a library directly in a folder of /usr/lib, which
# a library found through RPATH does not need.
set(ORVY_INSTALL_PRIVATE_LIBDIR lib/ditmark/onnxruntime)

# The resource folder as the programs see it from their own folder.
file(RELATIVE_PATH ORVY_RESOURCES_FROM_PROGRAM /prefix/${ORVY_INSTALL_BINDIR}
     /prefix/${ORVY_INSTALL_DATADIR})
set(ORVY_BUILD_RESOURCE_DIR ${ORVY_BIN_DIR}/${ORVY_RESOURCES_FROM_PROGRAM})

# Installed programs find the private libraries beside them; the build tree's
# programs keep the absolute RPATH CMake gives them.
file(RELATIVE_PATH orvy_program_to_libs /prefix/${ORVY_INSTALL_BINDIR}
     /prefix/${ORVY_INSTALL_PRIVATE_LIBDIR})
set(CMAKE_INSTALL_RPATH "$ORIGIN/${orvy_program_to_libs}")

# orvy_install_program(target): a program users run, installed into bin/.
function(orvy_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${ORVY_INSTALL_BINDIR})
  add_dependencies(${target} orvy_resources)
endfunction()

# orvy_program_paths(target program...): `target` learns where this build put
# each program that exists (ORVY_PROGRAM_<program>, a compile definition) and
# is built after them. Tests and benchmarks run programs through these.
function(orvy_program_paths target)
  foreach(program IN LISTS ARGN)
    if(TARGET ${program})
      target_compile_definitions(${target} PUBLIC
        ORVY_PROGRAM_${program}="$<TARGET_FILE:${program}>")
      add_dependencies(${target} ${program})
    endif()
  endforeach()
endfunction()
