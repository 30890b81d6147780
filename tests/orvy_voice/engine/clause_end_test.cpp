// How a clause that espeak-ng 1.51 cut ended: each case is a clause as
// espeak-ng cuts it (its text and the character it read ahead from the next).
#include <gtest/gtest.h>

#include "base/text.h"
#include "orvy_voice/engine/clause_end.h"

namespace {

using voice::ClauseEnd;

// One row of a table. The two halves of `expected` vary independently: ", " joins without ending a
// sentence, and an empty mark may still end one.
struct Case {
    const char* name;
    // Built from a string literal, so a row owns no text; the view would stop early at a NUL
    // inside the literal.
    std::u32string_view clause;
    char32_t next;  // 0: the clause ends the text
    ClauseEnd expected;
};

// Both checks are EXPECTs, so a wrong row is reported by name and the rows after it still run. The
// marks are compared as UTF-8 to be readable in a failure message.
void check(const Case& c) {
    const ClauseEnd got = voice::clause_end(c.clause, c.next);
    EXPECT_EQ(base::to_utf8(got.punctuation), base::to_utf8(c.expected.punctuation)) << c.name;
    EXPECT_EQ(got.ends_sentence, c.expected.ends_sentence) << c.name;
}

// Marks that join carry their trailing space (", ", "; ", ": ") because the sentence goes on after
// them; marks that end a sentence have none. Other forms fold to the ASCII mark: U+203C becomes a
// single "!", U+037E becomes "?", and both dashes become "; ".
TEST(ClauseEndTest, PlainMarksArePutBack) {
    const Case cases[] = {
        {"full stop", U"K.", 0, {U".", true}},
        {"question", U"Really? ", U'Y', {U"?", true}},
        {"exclamation", U"Hi! ", U'\u00BF', {U"!", true}},
        {"comma with a space", U"Hello, ", U'w', {U", ", false}},
        {"colon", U"Ten: ", U'U', {U": ", false}},
        {"semicolon", U"Fine; ", U't', {U"; ", false}},
        {"em dash is a semicolon", U"Yes \u2014 ", U'n', {U"; ", false}},
        {"en dash is a semicolon", U"Yes \u2013 ", U'n', {U"; ", false}},
        {"double exclamation mark", U"Yes\u203C ", U'N', {U"!", true}},
        {"Greek question mark", U"\u039D\u03B1\u03B9\u037E ", U'O', {U"?", true}},
        {"Arabic comma", U"\u0646\u0639\u0645\u060C ", U'N', {U", ", false}},
        {"after a symbol", U"5%. ", U'N', {U".", true}},
    };
    for (const auto& c : cases)
        check(c);
}

// The first mark decides both the punctuation and whether the sentence ends: "Yes,. " gives ", "
// and goes on, although a full stop follows. In "It's O.K., " the stop between O and K is passed
// over, since a letter follows it; the run starts at the stop after K, so "." wins over the comma.
TEST(ClauseEndTest, TheFirstMarkOfARunCounts) {
    const Case cases[] = {
        {"?!", U"Really?!", 0, {U"?", true}},
        {"!.", U"Hi!. ", U'Y', {U"!", true}},
        {".?", U"Yes.? ", U'N', {U".", true}},
        {",.", U"Yes,. ", U'N', {U", ", false}},
        {"., after an abbreviation", U"It's O.K., ", U'M', {U".", true}},
        {"two full stops are one", U"Wait.. ", U'W', {U".", true}},
        {"stop then ellipsis", U"Yes.\u2026 ", U'N', {U".", true}},
        {"closing quote between", U"He said \"hi.\" ", U'T', {U".", true}},
        {"bracket before", U"Go (now). ", U'T', {U".", true}},
        {"inverted mark before", U"\u00BFQu\u00E9? ", U'J', {U"?", true}},
    };
    for (const auto& c : cases)
        check(c);
}

// A run counts when a space, a bracket or quote, or the end of the text
// follows it; the bracket may be the character read ahead.
TEST(ClauseEndTest, WhatMayFollowARun) {
    // With "K.-" the hyphen voids the stop, yet the sentence ends because the text does. In the
    // last row the text goes on, so the voided "!" leaves neither a mark nor an end.
    const Case cases[] = {
        {"bracket read ahead", U"Yes.", U')', {U".", true}},
        {"quote read ahead", U"Yes?", U'"', {U"?", true}},
        {"guillemet read ahead", U"Oui!", U'\u00BB', {U"!", true}},
        {"space inside the clause", U"Yes. ", U'(', {U".", true}},
        {"end of the text", U"K?", 0, {U"?", true}},
        {"hyphen after the stop: no mark", U"K.-", 0, {U"", true}},
        {"letter after a plain run", U"Yes!\u3002", U'N', {U"", false}},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(ClauseEndTest, MarksThatPutBackNothing) {
    const Case cases[] = {
        {"ellipsis", U"Wait... ", U'w', {U"", false}},
        {"four stops", U"Wait.... ", U'w', {U"", false}},
        {"ellipsis character", U"Wait\u2026", U'w', {U"", false}},
        {"ellipsis then stop", U"Yes\u2026.", U'N', {U"", false}},
        {"ideographic full stop", U"a\u3002", U'b', {U"", true}},
        {"full-width question mark", U"Yes\uFF1F", U'N', {U"", true}},
        {"full-width comma", U"Yes\uFF0C", U'n', {U"", false}},
        {"ideographic stop, then more marks", U"Yes\u3002!", U'N', {U"", true}},
        {"inverted exclamation mark", U"Yes\u00A1 ", U'N', {U"", false}},
        {"Devanagari danda", U"\u0939\u093E\u0901\u0964", U'N', {U"", true}},
        {"double danda: a paragraph", U"\u0939\u093E\u0901\u0965 ", U'N', {U"", true}},
    };
    for (const auto& c : cases)
        check(c);
}

// A paragraph break overrides the mark before it: "Hi,\n\n" ends the sentence though a comma would
// join, and "Hi.\n\n" loses its stop. A single line break does neither, so "Hi.\n" keeps ".".
TEST(ClauseEndTest, BlankLineMakesAParagraph) {
    const Case cases[] = {
        {"after a full stop", U"Hi.\n\n", U'T', {U"", true}},
        {"after a question mark", U"Hi?\n\n", U'T', {U"", true}},
        {"after a comma", U"Hi,\n\n", U't', {U"", true}},
        {"without a mark", U"Hi\n\n", U'T', {U"", true}},
        {"spaces on the blank line", U"Hi.\r\n \t\r\n", U'T', {U"", true}},
        {"at the end of the text", U"Hi!\n\n", 0, {U"", true}},
        {"one line break is a space", U"Hi.\n", U'T', {U".", true}},
    };
    for (const auto& c : cases)
        check(c);
}

// With no mark to go by, the character read ahead decides: 0 ends the sentence, anything else here
// lets it go on.
TEST(ClauseEndTest, ClausesWithoutAMark) {
    const Case cases[] = {
        {"end of the text", U"K", 0, {U"", true}},
        {"cut for length", U"alpha bravo ", U'c', {U"", false}},
        // Marks before any letter or digit do not count.
        {"only marks", U"?", 0, {U"", true}},
        {"only marks, text goes on", U". ", U'N', {U"", false}},
        {"nothing at all", U"", 0, {U"", true}},
    };
    for (const auto& c : cases)
        check(c);
}

}  // namespace
