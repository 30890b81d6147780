/*
 * Follows a lesson from its entry in a JSON index to the finished cards. Building the index reads,
 * checks and sorts the entries; cascading queries narrow them, and find picks one. That entry's
 * file is then decoded and loaded as text or as a generator spec, from which cards are made and,
 * on request, shuffled. Tests use either the shared fixture tree or a temporary folder with the
 * same layout, and compare failures as text of the form "Type: message".
 */
#include <gtest/gtest.h>

#include "base/files.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/json_truth.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/practice.h"
#include "tests/support/support.h"

namespace {

using testing_support::error_of;

namespace fs = std::filesystem;
using base::Json;
using lessons::LessonIndex;
using lessons::Value;
using testing_support::TempDir;
using testing_support::write_bytes;

const fs::path kFixture = testing_support::fixtures() / "lessons" / "src";
const fs::path kWordlists = kFixture / "wordfilesconfigs" / "wordlists.json";

// An index of the given entries in the club's layout under `dir`.
fs::path write_index(const TempDir& dir, const Json& entries) {
    // The two folders above the file name matter: lessons are looked for in the "wordfiles" folder
    // beside "wordfilesconfigs", so tests put their lesson files in src/wordfiles under the same
    // directory.
    const fs::path path = dir / "src/wordfilesconfigs/wordlists.json";
    write_bytes(path, Json{{"fileOptions", entries}}.dump());
    return path;
}

// An entry without a display name shows as "?", so it still takes up its place in an order
// comparison.
std::vector<std::string> displays(const std::vector<Json>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.value("display", "?"));
    return out;
}

std::vector<Value> values(std::initializer_list<Json> list) {
    return std::vector<Value>(list.begin(), list.end());
}

