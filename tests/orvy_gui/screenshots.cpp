// Pictures of the window for the README, taken on Qt's offscreen platform:
// the whole window at three common screen sizes and the Preview panel with a
// lesson's timeline, each in both palettes. The window runs on the fixture
// lesson data in a folder of its own, with a voice the scan finds and the
// paths a user would see, not the build machine's. scripts/screenshots runs it.
//
//   QT_QPA_PLATFORM=offscreen orvy_gui_screenshots OUTDIR
#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QTest>
#include <filesystem>
#include <iostream>
#include <string>

#include "orvy_gui/panels/preview_panel.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

constexpr QSize SIZES[] = {{1280, 720}, {1366, 768}, {1920, 1080}};

// What the paths read on a user's computer.
constexpr const char* WORDLISTS =
    "/home/ann/.local/share/ditmark/TORVEKdata/src/wordfilesconfigs/wordlists.json";
constexpr const char* OUTDIR = "/home/ann/Music/Morse";
constexpr const char* COVER = "/usr/share/ditmark/TORVEK-WEXLOR-dark.jpg";

bool save(const QPixmap& picture, const fs::path& file) {
    if (!picture.save(QString::fromStdString(file.string()))) {
        std::cerr << "orvy_gui_screenshots: cannot write " << file.string() << "\n";
        return false;
    }
    std::cout << file.string() << "\n";
    return true;
}

// Lays the window out at `size`, with time for the timeline's refresh.
void show_at(gui_test::Harness& h, QSize size) {
    h.window->setMinimumSize(0, 0);
    h.window->resize(size);
    h.window->layout()->activate();
    QTest::qWait(400);
}

bool take(const std::string& theme, const fs::path& out) {
    gui_test::Harness h;
    // The test voice under the name of a downloaded one, where the scan looks.
    const fs::path voice = testing_support::fixtures() / "voice";
    fs::copy_file(voice / "test_voice.onnx", h.here() / "en_US-lessac-medium.onnx");
    fs::copy_file(voice / "test_voice.onnx.json", h.here() / "en_US-lessac-medium.onnx.json");
    h.write_config("{\"wordlists\": \"" + gui_test::fixture_wordlists().generic_string() +
                   "\", \"theme\": \"" + theme + "\", \"outdir\": \"" + OUTDIR +
                   "\", \"cls\": \"BC1\", \"group\": \"REA\", \"lesson\": \"REA Words\"}");
    gui::App& app = h.open(true);
    if (!gui_test::wait_for_line(app, "loaded 10 lessons")) {
        std::cerr << "orvy_gui_screenshots: the lesson data did not load\n";
        return false;
    }
    // A few jobs in the list, the last one's lesson left chosen.
    app.jobs().add_job();
    gui_test::pick(app.findChild<gui::Choice*>("cb_preset"), "Familiarity");
    gui_test::pick(app.findChild<gui::Choice*>("cb_lesson"), "REA Familiarity");
    app.jobs().add_job();
    gui_test::pick(app.findChild<gui::Choice*>("cb_preset"), "Recognition");
    app.jobs().add_job();
    // A short lesson in the preview, so that its cards read apart.
    gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.mins = "1"; });
    app.lesson_data().set_path(WORDLISTS);
    gui_test::edit_output(app, [&](gui::OutputSettings& o) { o.artwork = COVER; });

    for (const QSize size : SIZES) {
        show_at(h, size);
        const std::string name =
            "window-" + std::to_string(size.width()) + "x" + std::to_string(size.height());
        if (!save(h.window->grab(), out / (name + "-" + theme + ".png"))) return false;
    }
    show_at(h, {1366, 768});
    return save(app.preview().box()->grab(), out / ("timeline-" + theme + ".png"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: orvy_gui_screenshots OUTDIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    for (const char* theme : {"light", "dark"})
        if (!take(theme, out)) return 1;
    return 0;
}
