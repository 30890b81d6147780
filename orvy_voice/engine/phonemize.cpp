#include "orvy_voice/engine/phonemize.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_voice/download/engine_status.h"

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

// The code point that ends just before `at`, and where it begins.
std::pair<char32_t, const char*> code_point_before(const char* begin, const char* at) {
    const char* start = at - 1;
    while (start > begin && is_continuation(*start))
        --start;
    const std::u32string c = base::to_u32(std::string_view(start, static_cast<size_t>(at - start)));
    return {c.empty() ? U'\0' : c.front(), start};
}

// The clause punctuation that Piper's voices were trained with, for a
// character that espeak-ng ends a clause at; 0 for any other.
char32_t clause_punctuation(char32_t c) {
    switch (c) {
        case U'.':
        case U'?':
        case U'!':
        case U',':
        case U':':
        case U';':
            return c;
        case U'\u3002':
        case U'\uFF0E':
            return U'.';  // ideographic and full-width stops
        case U'\uFF1F':
            return U'?';
        case U'\uFF01':
            return U'!';
        case U'\uFF0C':
        case U'\u3001':
            return U',';
        case U'\uFF1A':
            return U':';
        case U'\uFF1B':
            return U';';
        default:
            return 0;
    }
}

// espeak-ng 1.51 does not say how a clause ended. It leaves the text pointer
// about one character into the next clause (it has read that character
// ahead), so the punctuation is found by stepping back over that one
// character, whatever its length in UTF-8, and over the spaces before it.
char32_t terminator_before(const char* text, const char* next) {
    const char* at = next;
    if (at > text) at = code_point_before(text, at).second;
    while (at > text) {
        const auto [c, start] = code_point_before(text, at);
        if (!base::is_space(c)) return clause_punctuation(c);
        at = start;
    }
    return 0;
}

// The last clause: espeak-ng sets the pointer to null, and the clause's own
// text (from where the pointer stood) ends with its punctuation, if any.
char32_t terminator_at_end(const char* from, const char* end) {
    const char* at = end;
    while (at > from) {
        const auto [c, start] = code_point_before(from, at);
        if (!base::is_space(c)) return clause_punctuation(c);
        at = start;
    }
    return 0;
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
    const char* const begin = buffer.c_str();
    const char* const end = begin + buffer.size();

    std::vector<std::u32string> sentences;
    std::u32string sentence;
    const std::lock_guard lock(espeak_mutex());
    ensure_espeak(espeak_voice);
    const void* pointer = begin;
    // Every call takes one clause; there cannot be more clauses than bytes.
    for (size_t calls = 0; pointer != nullptr && calls <= buffer.size() + 1; ++calls) {
        const char* clause = static_cast<const char*>(pointer);
        const char* phonemes =
            espeak_TextToPhonemes(&pointer, espeakCHARS_UTF8, espeakPHONEMES_IPA);
        const char32_t terminator =
            pointer ? terminator_before(begin, static_cast<const char*>(pointer))
                    : terminator_at_end(clause, end);
        if (phonemes) sentence += base::to_u32(drop_language_marks(phonemes));
        if (terminator == U'.' || terminator == U'?' || terminator == U'!') {
            sentence += terminator;
            sentences.push_back(base::nfd(sentence));
            sentence.clear();
        } else if (terminator != 0) {
            sentence += terminator;
            sentence += U' ';
        }
    }
    if (!sentence.empty()) sentences.push_back(base::nfd(sentence));
    return sentences;
}

void check_espeak_voice(const std::string& espeak_voice) {
    const std::lock_guard lock(espeak_mutex());
    ensure_espeak(espeak_voice);
}

}  // namespace voice