// An entry without a sort value ranks as zero would, here between -2 and 0.5. Fractions count, and
// equal values keep their order in the file, as one-a and one-b do.
TEST(LessonIndexTest, OrdersEntriesStablyBySort) {
    TempDir dir;
    const LessonIndex index(write_index(dir, Json::parse(R"([
        {"display": "three", "sort": 3}, {"display": "none"},
        {"display": "one-a", "sort": 1}, {"display": "one-b", "sort": 1},
        {"display": "half", "sort": 0.5}, {"display": "minus", "sort": -2}])")));
    EXPECT_EQ(displays(index.entries),
              (std::vector<std::string>{"minus", "none", "half", "one-a", "one-b", "three"}));

    const LessonIndex fixture(kWordlists);
    EXPECT_EQ(displays(fixture.lessons("STUDENT", "BC1", "REA")),
              (std::vector<std::string>{"REA Prosigns", "REA Words", "REA Familiarity"}));
    EXPECT_EQ(fixture.entries.size(), 10u);
}

// Two kinds of absence are kept apart in the results: nullopt stands for an entry lacking the key,
// Json(nullptr) for one whose key is null. Values come in order of first appearance, without
// repeats.
TEST(LessonIndexTest, CascadeListsDistinctValuesInOrder) {
    TempDir dir;
    const LessonIndex index(write_index(dir, Json::parse(R"([
        {"userTarget": "STUDENT", "class": "A", "letterGroup": "x"},
        {"userTarget": "STUDENT", "class": "B", "letterGroup": "y"},
        {"userTarget": "TEACHER", "class": "T", "letterGroup": "z"},
        {"userTarget": "STUDENT", "class": "A", "letterGroup": "w"},
        {"userTarget": "STUDENT", "letterGroup": "v"},
        {"class": "A", "letterGroup": "u"},
        {"userTarget": "STUDENT", "class": null, "letterGroup": "t"}])")));
    EXPECT_EQ(index.types(), (std::vector<Value>{Json("STUDENT"), Json("TEACHER"), std::nullopt}));
    EXPECT_EQ(index.classes("STUDENT"),
              (std::vector<Value>{Json("A"), Json("B"), std::nullopt, Json(nullptr)}));
    // As a criterion nullopt means no restriction, so the teacher's class T and the entry without
    // a userTarget are counted in as well.
    EXPECT_EQ(index.classes(std::nullopt),
              (std::vector<Value>{Json("A"), Json("B"), Json("T"), std::nullopt, Json(nullptr)}));
    EXPECT_EQ(index.contents("STUDENT", "A"), values({"x", "w"}));
    EXPECT_EQ(index.contents(std::nullopt, "A"), values({"x", "w", "u"}));
    EXPECT_TRUE(index.classes("NOBODY").empty());
    EXPECT_TRUE(index.lessons("STUDENT", "A", "nothing").empty());
    // An entry that lacks a key never matches a criterion for it.
    EXPECT_EQ(index.lessons("STUDENT", Json(nullptr), std::nullopt).size(), 1u);
}

TEST(LessonIndexTest, FindTakesTheFirstExactMatch) {
    const LessonIndex index(kWordlists);
    // The number 1 and the text "1" are different classes and lead to different files. A lookup
    // that converted either to the other would open the wrong lesson.
    EXPECT_EQ(index.find("INSTRUCTOR", Json(1), "Recap", "Coastal Recap")["fileName"],
              "INS_recap.txt");
    EXPECT_EQ(index.find("INSTRUCTOR", "1", "Recap", "Coastal Recap")["fileName"],
              "BC1_REA_words.txt");
    EXPECT_EQ(index.classes("INSTRUCTOR"), (std::vector<Value>{Json(1), Json("1")}));

    TempDir dir;
    const LessonIndex twins(write_index(dir, Json::parse(R"([
        {"userTarget": "S", "class": "C", "letterGroup": "G", "display": "D", "fileName": "second", "sort": 2},
        {"userTarget": "S", "class": "C", "letterGroup": "G", "display": "D", "fileName": "first", "sort": 1}])")));
    // First means first after sorting: the entry with sort 1 wins although it is listed second in
    // the file.
    EXPECT_EQ(twins.find("S", "C", "G", "D")["fileName"], "first");
    EXPECT_EQ(error_of([&] { twins.find("STUDENT", "A", "B", "C"); }),
              "LookupError: no lesson STUDENT/A/B/C");
    // The message prints a missing criterion as (none) and the number 1 without any mark of its
    // type.
    EXPECT_EQ(error_of([&] { twins.find("S", Json(1), std::nullopt, "D"); }),
              "LookupError: no lesson S/1/(none)/D");
}

TEST(LessonIndexTest, LessonFolder) {
    const LessonIndex beside(kWordlists);
    EXPECT_EQ(beside.wordfiles_dir, fs::absolute(kFixture / "wordfiles").lexically_normal());
    // A folder given explicitly replaces the derived one and is not required to exist at this
    // point.
    const LessonIndex chosen(kWordlists, "/somewhere/else");
    EXPECT_EQ(chosen.wordfiles_dir, fs::path("/somewhere/else"));
}

TEST(DataLayoutTest, PartsBesideTheIndexUnlessGiven) {
    const fs::path src = fs::absolute(kFixture).lexically_normal();
    const lessons::DataLayout club = lessons::data_layout(kWordlists);
    EXPECT_EQ(club.wordlists, kWordlists);
    EXPECT_EQ(club.wordfiles, src / "wordfiles");
    EXPECT_EQ(club.wordify, src / "configs" / "wordify.json");
    EXPECT_EQ(club.presets, src / "presets");

    // Paths that are given are taken as they stand; the relative one is not resolved against the
    // index or the working directory.
    const lessons::DataLayout own =
        lessons::data_layout(kWordlists, "/w", "/rules.json", "relative/presets");
    EXPECT_EQ(own.wordfiles, fs::path("/w"));
    EXPECT_EQ(own.wordify, fs::path("/rules.json"));
    EXPECT_EQ(own.presets, fs::path("relative/presets"));
}

// Only the start of each message is compared, since the path and parser details that follow vary.
// Entries are numbered from 1 in messages: with a good first entry and a bad second one, the error
// names entry 2.
TEST(LessonIndexTest, IndexFailures) {
    TempDir dir;
    const struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // prefix
    } cases[] = {
        {"not JSON", "{\"fileOptions\": [", "ValueError: malformed JSON in "},
        {"not UTF-8", "{\"fileOptions\": [{\"display\": \"\xE9\"}]}", "ValueError: "},
        {"no fileOptions", "{\"options\": []}", "LookupError: no 'fileOptions' in "},
        {"not an object", "[1, 2]", "LookupError: no 'fileOptions' in "},
        {"fileOptions not a list", "{\"fileOptions\": {}}", "ValueError: 'fileOptions' in "},
        {"entry not an object", "{\"fileOptions\": [1]}", "ValueError: lesson entry 1 in "},
        {"sort not a number", "{\"fileOptions\": [{}, {\"sort\": \"2\"}]}",
         "ValueError: lesson entry 2 in "},
    };
    for (const auto& c : cases) {
        write_bytes(dir / "w.json", c.bytes);
        const std::string error = error_of([&] { LessonIndex index(dir / "w.json"); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
    }
    EXPECT_EQ(error_of([&] { LessonIndex index(dir / "missing.json"); }).substr(0, 21),
              "IOError: cannot read ");
    // A directory in place of the file has to end in the same read error, not in an empty index.
    EXPECT_EQ(error_of([&] { LessonIndex index(dir.path()); }).substr(0, 21),
              "IOError: cannot read ");

    // A byte-order mark is accepted here, but the lone E9 byte in the table above is refused:
    // unlike lesson files, the index gets no Windows-1252 fallback.
    write_bytes(dir / "bom.json", "\xEF\xBB\xBF{\"fileOptions\": [{\"display\": \"\xC3\xA9\"}]}");
    EXPECT_EQ(LessonIndex(dir / "bom.json").entries[0]["display"], "\u00E9");
}

// Decoding is tried in steps on the whole file: UTF-8 with any mark removed, then Windows-1252,
// then UTF-8 with replacement characters. In "QRM \x81\xC3 QSB" the byte 81 is undefined in
// Windows-1252, so C3 is replaced too instead of becoming a letter. The last step leaves the mark
// in the text.
TEST(LessonIndexTest, ReadDecodesEveryLessonFile) {
    TempDir dir;
    const struct Case {
        const char* name;
        std::string bytes, text;
    } cases[] = {
        {"UTF-8", "CAF\xC3\x89", "CAF\u00C9"},
        {"byte-order mark removed",
         "\xEF\xBB\xBF"
         "CQ",
         "CQ"},
        {"Windows-1252 apostrophe", "DON\x92T", "DON\u2019T"},
        {"Windows-1252 letters and euro", "CAF\xC9 \x80\x9F", "CAF\u00C9 \u20AC\u0178"},
        {"undefined in Windows-1252", "QRM \x81\xC3 QSB", "QRM \uFFFD\uFFFD QSB"},
        {"mark kept when replacing", "\xEF\xBB\xBF\x9D", "\uFEFF\uFFFD"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        write_bytes(dir / "l.txt", c.bytes);
        EXPECT_EQ(LessonIndex::_read(dir / "l.txt"), c.text) << c.name;
    }
    EXPECT_THROW(LessonIndex::_read(dir / "missing.txt"), base::IOError);
}

// The file name's ending decides the kind, whatever its case: "sub/x.Json" is a spec. A spec fills
// data, a text fills body.
TEST(LessonIndexTest, LoadTellsSpecsFromTexts) {
    const LessonIndex index(kWordlists);
    const auto lesson = index.load(index.find("STUDENT", "BC1", "REA", "REA Prosigns"));
    EXPECT_EQ(lesson.kind, lessons::LoadedLesson::generator);
    EXPECT_EQ(lesson.data["letters"], "REA<AR><BT>");

    const auto crlf = index.load(index.find("STUDENT", "INT", "Mixed", "Windows Lines"));
    EXPECT_EQ(crlf.kind, lessons::LoadedLesson::text);
    // CRLF pairs have become plain line feeds, without which chunked lines would end in a stray
    // carriage return.
    EXPECT_EQ(crlf.body, "CQ TEST\nDE K7ABC\n\nBK\n");

    const auto bom = index.load(index.find("STUDENT", "BC1", "REA", "REA Words"));
    EXPECT_EQ(bom.body, "ARE EAR ERA RARE\nREAR AREA ERR\u2019\n");

    TempDir dir;
    // The lone carriage return survives loading; only the pair at the end is turned into a line
    // feed.
    write_bytes(dir / "src/wordfiles/lone.txt", "A\rB\r\n");
    write_bytes(dir / "src/wordfiles/sub/x.Json", "{\"letters\": \"E\"}");
    // The index can be empty because load works from the entry it is handed, using its file name
    // and the index's lesson folder.
    const LessonIndex temp(write_index(dir, Json::array()));
    EXPECT_EQ(temp.load(Json{{"fileName", "lone.txt"}}).body, "A\rB\n");
    EXPECT_EQ(temp.load(Json{{"fileName", "sub/x.Json"}}).kind, lessons::LoadedLesson::generator);
}

TEST(LessonIndexTest, LoadFailures) {
    TempDir dir;
    write_bytes(dir / "src/wordfiles/bad.json", "{\"letters\": ");
    // This file really exists two levels above the lesson folder, so the errors expected for it
    // below come from the check on its location, not from a failed read.
    write_bytes(dir / "secret.txt", "not a lesson");
    const LessonIndex index(write_index(dir, Json::array()));
    const struct Case {
        Json entry;
        std::string error;  // prefix
    } cases[] = {
        {Json{{"display", "x"}}, "LookupError: lesson entry has no 'fileName'"},
        {Json{{"fileName", 7}}, "ValueError: lesson entry: 'fileName' is not a text"},
        {Json{{"fileName", "missing.txt"}}, "IOError: cannot read "},
        {Json{{"fileName", ""}}, "IOError: cannot read "},
        {Json{{"fileName", "bad.json"}}, "ValueError: malformed JSON in "},
        {Json{{"fileName", "../../secret.txt"}},
         "ValueError: lesson file name '../../secret.txt' is not a file in "},
        {Json{{"fileName", (dir / "secret.txt").string()}}, "ValueError: lesson file name "},
    };
    for (const auto& c : cases) {
        const std::string error = error_of([&] { index.load(c.entry); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.entry.dump() << ": " << error;
        // cards must pass on the error of load unchanged, so a caller sees the same message
        // whichever of the two it uses.
        EXPECT_EQ(error_of([&] { index.cards(c.entry, lessons::Settings{}); }), error);
    }
}

TEST(LessonIndexTest, CardsOfTextLessons) {
    const LessonIndex index(kWordlists);
    const lessons::Settings s;
    const auto qso = index.cards(index.find("STUDENT", "BC2", "QSO", "QSO Phrases"), s);
    // The count is asserted before any indexing, so a short result ends the test instead of
    // reading past the vector.
    ASSERT_EQ(qso.size(), 7u);
    EXPECT_EQ(qso[0].source(), "CQ CQ {DE|d e} K7ABC");
    EXPECT_EQ(qso[5].spoken(), "good copy");

    const auto crlf = index.cards(index.find("STUDENT", "INT", "Mixed", "Windows Lines"), s);
    // Four lines but three cards: the blank line yields none.
    ASSERT_EQ(crlf.size(), 3u);
    EXPECT_EQ(crlf[1].keyed(), "DE K7ABC");

    // Windows-1252's right quotation mark vanishes in cleaning; ill-formed
    // bytes become replacement characters, then spaces.
    const auto cp1252 = index.cards(index.find("STUDENT", "BC2", "QSO", "Signal Reports"), s);
    // The line break inside the card shows that this lesson is cut at spaces, not at lines.
    EXPECT_EQ(cp1252[2].keyed(), "579\nDONT");
    const auto damaged = index.cards(index.find("STUDENT", "INT", "Mixed", "Damaged Copy"), s);
    EXPECT_EQ(damaged[0].keyed(), "QRM");
    EXPECT_EQ(damaged[1].keyed(), "QSB\nTEST");
}

TEST(LessonIndexTest, ChunkingFollowsTheEntrysTruth) {
    TempDir dir;
    write_bytes(dir / "src/wordfiles/two.txt", "A B\nC");
    const LessonIndex index(write_index(dir, Json::array()));
    const struct Case {
        Json value;
        bool truth;
    } cases[] = {{true, true},           {1, true},    {"yes", true},    {Json::array({0}), true},
                 {Json{{"a", 1}}, true}, {-0.5, true}, {false, false},   {0, false},
                 {0.0, false},           {"", false},  {nullptr, false}, {Json::array(), false},
                 {Json::object(), false}};
    for (const auto& c : cases) {
        EXPECT_EQ(lessons::truthy(c.value), c.truth) << c.value.dump();
        // Chunked: "A B" and "C"; by spaces: "A" and "B\nC".
        const auto cards = index.cards(Json{{"fileName", "two.txt"}, {"newlineChunking", c.value}},
                                       lessons::Settings{});
        ASSERT_EQ(cards.size(), 2u);
        // Both ways of cutting give two cards, so the count cannot tell them apart; the first card
        // can.
        EXPECT_EQ(cards[0].keyed(), c.truth ? "A B" : "A") << c.value.dump();
    }
    // An entry without the key is treated as false and cut at spaces.
    EXPECT_EQ(index.cards(Json{{"fileName", "two.txt"}}, lessons::Settings{})[0].keyed(), "A");
}

TEST(LessonIndexTest, CardsOfSpecLessons) {
    TempDir dir;
    write_bytes(dir / "src/wordfiles/semi.json",
                R"({"letters": "A;B", "minWordSize": 4, "maxWordSize": 4, "practiceSeconds": 20})");
    const LessonIndex index(write_index(dir, Json::array()));
    lessons::Settings s;
    s.randomize = false;
    // Never chunked by lines; cleaning applies to the generated text, so the
    // semicolon drawn from the letter set becomes a card break.
    const auto cards = index.cards(Json{{"fileName", "semi.json"}, {"newlineChunking", true}}, s);
    ASSERT_GE(cards.size(), 4u);
    EXPECT_EQ(cards[0].keyed(), "A");
    EXPECT_EQ(cards[1].keyed(), "B");

    // Generation first, then the shuffle, from the same generator.
    const LessonIndex fixture(kWordlists);
    const Json& entry = fixture.find("STUDENT", "BC1", "REA", "REA Prosigns");
    // The second generator repeats the steps by hand. Generating has to advance it before the
    // shuffle draws from it, or the two orders would differ.
    base::Rng rng = base::make_rng(12), replay = base::make_rng(12);
    const auto shuffled = fixture.cards(entry, lessons::Settings{}, true, rng);
    const auto generated = lessons::get_words(
        lessons::generate(fixture.load(entry).data, lessons::Settings{}, false, replay));
    EXPECT_EQ(shuffled,
              lessons::flatten(lessons::shuffle_units(lessons::build_units(generated), replay)));
    // Equal states at the end show that cards takes no draws beyond those two steps.
    EXPECT_EQ(rng, replay);
}

TEST(LessonIndexTest, ShuffleKeepsGroupsTogether) {
    const LessonIndex index(kWordlists);
    const Json& entry = index.find("STUDENT", "BC2", "QSO", "QSO Phrases");
    const auto plain = index.cards(entry, lessons::Settings{});
    // One seed may happen to leave the order as it was, so a change is required only somewhere
    // among the twenty.
    bool moved = false;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        base::Rng rng = base::make_rng(seed);
        const auto cards = index.cards(entry, lessons::Settings{}, true, rng);
        ASSERT_EQ(cards.size(), plain.size());
        moved = moved || cards != plain;
        // Cards 2 and 3 of the unshuffled lesson form group 1. The first is searched for by value,
        // and the asserts make sure that it and a successor exist before the successor is read.
        const auto name = std::find(cards.begin(), cards.end(), plain[2]);
        ASSERT_NE(name, cards.end());
        ASSERT_LT(name + 1, cards.end());
        EXPECT_EQ(*(name + 1), plain[3]) << "group 1 stays together and in order";
    }
    EXPECT_TRUE(moved);
}

}  // namespace
