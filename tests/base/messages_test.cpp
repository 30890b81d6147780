// Messages that repeat outside input or report a library's failure: each in
// the program's own words and of a readable length, whatever the input.
#include <gtest/gtest.h>

#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/files.h"
#include "base/json_file.h"
#include "base/text.h"
#include "base/tool.h"
#include "tests/support/support.h"

namespace {

using testing_support::error_of;

// The message of the failure a tool's edge reports for what `body` throws.
std::string reported(const std::function<void()>& body) {
    // The capture must begin before `run_tool` runs, or the text it writes to stderr would not be
    // collected.
    testing::internal::CaptureStderr();
    base::run_tool([&] {
        body();
        // Reached only when `body` does not throw. The result of `run_tool` is dropped, so these
        // cases check the message and not the exit status.
        return 0;
    });
    return testing::internal::GetCapturedStderr();
}

TEST(MessagesTest, InTheProgramsOwnWordsAndOfReadableLength) {
    const std::string long_value(10'000, 'A');
    // The limit is 80 characters with the ellipsis included: 79 letters plus one mark. A value of
    // exactly 80 letters is therefore shown whole, as a later case checks.
    const std::string cut = std::string(79, 'A') + "\u2026";
    testing_support::TempDir tmp;
    const auto big = tmp / "big.txt";
    // One byte over 5 MB, yet the expected message says 5 MB, so the size is reported in whole
    // megabytes.
    testing_support::write_bytes(big, std::string(5 * 1024 * 1024 + 1, 'A'));
    const struct {
        const char* name;
        // Each message is produced inside the loop, not while the table is built. The lambdas
        // refer to locals such as `long_value` and `big`, which outlive that loop.
        std::function<std::string()> message;
        std::string expected;
    } cases[] = {
        {"a long value quoted", [&] { return base::quote(long_value); }, "'" + cut + "'"},
        {"escapes count as shown", [&] { return base::quote(std::string(100, '\n')); },
         "'" +
             [] {
                 std::string s;
                 // A newline is shown as two characters, so 39 of them take 78 and the ellipsis
                 // makes 79. A 40th would bring the total to 81, over the limit, and an escape is
                 // not split to fill the gap.
                 for (int i = 0; i < 39; ++i)
                     s += "\\n";
                 return s;
             }() +
             "\u2026'"},
        {"a value of exactly the limit", [&] { return base::quote(std::string(80, 'A')); },
         "'" + std::string(80, 'A') + "'"},
        {"a long list clipped", [&] { return base::clip(long_value); }, cut},
        {"a JSON error: line, column, what was expected",
         [] {
             return error_of([] { base::parse_json("{\n  \"a\": 1,\n  \xff}", "lesson.json"); });
         },
         "ValueError: malformed JSON in lesson.json: line 3, column 3: invalid literal; expected "
         "string literal"},
        {"a JSON text cut short",
         [] { return error_of([] { base::parse_json("{\"a\": [1, ", "lesson.json"); }); },
         "ValueError: malformed JSON in lesson.json: line 1, column 11: unexpected end of input; "
         "expected '[', '{', or a literal"},
        {"a file too large to read",
         [&] { return error_of([&] { base::read_file(big, base::MAX_TEXT_FILE_BYTES); }); },
         "ValueError: " + big.string() +
             " is too large: 5 MB, more than the 4 MB such a file may hold"},
        {"memory refused", [] { return reported([] { throw std::bad_alloc(); }); },
         "Error: not enough memory for this work (the system refused more)\n"},
        {"a JSON value of the wrong type",
         [] { return reported([] { (void)nlohmann::json(1).get<std::string>(); }); },
         "Error: internal failure: 'type must be string, but is number'\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message(), c.expected) << c.name;
}

}  // namespace
