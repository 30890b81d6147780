// The fixture lesson data (tests/fixtures/lessons), loaded once per program,
// for the tests and benchmarks that lay out or render lessons; they link the
// voice library themselves.
//
//   voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "orvy_lessons/data_paths.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/lesson_job.h"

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

// The fixture's generated lesson (BC1, REA, REA Familiarity) with `defaults`,
// `mins` practice minutes and `seed`; the rest as the defaults leave it.
inline voice::LessonJob fixture_generated_job(const voice::JobDefaults& defaults, double mins,
                                              uint64_t seed) {
    voice::LessonJob job(defaults);
    job.cls = base::Json("BC1");
    job.group = base::Json("REA");
    job.lesson = base::Json("REA Familiarity");
    job.mins = mins;
    job.seed = seed;
    return job;
}

}  // namespace testing_support
