# Every library the project builds against, looked up once, here. A missing
# one stops the configure step and names the Debian package that brings it
# (scripts/bootstrap installs them all), rather than letting a module drop out.
#
# Imported targets made here are seen by every folder below the top one:
#   ICU::uc ICU::i18n ICU::data, nlohmann_json::nlohmann_json, CURL::libcurl,
#   Threads::Threads, orvy::zip, orvy::lame, orvy::ebur128, orvy::taglib, orvy::qrencode,
#   orvy::espeak_ng, orvy::onnxruntime (with ORVY_WITH_PIPER), Qt6::Widgets,
#   Qt6::Multimedia and Qt6::Test (with ORVY_WITH_GUI), GTest::gtest and EXPAT::EXPAT (with
#   tests),
#   benchmark::benchmark and orvy::xcb (with benchmarks).

# Stops the configure step when `found` is false.
function(orvy_require found what package)
  if(NOT found)
    message(FATAL_ERROR "${what} not found: install the Debian package ${package} "
                        "(scripts/bootstrap installs every dependency).")
  endif()
endfunction()

find_package(PkgConfig QUIET)
orvy_require("${PKG_CONFIG_FOUND}" "pkg-config" pkg-config)

# A pkg-config module as the imported target orvy::<name>.
function(orvy_pkg name module package)
  pkg_check_modules(ORVY_PKG_${name} QUIET IMPORTED_TARGET GLOBAL ${module})
  orvy_require("${ORVY_PKG_${name}_FOUND}" "${module} (pkg-config)" ${package})
  add_library(orvy::${name} ALIAS PkgConfig::ORVY_PKG_${name})
endfunction()

find_package(Threads REQUIRED)

find_package(ICU QUIET COMPONENTS uc i18n data)
orvy_require("${ICU_FOUND}" "ICU" libicu-dev)

find_package(nlohmann_json QUIET)
orvy_require("${nlohmann_json_FOUND}" "nlohmann/json" nlohmann-json3-dev)

find_package(CURL QUIET)
orvy_require("${CURL_FOUND}" "libcurl" libcurl4-openssl-dev)

# Debian's libzip CMake package names tools it does not ship; pkg-config serves.
orvy_pkg(zip libzip libzip-dev)
orvy_pkg(lame lame libmp3lame-dev)
# Loudness (EBU R128 / ITU-R BS.1770) of the lessons and their ReplayGain tags.
orvy_pkg(ebur128 libebur128 libebur128-dev)
orvy_pkg(taglib taglib libtag1-dev)
orvy_pkg(qrencode libqrencode libqrencode-dev)

# The Piper voice engine: libespeak-ng turns text into phonemes, ONNX Runtime
# runs the voice model. ONNX Runtime is not packaged for Debian 12;
# scripts/bootstrap puts it in the project-local prefix .deps/onnxruntime.
if(ORVY_WITH_PIPER)
  find_path(ESPEAK_NG_INCLUDE_DIR espeak-ng/speak_lib.h)
  find_library(ESPEAK_NG_LIBRARY espeak-ng)
  orvy_require("${ESPEAK_NG_LIBRARY}" "libespeak-ng" libespeak-ng-dev)
  orvy_require("${ESPEAK_NG_INCLUDE_DIR}" "libespeak-ng's headers" libespeak-ng-dev)
  add_library(orvy::espeak_ng UNKNOWN IMPORTED)
  set_target_properties(orvy::espeak_ng PROPERTIES
    IMPORTED_LOCATION ${ESPEAK_NG_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${ESPEAK_NG_INCLUDE_DIR})

  find_path(ONNXRUNTIME_INCLUDE_DIR onnxruntime_cxx_api.h
            PATHS ${ORVY_ONNXRUNTIME_PREFIX}/include
            PATH_SUFFIXES onnxruntime onnxruntime/core/session)
  find_library(ONNXRUNTIME_LIBRARY onnxruntime PATHS ${ORVY_ONNXRUNTIME_PREFIX}/lib)
  if(NOT ONNXRUNTIME_LIBRARY OR NOT ONNXRUNTIME_INCLUDE_DIR)
    message(FATAL_ERROR "ONNX Runtime not found in ${ORVY_ONNXRUNTIME_PREFIX}: run "
                        "scripts/bootstrap, which installs it there (Debian 12 has no package), "
                        "or configure with -DORVY_WITH_PIPER=OFF to build without voices.")
  endif()
  # The real file behind the link, so that an install copies the library itself.
  get_filename_component(ONNXRUNTIME_LIBRARY_FILE ${ONNXRUNTIME_LIBRARY} REALPATH)
  add_library(orvy::onnxruntime SHARED IMPORTED)
  set_target_properties(orvy::onnxruntime PROPERTIES
    IMPORTED_LOCATION ${ONNXRUNTIME_LIBRARY_FILE}
    IMPORTED_SONAME libonnxruntime.so.1
    INTERFACE_INCLUDE_DIRECTORIES ${ONNXRUNTIME_INCLUDE_DIR})
endif()

if(ORVY_WITH_GUI)
  find_package(Qt6 QUIET COMPONENTS Widgets)
  orvy_require("${Qt6Widgets_FOUND}" "Qt 6 Widgets" qt6-base-dev)
  # The window plays lessons through the computer's sound output.
  find_package(Qt6 QUIET COMPONENTS Multimedia)
  orvy_require("${Qt6Multimedia_FOUND}" "Qt 6 Multimedia" qt6-multimedia-dev)
  if(ORVY_BUILD_TESTS OR ORVY_BUILD_BENCHMARKS)
    find_package(Qt6 QUIET COMPONENTS Test)
    orvy_require("${Qt6Test_FOUND}" "Qt 6 Test" qt6-base-dev)
  endif()
endif()

if(ORVY_BUILD_TESTS)
  find_package(GTest QUIET)
  orvy_require("${GTest_FOUND}" "GoogleTest" libgtest-dev)
  # The tests parse the SVG pictures the programs write.
  find_package(EXPAT QUIET)
  orvy_require("${EXPAT_FOUND}" "Expat" libexpat1-dev)
endif()

if(ORVY_BUILD_BENCHMARKS)
  find_package(benchmark QUIET)
  orvy_require("${benchmark_FOUND}" "Google Benchmark" libbenchmark-dev)
  if(ORVY_WITH_GUI)
    orvy_pkg(xcb xcb libxcb1-dev)
  endif()
endif()
