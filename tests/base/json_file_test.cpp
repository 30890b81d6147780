/*
 * Pins down how deeply nested a JSON text `base::parse_json` accepts: 256 levels parse, 257 give a
 * ValueError that names the document. A helper builds texts of a chosen depth, and one loop runs
 * them through `error_of`, which turns each outcome into a string to compare.
 */
#include "base/json_file.h"

#include <gtest/gtest.h>

#include "tests/support/support.h"

namespace {

using testing_support::error_of;

std::string nested(int depth, const std::string& inner = "1") {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

// Nesting is counted on arrays and objects alike, outside strings only; the
// limit is refused before the parser builds anything.
TEST(ParseJsonTest, NestingLimit) {
    const std::string too_deep =
        "ValueError: lesson.json is nested too deeply (more than 256 levels)";
    // A wrapping object counts as a level, so {"a": nested(255)} is exactly 256 deep and parses.
    struct Case {
        std::string text;
        std::string error;  // "no error" when it parses
    } cases[] = {
        {nested(256), "no error"},
        {nested(257), too_deep},
        {"{\"a\": " + nested(255) + "}", "no error"},
        {"{\"a\": " + nested(256) + "}", too_deep},
        {"{\"ignored\": " + nested(90'000) + ", \"fileOptions\": []}", too_deep},
        {"{\"a\": {\"b\": " + nested(255) + "}}", too_deep},
        {"[\"" + std::string(1000, '[') + "\"]", "no error"},
        {"[\"\\\"" + std::string(1000, '{') + "\"]", "no error"},
        {"]]]]" + nested(10), "ValueError: malformed JSON in lesson.json: "},
    };
    for (const auto& c : cases) {
        const std::string error = error_of([&] { base::parse_json(c.text, "lesson.json"); });
        // Only the start is compared, because the malformed case leaves the parser's own detail
        // after the colon open.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text.substr(0, 40);
    }
}

}  // namespace
