/*
 * Checks that a lesson's cards are joined into one text, stripped of what Morse cannot send and
 * rendered as a whole, and that listing columns line up. The expected samples come from
 * morse::render itself, so the comparison is exact and needs no stored audio.
 */
#include <gtest/gtest.h>

#include "orvy_lessons/listing.h"
#include "orvy_lessons/render_words.h"

namespace {

using lessons::Word;

TEST(RenderWordsTest, KeysTheKeyedSidesAsOneText) {
    lessons::Settings s;
    s.wpm = 20;
    s.fwpm = 15;
    s.dit_frequency = 650;
    s.pre_space = 1.5;
    const std::vector<Word> cards = {Word("cq"), Word("{|spoken only}"), Word("{TEST|t} <bt>"),
                                     Word("{QRS||2}")};
    EXPECT_EQ(lessons::keyed_text(cards), "cq TEST <bt> QRS");
    const auto [samples, dropped] = lessons::render_words(cards, s);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(samples, morse::render("CQ TEST <BT> QRS", s.timing(), 650, 22050, 5, 0.7, 1.5, 1.0));

    // The estimate is the keyed length up to the rounding of each piece.
    const double keyed_seconds =
        (static_cast<double>(samples.size()) - 1.5 * 22050 - 22050) / 22050;
    EXPECT_NEAR(lessons::text_seconds(lessons::keyed_text(cards), s), keyed_seconds, 40.0 / 22050);
}

TEST(RenderWordsTest, ReportsWhatItDropped) {
    const std::vector<Word> cards = {Word("A<XY>"), Word("\\B"), Word("\u00C9T\u00C9")};
    const auto [samples, dropped] =
        lessons::render_words(cards, lessons::Settings{}, 8000, 2, 0.5, 0);
    EXPECT_EQ(dropped, (std::vector<std::string>{"<XY>", "\\", "\u00C9", "\u00C9"}));
    EXPECT_EQ(samples,
              morse::render("A B T", lessons::Settings{}.timing(), 500, 8000, 2, 0.5, 2, 0));
    EXPECT_EQ(lessons::skipped_line(dropped), "# skipped 4 unsendable char(s): <XY> \\ \u00C9");
}

TEST(RenderWordsTest, NothingSendable) {
    // No cards, a card with only a spoken side, and cards whose content is all dropped end in the
    // same error.
    for (const auto& cards :
         std::vector<std::vector<Word>>{{}, {Word("{|good copy}")}, {Word("<XY>"), Word("\\")}}) {
        try {
            lessons::render_words(cards, lessons::Settings{});
            ADD_FAILURE();
        } catch (const morse::UnknownCharacter& e) {
            EXPECT_STREQ(e.what(), "nothing in this lesson can be sent as Morse");
        }
    }
}

TEST(ListingTest, WidthsCountCharacters) {
    // The text is 3 characters but 5 bytes in UTF-8, so counting bytes would add no padding.
    EXPECT_EQ(lessons::pad_right("\u00C9T\u00C9", 5), "\u00C9T\u00C9  ");
    EXPECT_EQ(lessons::pad_left("7", 4), "   7");
    EXPECT_EQ(lessons::pad_right("toolong", 3), "toolong");
    EXPECT_EQ(lessons::card_line(12, Word("{\u00C9|e}")),
              "  12  \u00C9" + std::string(33, ' ') + " | e");

    std::vector<std::string> many;
    // Filled backwards to show that the line is sorted; the count stays 26 though 12 entries are
    // printed.
    for (char c = 'Z'; c >= 'A'; --c)
        many.push_back(std::string(1, '#') + c);
    EXPECT_EQ(lessons::skipped_line(many),
              "# skipped 26 unsendable char(s): #A #B #C #D #E #F #G #H #I #J #K #L");
}

}  // namespace
