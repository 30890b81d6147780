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
        EXPECT_EQ(phone::content_type(row.name), row.type) << row.name;
    }
}

TEST(FormFilenameTest, OnlyQuoteCrAndLfAreEncoded) {
    struct Row {
        std::string name;
        std::string sent;
    };
    for (const Row& row : std::vector<Row>{
             {"K7 lesson.mp3", "K7 lesson.mp3"},
             {"say \"hi\".mp3", "say %22hi%22.mp3"},
             {"a\r\nb.mp3", "a%0D%0Ab.mp3"},
             {"50%; it's \\ fine.mp3", "50%; it's \\ fine.mp3"},
             {"Übung ß 日本.mp3", "Übung ß 日本.mp3"},
         }) {
        EXPECT_EQ(phone::form_filename(row.name), row.sent) << row.name;
    }
}

TEST(UploadBodyTest, ExactBytes) {
    const std::string bytes("ID3\0\r\n--x\xff", 10);
    EXPECT_EQ(phone::upload_body("Ä \"b\".mp3", "audio/mpeg", bytes),
              "------orvygui7f3d9a1c\r\n"
              "Content-Disposition: form-data; name=\"file\"; filename=\"Ä %22b%22.mp3\"\r\n"
              "Content-Type: audio/mpeg\r\n"
              "\r\n" +
                  bytes +
                  "\r\n"
                  "------orvygui7f3d9a1c--\r\n");
    EXPECT_EQ(phone::BOUNDARY, "----orvygui7f3d9a1c");
}

}  // namespace
