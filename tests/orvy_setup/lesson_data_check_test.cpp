// The install's check of unpacked lesson data against the readers the tools
// use: whatever the check lets through must load, and what it refuses must
// fail to load, so a swap never brings in data the tools cannot read.
#include <gtest/gtest.h>

#include <optional>

#include "base/errors.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_setup/install_steps.h"
#include "orvy_voice/spoken/presets.h"
#include "orvy_voice/spoken/spoken_text.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_bytes;

constexpr const char* kIndex = "src/wordfilesconfigs/wordlists.json";
constexpr const char* kRules = "src/configs/wordify.json";
constexpr const char* kPresets = "src/presets/config.json";
constexpr const char* kGenerator = "src/wordfiles/L.json";
constexpr const char* kText = "src/wordfiles/L.txt";
constexpr const char* kSet = "src/presets/sets/S.json";
constexpr const char* kPreset = "src/presets/configs/P.json";

// Data that loads whole: an index naming a generator lesson, a text lesson
// and a file the download lacks; one class with a set file and its preset.
void write_good_data(const fs::path& root) {
    write_bytes(root / kIndex, R"({"fileOptions": [{"fileName": "L.json"}, {"fileName": "L.txt"},
                                                    {"fileName": "absent.txt"}]})");
    write_bytes(root / kGenerator, R"({"letters": "REA", "minWordSize": 2, "maxWordSize": 3})");
    write_bytes(root / kText, "REA ARE EAR");
    write_bytes(root / kRules, R"({"wordifications": []})");
    write_bytes(root / kPresets,
                R"({"classes": [{"className": "C", "defaultSetFile": "S.json"}]})");
    write_bytes(root / kSet, R"({"options": [{"display": "P", "filename": "P.json"}]})");
    write_bytes(root / kPreset, R"({"morseSettings": []})");
}

bool setup_accepts(const fs::path& root) {
    try {
        setup::install_steps::check_lesson_data(root);
        return true;
    } catch (const base::RuntimeError&) {
        return false;
    }
}

bool tools_load(const fs::path& root) {
    try {
        lessons::LessonIndex index(root / kIndex);
        // A file the index names and the data lacks fails only when it is asked for.
        for (const auto& entry : index.entries)
            if (entry.contains("fileName") &&
                fs::exists(index.wordfiles_dir / entry["fileName"].get<std::string>()))
                index.load(entry);
        if (fs::exists(root / kRules)) voice::Wordifier rules(root / kRules);
        if (fs::exists(root / kPresets)) {
            voice::PresetLibrary presets(root / "src" / "presets");
            if (presets.config.is_object())
                for (const auto& [display, file] : presets.options("C"))
                    if (!presets.unavailable(file)) presets.load("C", display);
        }
        return true;
    } catch (const base::Error&) {
        return false;
    }
}

TEST(LessonDataCheck, AgreesWithTheReadersOfTheTools) {
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* file;
        std::optional<std::string> bytes;  // std::nullopt: the file is absent
        bool accepted;
    } cases[] = {
        {kIndex, R"({"fileOptions": []})", true},
        {kIndex, R"({"fileOptions": [{"sort": 2}, {"sort": 1.5}, {"display": "A"}]})", true},
        {kIndex, bom + R"({"fileOptions": [{"display": "é"}]})", true},
        {kIndex, R"({"fileOptions": [{"display": ")" + std::string("\xE9") + R"("}]})",
         false},  // not UTF-8
        {kIndex, "<html><body>portal</body></html>", false},
        {kIndex, "", false},
        {kIndex, R"({"fileOptions": [)", false},
        {kIndex, R"([{"fileOptions": []}])", false},
        {kIndex, R"({"options": []})", false},
        {kIndex, R"({"fileOptions": {}})", false},
        {kIndex, R"({"fileOptions": [[]]})", false},
        {kIndex, R"({"fileOptions": [{"sort": "1"}]})", false},
        {kIndex, R"({"fileOptions": [{"sort": null}]})", false},
        {kRules, std::nullopt, true},
        {kRules, R"({"wordifications": [{"characters": "K", "replacement": "kay"}]})", true},
        {kRules, R"({"wordifications": []})", true},
        {kRules, bom + R"({"wordifications": []})", true},
        {kRules, "<html></html>", false},
        {kRules, R"({"wordifications": {}})", false},
        {kRules, R"({})", false},
        {kRules, R"([])", false},
        {kPresets, std::nullopt, true},
        {kPresets, R"({"classes": []})", true},
        {kPresets, R"([1, 2])", true},  // the reader asks no more of it when it opens
        {kPresets, "<html></html>", false},
        {kPresets, R"({"classes": [)", false},
        // Every lesson file and preset file that is there must load too.
        {kGenerator, std::nullopt, true},
        {kGenerator, R"({"letters": )", false},
        {kGenerator, "\xEF\xBB\xBF{\"letters\": \"\xC3\xA9\"}", true},
        {kGenerator, std::string(90'000, '[') + std::string(90'000, ']'), false},
        {kText, std::string(5 * 1024 * 1024, 'A'), false},
        {kText, "\xE9t\xE9", true},  // Windows-1252
        {kSet, std::nullopt, true},
        {kSet, "{", false},
        {kSet, R"({"choices": []})", false},
        {kPreset, std::nullopt, true},
        {kPreset, "<html></html>", false},
        {kPreset, R"({"settings": []})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.bytes.value_or("(absent)"));
        TempDir tmp;
        const fs::path root = tmp / "data";
        write_good_data(root);
        if (c.bytes)
            write_bytes(root / c.file, *c.bytes);
        else
            fs::remove(root / c.file);
        EXPECT_EQ(setup_accepts(root), c.accepted);
        EXPECT_EQ(tools_load(root), c.accepted);
    }
}

// The club's data names files it does not hold: each is a warning, once.
TEST(LessonDataCheck, FilesNamedButMissingAreWarnings) {
    TempDir tmp;
    const fs::path root = tmp / "data";
    write_good_data(root);
    fs::remove(root / kPreset);
    EXPECT_EQ(setup::install_steps::check_lesson_data(root),
              (std::vector<std::string>{
                  "src/wordfiles/absent.txt is named in src/wordfilesconfigs/wordlists.json but "
                  "missing from the download",
                  "src/presets/configs/P.json is named in src/presets/sets/S.json but missing "
                  "from the download"}));
}

}  // namespace
