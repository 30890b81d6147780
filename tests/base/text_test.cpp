/*
 * Pins the exact text that the helpers for quoting, Unicode and number formatting produce, since
 * messages built from them are compared word for word elsewhere.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "base/format.h"

namespace {

// Single quotes are the default; double quotes are used when the text holds a single quote but no
// double one. With both, single quotes return and the inner one is escaped.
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
    // A stray byte becomes U+FFFD instead of failing the conversion.
    EXPECT_EQ(base::to_u32("a\xff"), U"a\uFFFD");
    EXPECT_FALSE(base::is_valid_utf8("\xe2\x80"));
}

TEST(FormatTest, ShortestGeneralForm) {
    EXPECT_EQ(base::fmt_g(600), "600");
    EXPECT_EQ(base::fmt_g(612.5), "612.5");
    EXPECT_EQ(base::fmt_g(0.1), "0.1");
    EXPECT_EQ(base::fmt_g(1e7), "1e+07");
    // 2.625 is exact in binary, so this is a true tie, and it goes to the even digit.
    EXPECT_EQ(base::fmt_fixed(2.625, 2), "2.62");
}

// The one clock of every length the programs show: to the nearest second,
// hours only from an hour on.
TEST(FormatTest, ClockTextRoundsToTheSecond) {
    // Rounding comes before the split into fields: 3599.5 becomes 3600 and shows as 1:00:00, not
    // 59:60. Negative lengths show as zero, and hours run on past a day's end.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{-3, "0:00"},      {0, "0:00"},       {0.49, "0:00"},     {0.5, "0:01"},
                 {65.4, "1:05"},    {65.9, "1:06"},    {3599.4, "59:59"},  {3599.5, "1:00:00"},
                 {3600, "1:00:00"}, {3723, "1:02:03"}, {86400, "24:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(base::clock_text(c.seconds), c.text) << c.seconds;
}

}  // namespace
