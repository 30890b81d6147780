// Lesson data that once made a run go on without bound, write a wrong file
// without a word, or say something unreadable: the tools, run on a copy of
// the fixture lesson data with one file changed, refuse it with a message
// that names the file and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fixtures;
using testing_support::run_tool;
using testing_support::TempDir;

constexpr const char* kWords = "src/wordfiles/BC1_REA_words.txt";
constexpr const char* kGenerator = "src/wordfiles/BC1_REA_fam.json";

struct Row {
    const char* name;
    const char* file;  // below the data folder; changed to `bytes`
    std::string bytes;
    std::vector<std::string> args;  // after the lesson data's options
    int status;
    // The whole standard error, "{file}" standing for the changed file's
    // path; or a check of it.
    std::string err;
    std::function<void(const testing_support::RunResult&, const fs::path& out)> check = {};
};

// Runs orvy_voice on the REA lessons of a copy of the fixture data with one file changed.
void run_rows(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        fs::copy(fixtures() / "lessons", dir / "lessons", fs::copy_options::recursive);
        const fs::path changed = dir / "lessons" / row.file;
        testing_support::write_bytes(changed, row.bytes);
        std::vector<std::string> args = {
            "--wordlists", (dir / "lessons/src/wordfilesconfigs/wordlists.json").string(),
            "-C",          "BC1",
            "-g",          "REA"};
        for (std::string arg : row.args) {
            if (arg == "{out}") arg = (dir / "out").string();
            args.push_back(arg);
        }
        const auto r = run_tool("orvy_voice", args);
        EXPECT_EQ(r.status, row.status) << r.err;
        if (!row.err.empty()) {
            std::string expected = row.err;
            if (const size_t at = expected.find("{file}"); at != std::string::npos)
                expected.replace(at, 6, changed.string());
            EXPECT_EQ(r.err, expected);
        }
        if (row.check) row.check(r, dir / "out");
    }
}

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

const std::vector<std::string> kWordsLesson = {"-l", "REA Words"};
const std::vector<std::string> kGeneratorLesson = {"-l", "REA Familiarity"};

std::vector<std::string> with(std::vector<std::string> lesson, std::vector<std::string> more) {
    lesson.insert(lesson.end(), more.begin(), more.end());
    return lesson;
}

// What a lesson may hold is bounded, so that no file makes a run take
// unbounded memory or time.
TEST(BadInputTest, Runaways) {
    const std::string voice = (fixtures() / "voice/test_voice.onnx").string();
    run_rows({
        {"a generator lesson of 10,000 letters", kGenerator,
         R"({"letters": ")" + std::string(10'000, 'R') +
             R"(", "minWordSize": 3, "maxWordSize": 5, "practiceSeconds": 60})",
         with(kGeneratorLesson, {"--dry-run"}), 1,
         "ValueError: lesson file {file}: 'letters' holds 10000 characters, more than 1000\n"},
        {"a lesson file of 5 MB", kWords, repeated("REA ", 5 * 1024 * 1024 / 4 + 1),
         with(kWordsLesson, {"--dry-run"}), 1,
         "ValueError: {file} is too large: 5 MB, more than the 4 MB such a file may hold\n"},
        {"one card of 3,000 letters", kWords, std::string(3000, 'E'),
         with(kWordsLesson, {"--dry-run"}), 1,
         "ValueError: lesson file {file}: card 1 holds 3000 characters, more than 2000\n"},
        {"a card that takes the voice 5,000 characters to spell", kWords,
         "REA " + std::string(1000, 'E'),
         with(kWordsLesson, {"--letters", "phonetic", "--voice", voice, "--timeline", "{out}"}), 1,
         "ValueError: card 2: what the voice would say holds 4999 characters, more than 4000\n"},
    });
}

// A lesson that would make a file of silence, or a voice that says words run
// together, is refused or said as it is keyed.
TEST(BadInputTest, SilentWrongOutput) {
    run_rows({
        {"letters that cannot be keyed", kWords, "\uff11\uff12\uff13 \uff14\uff15\uff16",
         with(kWordsLesson, {"--wav", "{out}"}), 1,
         "UnknownCharacter: nothing in this lesson can be sent as Morse\n",
         [](const testing_support::RunResult&, const fs::path& out) {
             EXPECT_FALSE(fs::exists(out));
         }},
        {"a line break between words", kWords, "RARE\nREAR",
         with(kWordsLesson, {"--preset", "rec", "--dry-run"}), 0, "",
         [](const testing_support::RunResult& r, const fs::path&) {
             EXPECT_NE(r.out.find(" -> RARE REAR\n"), std::string::npos) << r.out;
         }},
        {"a line break in Windows form", kWords, "RARE\r\nREAR",
         with(kWordsLesson, {"--preset", "rec", "--dry-run"}), 0, "",
         [](const testing_support::RunResult& r, const fs::path&) {
             EXPECT_NE(r.out.find(" -> RARE REAR\n"), std::string::npos) << r.out;
         }},
    });
}

// Messages name the file and the reason in the program's own words, and
// quote at most about 80 characters of any value from outside.
TEST(BadInputTest, Messages) {
    const auto short_and_cut = [](const testing_support::RunResult& r, const fs::path&) {
        EXPECT_LT(r.err.size(), 300u) << r.err.substr(0, 400);
        EXPECT_NE(r.err.find("\u2026"), std::string::npos) << r.err.substr(0, 400);
    };
    std::string options;
    for (int i = 0; i < 5000; ++i)
        options += std::string(i ? ", " : "") + R"({"display": "AB", "filename": "Rec.json"})";
    run_rows({
        {"a generator lesson that is not JSON", kGenerator, "{\n  \"letters\": \"REA\",\n\xff",
         with(kGeneratorLesson, {"--dry-run"}), 1,
         "ValueError: malformed JSON in {file}: line 3, column 1: invalid literal; expected "
         "string literal\n"},
        {"letters that are not a text", kGenerator,
         R"({"letters": 5, "minWordSize": 3, "maxWordSize": 5, "practiceSeconds": 60})",
         with(kGeneratorLesson, {"--dry-run"}), 1,
         "ValueError: lesson file {file}: 'letters' is not a text\n"},
        {"a preset asked for among 5,000 choices", "src/presets/sets/BC1_presets.json",
         R"({"options": [)" + options + "]}",
         with(kWordsLesson, {"--preset", "Words", "--dry-run"}), 1, "", short_and_cut},
        {"a preset name of 100,000 characters", kWords, "REA",
         with(kWordsLesson, {"--preset", std::string(100'000, 'W'), "--dry-run"}), 1, "",
         short_and_cut},
    });
}

}  // namespace
