// A built-in table rather than the platform's: the same answer on every
// system, and the phone only ever gets the few audio types listed here.
#include "orvy_gui/phone/phone.h"

#include <array>
#include <cctype>

namespace phone {

namespace {

struct Entry {
    std::string_view extension;
    std::string_view type;
};

constexpr std::array TYPES{
    Entry{".mp3", "audio/mpeg"},  Entry{".wav", "audio/x-wav"},       Entry{".ogg", "audio/ogg"},
    Entry{".oga", "audio/ogg"},   Entry{".opus", "audio/ogg"},        Entry{".flac", "audio/flac"},
    Entry{".m4a", "audio/mp4"},   Entry{".aac", "audio/aac"},         Entry{".mp4", "video/mp4"},
    Entry{".txt", "text/plain"},  Entry{".json", "application/json"}, Entry{".jpg", "image/jpeg"},
    Entry{".jpeg", "image/jpeg"}, Entry{".png", "image/png"},
};

}  // namespace

std::string content_type(const fs::path& name) {
    std::string extension = name.extension().string();
    for (auto& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& entry : TYPES)
        if (entry.extension == extension) return std::string(entry.type);
    return "application/octet-stream";
}

}  // namespace phone
