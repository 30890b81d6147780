/*
 * Pins the album text built for a lesson, including where a long one is cut, and the class code
 * lookup behind names such as "Beginner Course 1".
 */
#include "orvy_voice/album.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

using voice::album_name;

TEST(AlbumNameTest, WorkedExamples) {
    struct Case {
        // The five arguments in call order, then the expected album; "content" rows ignore lesson
        // and preset, and a blank preset becomes "custom".
        std::string mode, cls, group, lesson, preset, album;
    } cases[] = {
        {"drill", "K7", "AB", "AB words", "Recognition", "K7 AB words Recognition"},
        {"drill", "K7", "AB", "Short calls and reports from the road", "Recognition",
         "K7 Short calls and\u2026 Recognition"},
        {"drill", "K7", "AB", "Recognition review of the first letters", "Recognition",
         "K7 Recognition review of the fi\u2026"},
        {"drill", "K7", "AB", "", "", "K7 AB custom"},
        {"drill", "K7", "AB", "AB words", "Familiarity 2", "K7 AB words Familiarity"},
        {"drill", "K7", "AB", "  spaced   out ", "  ", "K7 spaced out custom"},
        {"content", "K7", "AB", "x", "y", "K7 AB"},
        {"content", "K7", "", "x", "y", "K7"},
        {"class", "bc1", "AB", "x", "y", "Beginner Course 1"},
        {"drill", "ABCDEFGHIJKLMNOPQRSTUVW", "AB", "Numbers", "Recognition",
         "ABCDEFGHIJKLMNOPQRSTUVW Numb\u2026 Recognition"},
        // Characters, not bytes: 30 letters with accents still fit.
        {"drill", "K7", "AB", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         "Recognition",
         "K7 \u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9 Recognition"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(album_name(c.mode, c.cls, c.group, c.lesson, c.preset), c.album) << c.lesson;
    // Counted in code points, since the ellipsis is three bytes in UTF-8: 3 for "K7 ", 16 for the
    // cut lesson, 12 for " Recognition"; no space is left before the ellipsis.
    EXPECT_EQ(base::to_u32(album_name("drill", "K7", "AB", "Short calls and reports from the road",
                                      "Recognition"))
                  .size(),
              31u);
    // A long class is kept whole and the lesson still shows four letters and an ellipsis: 23 + 1 +
    // 5 + 12 = 41.
    EXPECT_EQ(
        base::to_u32(album_name("drill", "ABCDEFGHIJKLMNOPQRSTUVW", "AB", "Numbers", "Recognition"))
            .size(),
        41u);
}

TEST(ClassNameTest, LooksUpUpperCasedCodes) {
    EXPECT_EQ(voice::CLASS_NAMES.size(), 11u);
    EXPECT_EQ(voice::class_name("int2"), "Intermediate Course 2");
    EXPECT_EQ(voice::class_name(""), "");
    // An unknown code comes back as given, its case unchanged.
    EXPECT_EQ(voice::class_name("Zz9"), "Zz9");
}

}  // namespace
