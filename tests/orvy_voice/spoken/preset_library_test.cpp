/*
 * Checks how PresetLibrary gets from a class name to a set of preset values. config.json names the
 * set file of a class, that file under sets/ pairs display names with file names, and the chosen
 * file under configs/ holds the settings that apply_preset then writes into a lesson's Settings
 * and Playback. The earlier tests read a shared fixture folder, so their expected texts and
 * numbers depend on its contents. The last two build their own folders, to change files between
 * calls and to break each stage of the chain in turn. Failures are compared as text, with the
 * error kind in front, as error_of returns it.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "orvy_voice/spoken/presets.h"
#include "tests/support/support.h"

namespace {

using testing_support::error_of;

namespace fs = std::filesystem;
using base::Json;
using testing_support::TempDir;
using testing_support::write_bytes;
using voice::PresetLibrary;
using Options = std::vector<std::pair<std::string, std::string>>;

// Changing a preset, a set file or the class list in this folder changes what the fixture tests
// below must expect, down to the order of the options and the lists of names in error messages.
const fs::path kPresets = testing_support::fixtures() / "lessons/src/presets";

// A class without a set file gives nullopt, while GHOST gives the name of a file that is not
// there. The lookup therefore reports what config.json says and does not check that the file
// exists.
TEST(PresetLibraryTest, SetFilesOfTheClasses) {
    const PresetLibrary library(kPresets);
    EXPECT_EQ(library.dir, kPresets);
    const struct Case {
        std::string cls;
        std::optional<std::string> set;
    } cases[] = {
        {"BC1", "BC1_presets.json"},  // defaultSetFile before letterGroups
        {"bc1", "BC1_presets.json"},  // any letter case
        {"BC2", "BC2_presets.json"},  // the first letter group's
        {"INT", "INT_presets.json"},  // from a later entry of the class
        {"INSTRUCTOR", std::nullopt}, {"NOBODY", std::nullopt}, {"GHOST", "GHOST_missing.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library._set_file(c.cls), c.set) << c.cls;
}

TEST(PresetLibraryTest, OptionsOfTheClasses) {
    const PresetLibrary library(kPresets);
    // Options is a vector of pairs, so this comparison fixes the order of the entries as well as
    // their contents.
    EXPECT_EQ(library.options("bc1"), (Options{{"Familiarity", "BC1_Familiarity.json"},
                                               {"Recognition", "Rec.json"},
                                               {"Sending Drill (beta)", "Drill.json"},
                                               {"Hand-edited", "BC1_HandEdited.json"}}));
    EXPECT_EQ(library.options("Int"),
              (Options{{"Words", "BC2_Words.json"}, {"Lost Speed", "INT_lost.json"}}));
    // Two different causes give the same empty list: this class has no set file at all, while the
    // next one names a file that cannot be found. Neither throws.
    EXPECT_TRUE(library.options("INSTRUCTOR").empty());
    EXPECT_TRUE(library.options("GHOST").empty());  // the set file does not exist
}

// A set file may list a preset whose file is not there: it is named as
// unavailable, and loading it fails.
TEST(PresetLibraryTest, APresetWhoseFileIsMissingIsUnavailable) {
    const PresetLibrary library(kPresets);
    EXPECT_EQ(library.unavailable("BC2_Words.json"), std::nullopt);
    EXPECT_EQ(library.unavailable("INT_lost.json"),
              std::optional<std::string>("its file INT_lost.json is missing"));
    // A name that leads out of the folder raises an error instead of being reported as missing.
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this prefix.
    EXPECT_EQ(
        error_of([&] { library.unavailable("../sets/INT_presets.json"); }).rfind("ValueError: ", 0),
        0u);
    EXPECT_EQ(error_of([&] { library.load("INT", "Lost Speed"); }).rfind("IOError: ", 0), 0u);
}

// Both kinds of name match in any letter case. "drill" is not the display name "Sending Drill
// (beta)", so it is found through Drill.json, with or without the extension.
TEST(PresetLibraryTest, LoadByDisplayNameThenFileName) {
    const PresetLibrary library(kPresets);
    const struct Case {
        std::string cls, display, file;
    } cases[] = {
        {"BC1", "recognition", "Rec.json"},  {"BC1", "FAMILIARITY", "BC1_Familiarity.json"},
        {"BC1", "rec", "Rec.json"},      // by file name, without ".json"
        {"BC1", "drill", "Drill.json"},  // reachable only by its file name
        {"BC1", "DRILL.JSON", "Drill.json"}, {"bc2", "QSO words", "BC2_Words.json"},
    };
    // The first half of the result is the file name as the set file spells it, not as the caller
    // typed it: "DRILL.JSON" comes back as "Drill.json".
    for (const auto& c : cases)
        EXPECT_EQ(library.load(c.cls, c.display).first, c.file) << c.display;

    // A repeated key: the later value wins.
    const auto [file, preset] = library.load("BC1", "Familiarity");
    EXPECT_EQ(preset.at("wpm"), 20);
    // Loading keeps the JSON type of each value, so this one is still text while wpm is a number.
    // It becomes the number 10 only in apply_preset, as PresetsShapeALesson shows.
    EXPECT_EQ(preset.at("fwpm"), "10");
    EXPECT_EQ(preset.size(), 15u);
}

TEST(PresetLibraryTest, NoSuchPreset) {
    const PresetLibrary library(kPresets);
    // The message repeats the class and the preset name as the caller typed them, here "bc2" in
    // lower case, then lists the display names in their set file order.
    EXPECT_EQ(error_of([&] { library.load("bc2", "Fast"); }),
              "LookupError: no preset 'Fast' for bc2. available: Recognition, QSO Words");
    EXPECT_EQ(error_of([&] { library.load("INSTRUCTOR", "Any"); }),
              "LookupError: no preset 'Any' for INSTRUCTOR. available: (none)");
    // The quotes around the name change from single to double when the name itself holds an
    // apostrophe.
    EXPECT_EQ(error_of([&] { library.load("K7", "it's"); }),
              "LookupError: no preset \"it's\" for K7. available: (none)");
}

TEST(PresetLibraryTest, PresetsShapeALesson) {
    const PresetLibrary library(kPresets);
    // Each call starts from new Settings and Playback objects, so a value that the preset does not
    // set shows the default and nothing carries over from the preset before.
    auto applied = [&](const std::string& cls, const std::string& display) {
        std::pair<lessons::Settings, voice::Playback> out;
        voice::apply_preset(library.load(cls, display).second, out.first, out.second);
        return out;
    };
    const auto [fam, fam_play] = applied("BC1", "Familiarity");
    EXPECT_EQ(fam.wpm, 20);
    EXPECT_EQ(fam.fwpm, 10);
    EXPECT_EQ(fam.pre_space, 3);
    EXPECT_TRUE(fam.if_sticky_sets);
    // The count of plays is one more than the stored repeats, so plays=3 here stands for two
    // repeats after the first play.
    EXPECT_EQ(fam_play.describe(),
              "speakFirst=True plays=3 spacing=1.5ws think=1s after=0.5s spelling");
    EXPECT_EQ(fam_play.card_space, 2);

    const auto [rec, rec_play] = applied("BC1", "Recognition");
    EXPECT_EQ(rec.xtra_word_space_dits, 1);
    EXPECT_TRUE(rec.if_override_min_max);
    EXPECT_EQ(rec.override_min, 3);
    EXPECT_EQ(rec.override_max, 5);
    EXPECT_EQ(rec_play.describe(),
              "speakFirst=False plays=2 spacing=0ws think=2.5s after=0s words");

    const auto [hand, hand_play] = applied("BC1", "Hand-edited");
    EXPECT_EQ(hand.wpm, 12);  // "fast" leaves the default
    // The default speed again, as for wpm above: both stay at 12.
    EXPECT_EQ(hand.fwpm, 12);
    EXPECT_EQ(hand.pre_space, 1.25);
    EXPECT_EQ(hand.sticky_sets, "");
    EXPECT_FALSE(hand.if_sticky_sets);
    EXPECT_FALSE(hand_play.voice_enabled);
    EXPECT_FALSE(hand_play.voice_spelling);
    EXPECT_FALSE(hand_play.speak_first);
    EXPECT_EQ(hand_play.repeats, 1);
    EXPECT_EQ(hand_play.card_space, 0);
}

TEST(PresetLibraryTest, FilesAreReadAgainAtEveryCall) {
    TempDir dir;
    write_bytes(dir / "config.json",
                R"({"classes": [{"className": "A", "defaultSetFile": "a.json"}]})");
    write_bytes(dir / "sets/a.json",
                R"({"options": [{"display": "One", "filename": "one.json"}]})");
    write_bytes(dir / "configs/one.json", R"({"morseSettings": [{"key": "wpm", "value": 10}]})");
    // config.json must exist before this line, because the constructor throws when it cannot read
    // it. The set file and the preset file are needed only by the calls that use them.
    const PresetLibrary library(dir.path());
    EXPECT_EQ(library.load("A", "One").second.at("wpm"), 10);
    write_bytes(dir / "configs/one.json", R"({"morseSettings": [{"key": "wpm", "value": 11}]})");
    write_bytes(dir / "sets/a.json",
                R"({"options": [{"display": "Two", "filename": "one.json"}]})");
    // The same library object sees both rewrites: the new display name proves that the set file
    // was read again, and 11 instead of 10 proves it for the preset file.
    EXPECT_EQ(library.load("A", "Two").second.at("wpm"), 11);
}

TEST(PresetLibraryTest, MalformedFiles) {
    TempDir dir;
    // Only the first 21 characters are compared, which is the length of the expected prefix; what
    // follows in the message is left open.
    EXPECT_EQ(error_of([&] { PresetLibrary p(dir.path()); }).substr(0, 21),
              "IOError: cannot read ");
    write_bytes(dir / "config.json", "{\"classes\": [");
    EXPECT_EQ(error_of([&] { PresetLibrary p(dir.path()); }).substr(0, 30),
              "ValueError: malformed JSON in ");

    // The cases follow the order in which load works: first faults in config.json, then in the set
    // file, then in the preset file. The last two name files outside their folders and must fail
    // for that reason, before any complaint about a missing file.
    const struct Case {
        const char* name;
        std::string config, set, preset;
        std::string error;  // prefix
    } cases[] = {
        {"no classes", R"({})", "", "", "LookupError: "},
        {"no className", R"({"classes": [{"defaultSetFile": "s.json"}]})", "", "", "LookupError: "},
        {"no setFile", R"({"classes": [{"className": "A", "letterGroups": [{}]}]})", "", "",
         "LookupError: "},
        {"set file not JSON", R"({"classes": [{"className": "A", "defaultSetFile": "s.json"}]})",
         "{", "", "ValueError: malformed JSON in "},
        {"no options", R"({"classes": [{"className": "A", "defaultSetFile": "s.json"}]})", "{}", "",
         "LookupError: "},
        {"option without filename",
         R"({"classes": [{"className": "A", "defaultSetFile": "s.json"}]})",
         R"({"options": [{"display": "P"}]})", "", "LookupError: "},
        {"preset file missing", R"({"classes": [{"className": "A", "defaultSetFile": "s.json"}]})",
         R"({"options": [{"display": "P", "filename": "gone.json"}]})", "",
         "IOError: cannot read "},
        {"no morseSettings", R"({"classes": [{"className": "A", "defaultSetFile": "s.json"}]})",
         R"({"options": [{"display": "P", "filename": "p.json"}]})", "{}", "LookupError: "},
        {"setting without value",
         R"({"classes": [{"className": "A", "defaultSetFile": "s.json"}]})",
         R"({"options": [{"display": "P", "filename": "p.json"}]})",
         R"({"morseSettings": [{"key": "wpm"}]})", "LookupError: "},
        {"set file outside sets",
         R"({"classes": [{"className": "A", "defaultSetFile": "../../etc/s.json"}]})", "", "",
         "ValueError: set file '../../etc/s.json' is not a file in "},
        {"preset file outside configs",
         R"({"classes": [{"className": "A", "defaultSetFile": "s.json"}]})",
         R"({"options": [{"display": "P", "filename": "../config.json"}]})", "",
         "ValueError: preset file '../config.json' is not a file in "},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps a set or preset file written for one case from being
        // found by the next.
        TempDir d;
        write_bytes(d / "config.json", c.config);
        // An empty text means that the file is not written at all, which differs from "{}", a file
        // that is there but lacks the expected key.
        if (!c.set.empty()) write_bytes(d / "sets/s.json", c.set);
        if (!c.preset.empty()) write_bytes(d / "configs/p.json", c.preset);
        const PresetLibrary library(d.path());  // config.json is not checked until used
        const std::string error = error_of([&] { library.load("A", "P"); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
    }
}

}  // namespace
