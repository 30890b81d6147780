// Pictures of the window for the README, taken on Qt's offscreen platform:
// the whole window at three common screen sizes and the Preview panel with a
// lesson's timeline, each in both palettes. At 1280x720 and 1366x768 the
// window is placed as on a desktop with a bottom panel and title bars
// (Window::place with the area the panel leaves and a frame), and the
// picture is the whole screen: the panel, the frame and the window in it.
// One more picture shows the open preset and lesson lists with an
// unavailable preset and lesson greyed. The window runs on a copy of the
// fixture lesson data in a folder of its own, one preset file and one lesson
// file removed from it, with a voice the scan finds and the paths a user
// would see, not the build machine's. scripts/screenshots runs it.
//
//   QT_QPA_PLATFORM=offscreen orvy_gui_screenshots OUTDIR
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QPainter>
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
// The desktop of the smaller screens: a panel at the bottom and a window
// frame with a title bar, as the fit test has them.
constexpr int PANEL_HEIGHT = 40;
constexpr QMargins FRAME(4, 28, 4, 4);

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

// The window placed on a `screen` with a bottom panel, drawn with its frame
// and the panel as a desktop shows them.
QPixmap on_desktop(gui_test::Harness& h, QSize screen) {
    const QRect area(0, 0, screen.width(), screen.height() - PANEL_HEIGHT);
    h.window->place(area, FRAME);
    h.window->layout()->activate();
    QTest::qWait(400);
    QPixmap picture(screen);
    picture.fill(QColor(0x3a, 0x4a, 0x5a));
    QPainter paint(&picture);
    // A window's position is its frame's.
    const QRect inner(h.window->pos() + QPoint(FRAME.left(), FRAME.top()), h.window->size());
    const QRect outer = inner.marginsAdded(FRAME);
    paint.fillRect(outer, QColor(0x50, 0x50, 0x58));
    paint.setPen(Qt::white);
    paint.drawText(QRect(outer.left(), outer.top(), outer.width(), FRAME.top()), Qt::AlignCenter,
                   h.window->windowTitle());
    paint.drawPixmap(inner.topLeft(), h.window->grab());
    paint.fillRect(QRect(0, area.bottom() + 1, screen.width(), PANEL_HEIGHT),
                   QColor(0x20, 0x20, 0x24));
    return picture;
}

// The window with `list`'s popup open below it, its current item marked.
QPixmap with_list_open(gui_test::Harness& h, gui::Choice* list) {
    QPixmap picture = h.window->grab();
    list->showPopup();
    list->view()->setCurrentIndex(list->model()->index(list->currentIndex(), 0));
    QWidget* popup = list->view()->window();
    if (!QTest::qWaitFor([&] { return popup->isVisible(); }))
        std::cerr << "orvy_gui_screenshots: the list did not open\n";
    QTest::qWait(200);
    QPainter paint(&picture);
    // Where the offscreen platform's small screen does not push it aside.
    paint.drawPixmap(list->mapTo(h.window.get(), QPoint(0, list->height())), popup->grab());
    paint.end();
    list->hidePopup();
    return picture;
}

bool take(const std::string& theme, const fs::path& out) {
    gui_test::Harness h;
    // The test voice under the name of a downloaded one, where the scan looks.
    const fs::path voice = testing_support::fixtures() / "voice";
    fs::copy_file(voice / "test_voice.onnx", h.here() / "en_US-lessac-medium.onnx");
    fs::copy_file(voice / "test_voice.onnx.json", h.here() / "en_US-lessac-medium.onnx.json");
    // The data with a preset's file and a lesson's file missing.
    const fs::path wordlists = gui_test::copy_lessons(h.here() / "data");
    const fs::path src = wordlists.parent_path().parent_path();
    fs::remove(src / "presets" / "configs" / "BC1_HandEdited.json");
    fs::remove(src / "wordfiles" / "BC1_prosigns.JSON");
    h.write_config("{\"wordlists\": \"" + wordlists.generic_string() + "\", \"theme\": \"" + theme +
                   "\", \"outdir\": \"" + OUTDIR +
                   "\", \"cls\": \"BC1\", \"group\": \"REA\", \"lesson\": \"REA Words\"}");
    gui::App& app = h.open(true);
    if (!gui_test::wait_for_line(app, "loaded 10 lessons")) {
        std::cerr << "orvy_gui_screenshots: the lesson data did not load\n";
        return false;
    }
    // A few jobs in the list, the last one's lesson left chosen, and heard
    // through a fair band.
    app.jobs().add_job();
    gui_test::pick(app.findChild<gui::Choice*>("cb_preset"), "Familiarity");
    gui_test::pick(app.findChild<gui::Choice*>("cb_lesson"), "REA Familiarity");
    app.jobs().add_job();
    gui_test::pick(app.findChild<gui::Choice*>("cb_preset"), "Recognition");
    gui_test::pick(app.findChild<gui::Choice*>("cb_band"), "Fair");
    app.jobs().add_job();
    // A short lesson in the preview, so that its cards read apart.
    gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.mins = "1"; });
    app.lesson_data().set_path(WORDLISTS);
    gui_test::edit_output(app, [&](gui::OutputSettings& o) { o.artwork = COVER; });

    for (const QSize size : SIZES) {
        const std::string name = "window-" + std::to_string(size.width()) + "x" +
                                 std::to_string(size.height()) + "-" + theme + ".png";
        const QPixmap picture = size.width() < 1920 ? on_desktop(h, size) : [&] {
            show_at(h, size);
            return h.window->grab();
        }();
        if (!save(picture, out / name)) return false;
    }
    show_at(h, {1366, 768});
    if (!save(app.preview().box()->grab(), out / ("timeline-" + theme + ".png"))) return false;
    if (theme != "light") return true;
    // The unavailable preset and lesson, greyed in their open lists.
    for (const char* name : {"cb_preset", "cb_lesson"}) {
        auto* list = app.findChild<gui::Choice*>(name);
        const std::string file = std::string("unavailable-") + (name + 3) + "-light.png";
        if (!save(with_list_open(h, list), out / file)) return false;
    }
    return true;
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
