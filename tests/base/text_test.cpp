#include "base/text.h"

#include <gtest/gtest.h>

#include "base/format.h"

namespace {

TEST(QuoteTest, FollowsTheMessageConvention) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"#", "'#'"},
        {"a\\b", "'a\\\\b'"},
        {"it's", "\"it's\""},
        {"'\"", "'\\'\"'"},
        {"\t\n\r", "'\\t\\n\\r'"},
        {"\x01", "'\\x01'"},
        {"\xc2\xa0", "'\\xa0'"},        // no-break space is not printable
        {"\xe2\x80\x8b", "'\\u200b'"},  // zero-width space (format character)
        {"\xc3\xa9", "'\xc3\xa9'"},     // é stays as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::quote(c.in), c.out) << c.in;
}

TEST(TextTest, FullUpperCasingAndClasses) {
    EXPECT_EQ(base::upper(std::string("straße")), "STRASSE");
    EXPECT_EQ(base::upper(std::string("abc")), "ABC");
    EXPECT_TRUE(base::is_space(U'\u3000'));
    EXPECT_TRUE(base::is_space(U'\t'));
    EXPECT_FALSE(base::is_space(U'x'));
    EXPECT_EQ(base::trim(std::string("\u2003 a b \n")), "a b");
    EXPECT_EQ(base::to_u32("a\xff"), U"a\uFFFD");
    EXPECT_FALSE(base::is_valid_utf8("\xe2\x80"));
}

TEST(FormatTest, ShortestGeneralForm) {
    EXPECT_EQ(base::fmt_g(600), "600");
    EXPECT_EQ(base::fmt_g(612.5), "612.5");
    EXPECT_EQ(base::fmt_g(0.1), "0.1");
    EXPECT_EQ(base::fmt_g(1e7), "1e+07");
    EXPECT_EQ(base::fmt_fixed(2.625, 2), "2.62");
}

}  // namespace
