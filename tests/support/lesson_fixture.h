// The fixture lesson data (tests/fixtures/lessons), loaded once per program,
// for the tests and benchmarks that lay out or render lessons; they link the
// voice library themselves.
//
//   voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
#pragma once

#include <filesystem>
#include <memory>

#include "orvy_lessons/data_paths.h"
#include "orvy_voice/lesson_data.h"

namespace testing_support {

// The fixture's wordlists.json.
inline std::filesystem::path fixture_wordlists_json() {
    return std::filesystem::path(ORVY_FIXTURES) / "lessons/src/wordfilesconfigs/wordlists.json";
}

inline std::shared_ptr<const voice::LessonData> fixture_lesson_data() {
    static const auto data =
        std::make_shared<const voice::LessonData>(lessons::data_layout(fixture_wordlists_json()));
    return data;
}

}  // namespace testing_support
