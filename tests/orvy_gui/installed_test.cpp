// The window as installed software: the newest Debian package (build/ditmark_*.deb,
// made by `make package`) is unpacked into a temporary folder and the window
// opened as the program in its usr/bin, for a user whose home and XDG folders
// lie in the test's folder. Its output folder is the user's music folder, a
// render writes there, its settings go to the user's configuration folder, and
// nothing is created inside the unpacked package.
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "orvy_gui/app.h"
#include "orvy_gui/window.h"
#include "orvy_setup/folders.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;
using gui_test::pick;
using gui_test::widget;

namespace {

// The newest ditmark_*.deb in `folder`; empty when there is none.
fs::path newest_package(const fs::path& folder) {
    fs::path newest;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ditmark_", 0) != 0 || it->path().extension() != ".deb") continue;
        if (newest.empty() || fs::last_write_time(it->path()) > fs::last_write_time(newest))
            newest = it->path();
    }
    return newest;
}

// Every path under `root`, relative to it.
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.insert(fs::relative(entry.path(), root).string());
    return paths;
}

}  // namespace

class InstalledTest : public QObject {
    Q_OBJECT
  private slots:
    void the_installed_window_keeps_the_users_files_in_the_users_folders() {
        const fs::path deb = newest_package(ORVY_PACKAGE_FOLDER);
        if (deb.empty()) QFAIL("no ditmark_*.deb in " ORVY_PACKAGE_FOLDER ": run 'make package'");
        qInfo("package: %s", deb.c_str());
        QTemporaryDir dir;
        const fs::path tmp = dir.path().toStdString();
        const fs::path root = tmp / "root", home = tmp / "home";
        QCOMPARE(QProcess::execute("dpkg-deb", {"-x", QString::fromStdString(deb.string()),
                                                QString::fromStdString(root.string())}),
                 0);
        const fs::path bin = root / "usr" / "bin";
        QVERIFY(fs::is_regular_file(bin / "orvy_gui"));

        // A user whose music folder is set in user-dirs.dirs, with the
        // lesson data named in the settings file of the configuration folder.
        for (const char* name : {"TORVEK_DATA_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qunsetenv(name);
        qputenv("HOME", QByteArray::fromStdString(home.string()));
        for (const char* name : {"TORVEK_ARCHIVE_HOST", "TORVEK_VERSION_URL", "TORVEK_DOWNLOAD_URL",
                                 "TORVEK_VOICE_REPO"})
            qputenv(name, "http://127.0.0.1:9/nothing/");
        fs::create_directories(home / ".config" / "ditmark");
        std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Musique\"\n";
        std::ofstream(home / ".config" / "ditmark" / "orvy_gui.json")
            << "{\"wordlists\": \"" << gui_test::fixture_wordlists().generic_string()
            << "\", \"mins\": \"0.1\"}";
        const fs::path music = home / "Musique" / "Ditmark";
        const auto packaged = tree(root);

        gui::App::Options options;
        options.here = bin;
        options.desktop = std::make_shared<gui_test::ScriptedDesktop>();
        options.scan_prefix = "127.0.0.";
        auto window = std::make_unique<gui::Window>(std::move(options));
        gui::App& app = *window->app();
        QVERIFY(gui_test::wait_for_line(app, "loaded ", 20000, false));
        QCOMPARE(app.settings().output().outdir, music.string());

        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Familiarity");
        gui_test::edit_lesson(app, [](gui::LessonSettings& s) {
            s.voice = (testing_support::fixtures() / "voice" / "test_voice.onnx").string();
        });
        widget<QPushButton>(app, "b_add")->click();
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(gui_test::wait_for_line(
            app, QString::fromStdString("done: 1/1 rendered into " + music.string()), 120000));
        window->close();  // as the user closes it: the settings are saved
        window.reset();

        std::vector<fs::path> written;
        for (const auto& entry : fs::directory_iterator(music))
            written.push_back(entry.path().filename());
        QCOMPARE(written.size(), size_t{1});
        QCOMPARE(written[0].extension().string(), std::string(".mp3"));
        QVERIFY(fs::file_size(music / written[0]) > 1000);
        // The settings went back where they came from.
        std::ifstream saved(home / ".config" / "ditmark" / "orvy_gui.json");
        const std::string text((std::istreambuf_iterator<char>(saved)), {});
        QVERIFY2(text.find("\"outdir\": \"" + music.string() + "\"") != std::string::npos,
                 text.c_str());
        // Nothing beside the program, nor anywhere in the package's folders.
        std::string added;
        for (const auto& path : tree(root))
            if (!packaged.contains(path)) added += " " + path;
        QVERIFY2(added.empty(), ("made in the package's folders:" + added).c_str());
    }
};

QTEST_MAIN(InstalledTest)
#include "installed_test.moc"
