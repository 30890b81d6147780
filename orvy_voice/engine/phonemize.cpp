#include "orvy_voice/engine/phonemize.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <mutex>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_voice/download/engine_status.h"
#include "orvy_voice/engine/clause_end.h"

namespace voice {

namespace {

std::mutex& espeak_mutex() {
    static std::mutex m;
    return m;
}

// With the mutex held. espeak-ng keeps what it loads for the process's life.
void ensure_espeak(const std::string& voice_name) {
    static bool ready = false;
    static std::string current_voice;
    if (!ready) {
        const auto dir = espeak_data_dir();
        if (!dir)
            throw base::MissingComponent(
                "the speech engine needs espeak-ng's data, which was not found "
                "(install espeak-ng-data or set ESPEAK_DATA_PATH)");
        // DONT_EXIT: without it espeak-ng ends the whole process when its data is bad.
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, dir->string().c_str(),
                                           espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0)
            throw base::MissingComponent("espeak-ng could not load its data from " +
                                         base::display(*dir));
        ready = true;
    }
    if (voice_name != current_voice) {
        if (espeak_SetVoiceByName(voice_name.c_str()) != EE_OK)
            throw base::LookupError("espeak-ng has no voice " + base::quote(voice_name));
        current_voice = voice_name;
    }
}

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the code point that ends at `at` begins; `at` itself when it is `begin`.
const char* code_point_before(const char* begin, const char* at) {
    if (at <= begin) return begin;
    const char* start = at - 1;
    while (start > begin && is_continuation(*start))
        --start;
    return start;
}

std::string_view span(const char* from, const char* to) {
    return {from, static_cast<size_t>(to - from)};
}

char32_t first_code_point(std::string_view utf8) {
    const std::u32string c = base::to_u32(utf8);
    return c.empty() ? U'\0' : c.front();
}

bool is_mark_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// espeak-ng writes "(en)" ... "(fr)" around words it says in another language.
std::string drop_language_marks(std::string_view phonemes) {
    std::string out;
    out.reserve(phonemes.size());
    for (size_t i = 0; i < phonemes.size(); ++i) {
        if (phonemes[i] == '(') {
            size_t j = i + 1;
            while (j < phonemes.size() && is_mark_char(phonemes[j]))
                ++j;
            if (j > i + 1 && j < phonemes.size() && phonemes[j] == ')') {
                i = j;
                continue;
            }
        }
        out += phonemes[i];
    }
    return out;
}

// A text ending in exactly two full stops leaves espeak-ng holding one of
// them, which it would say as "dot" at the start of the next text. An empty
// text takes whatever is left and says nothing.
void drain_espeak() {
    const void* nothing = "";
    espeak_TextToPhonemes(&nothing, espeakCHARS_UTF8, espeakPHONEMES_IPA);
}

// The text as espeak-ng reads it: well-formed UTF-8 without NUL characters,
// which would end the text early.
std::string clean_text(std::string_view text) {
    std::u32string cps = base::to_u32(text);
    std::erase(cps, U'\0');
    return base::to_utf8(cps);
}

}  // namespace

std::vector<std::u32string> phonemize(std::string_view text, const std::string& espeak_voice) {
    const std::string buffer = clean_text(text);
    const char* const end = buffer.c_str() + buffer.size();

    std::vector<std::u32string> sentences;
    std::u32string sentence;
    const std::lock_guard lock(espeak_mutex());
    ensure_espeak(espeak_voice);
    const void* pointer = buffer.c_str();
    const char* clause = buffer.c_str();
    // Every call takes one clause; there cannot be more clauses than bytes.
    for (size_t calls = 0; pointer != nullptr && calls <= buffer.size() + 1; ++calls) {
        const char* phonemes =
            espeak_TextToPhonemes(&pointer, espeakCHARS_UTF8, espeakPHONEMES_IPA);
        // espeak-ng leaves the pointer just past the first character of the
        // next clause, which it has read ahead; after the last it is null.
        const char* const stop =
            pointer ? std::max(clause, static_cast<const char*>(pointer)) : end;
        const char* const next_clause = pointer ? code_point_before(clause, stop) : end;
        const ClauseEnd how = clause_end(base::to_u32(span(clause, next_clause)),
                                         first_code_point(span(next_clause, stop)));
        clause = next_clause;

        if (phonemes) sentence += base::to_u32(drop_language_marks(phonemes));
        sentence += how.punctuation;
        if (how.ends_sentence && !sentence.empty()) {
            sentences.push_back(base::nfd(sentence));
            sentence.clear();
        }
    }
    if (!sentence.empty()) sentences.push_back(base::nfd(sentence));
    drain_espeak();
    return sentences;
}

void check_espeak_voice(const std::string& espeak_voice) {
    const std::lock_guard lock(espeak_mutex());
    ensure_espeak(espeak_voice);
}

}  // namespace voice
