#include "base/file_name.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

// A name that fits stays as it is; a longer one is cut to the limit, keeps
// its extension and whole characters, and stays different from every other.
TEST(FitFileNameTest, CutsToTheLimitAndKeepsNamesApart) {
    const std::string long_stem(300, 'L');
    const std::string accented = "Le\xC3\xA7on-";  // "Leçon-", a two-byte character
    const struct {
        const char* name;
        std::string in;
        std::size_t limit;
        std::string expected;  // "" when only the rules below are checked
    } cases[] = {
        {"short", "Intermediate-Set3Words-Recognition.mp3", 255,
         "Intermediate-Set3Words-Recognition.mp3"},
        {"exactly the limit", std::string(251, 'x') + ".mp3", 255, std::string(251, 'x') + ".mp3"},
        {"one byte over", std::string(252, 'x') + ".mp3", 255, ""},
        {"long", long_stem + ".mp3", 255, ""},
        {"long, small limit", long_stem + ".mp3", 20, ""},
        {"long, no extension", long_stem, 255, ""},
        {"an over-long extension is cut like the stem", "a." + long_stem, 40, ""},
        {"cut inside a character", std::string(239, 'x') + accented + accented + ".mp3", 255, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = base::fit_file_name(c.in, c.limit);
        if (!c.expected.empty()) {
            EXPECT_EQ(out, c.expected);
            continue;
        }
        // Whole characters: up to three bytes short of the limit.
        EXPECT_LE(out.size(), c.limit) << out;
        EXPECT_GE(out.size() + 3, c.limit) << out;
        EXPECT_TRUE(base::is_valid_utf8(out)) << out;
        EXPECT_NE(out.find('~'), std::string::npos) << out;
        if (c.in.ends_with(".mp3")) {
            EXPECT_TRUE(out.ends_with(".mp3")) << out;
        }
        EXPECT_EQ(out, base::fit_file_name(c.in, c.limit));  // the same every time
    }
    // Names that differ only in the part that is cut away stay apart.
    const std::string a = base::fit_file_name(long_stem + "-Recognition.mp3");
    const std::string b = base::fit_file_name(long_stem + "-Familiarity.mp3");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 255u);
}

}  // namespace
