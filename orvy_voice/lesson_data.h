// The club's lesson data as one whole: the lesson index, the spoken-text rules
// and the presets, opened from the places the club's layout gives
// (lessons::data_layout). Read only once opened, so renders on several
// threads may share one.
//
//   auto data = std::make_shared<const voice::LessonData>(lessons::data_layout(wordlists));
//   data->index->classes("STUDENT");
//   if (!data->wordifier) ...   // spoken answers without the club's rules
#pragma once

#include <memory>

#include "base/errors.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_voice/spoken/presets.h"
#include "orvy_voice/spoken/spoken_text.h"

namespace voice {

// A part of the lesson data that a request needs and the data lacks. The
// orvy_voice tool reports these itself ("error: ...").
class MissingData : public base::LookupError {
  public:
    using base::LookupError::LookupError;
};

class LessonData {
  public:
    lessons::DataLayout layout;
    std::shared_ptr<const lessons::LessonIndex> index;
    std::shared_ptr<const Wordifier> wordifier;    // null when the rules file is not there
    std::shared_ptr<const PresetLibrary> presets;  // null when there is no presets/config.json

    // Opens the presets, the rules and the index, in that order. With
    // `rules_required`, MissingData "can't find wordify.json at {path}" when
    // the rules file is not there (before the index is read). Otherwise
    // fails as the constructors of the three parts.
    explicit LessonData(const lessons::DataLayout& layout, bool rules_required = false);

    // The presets of a layout, without the rest of the data: null when there
    // is no config.json. Fails as the PresetLibrary constructor.
    static std::shared_ptr<const PresetLibrary> open_presets(const lessons::DataLayout& layout);

    // The presets; MissingData "no presets at {folder}" when there are none.
    const PresetLibrary& preset_library() const;
};

}  // namespace voice
