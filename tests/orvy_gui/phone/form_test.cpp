/*
 * Checks that phone::content_type chooses the MIME type by a file name's extension, whatever its
 * case or directory, and falls back to application/octet-stream otherwise.
 */
#include <gtest/gtest.h>

#include "orvy_gui/phone/phone.h"

namespace {

TEST(ContentTypeTest, ByExtensionInAnyCase) {
    struct Row {
        const char* name;
        const char* type;
    };
    for (const Row& row : std::vector<Row>{
             {"lesson.mp3", "audio/mpeg"},
             {"LESSON.MP3", "audio/mpeg"},
             {"/out/dir/K7 Koch.Mp3", "audio/mpeg"},
             {"take.wav", "audio/x-wav"},
             {"notes.txt", "text/plain"},
             {"cover.JPG", "image/jpeg"},
             {"archive.xyz", "application/octet-stream"},
             {"no_extension", "application/octet-stream"},
             {".mp3", "application/octet-stream"},  // a hidden file, not an extension
         }) {
        // A failed EXPECT_EQ does not end the loop, so the name is printed to tell the rows apart.
        EXPECT_EQ(phone::content_type(row.name), row.type) << row.name;
    }
}

}  // namespace
