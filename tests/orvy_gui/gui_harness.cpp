/*
 * Runs the window inside a temporary folder with a scripted desktop. Each dialog call is recorded
 * first and then takes the next scripted answer, so a test queues answers before the action and
 * checks the records after it. Environment variables are set for the whole process when the
 * harness is built, before it opens a window.
 */
#include "tests/orvy_gui/gui_harness.h"

#include <QTest>
#include <fstream>
#include <sstream>

#include "tests/orvy_gui/closed_addresses.h"

namespace gui_test {

bool ScriptedDesktop::ask_yes_no(QWidget*, const std::string& title, const std::string& text) {
    questions.push_back(title + ": " + text);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}

void ScriptedDesktop::show_error(QWidget*, const std::string& title, const std::string& text) {
    errors.push_back(title + ": " + text);
}

void ScriptedDesktop::show_info(QWidget*, const std::string& title, const std::string& text) {
    infos.push_back(title + ": " + text);
}

std::optional<std::string> ScriptedDesktop::open_file(QWidget*, const std::string& title,
                                                      const std::vector<gui::FileFilter>&,
                                                      const std::string& start) {
    file_titles.push_back(title);
    starts.push_back(start);
    // An empty queue and a queued nullopt both cancel; the second lets a test script a cancel
    // followed by a real choice.
    if (files.empty()) return std::nullopt;
    auto answer = files.front();
    files.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDesktop::choose_folder(QWidget*, const std::string& title,
                                                          const std::string& start) {
    folder_titles.push_back(title);
    starts.push_back(start);
    if (folders.empty()) return std::nullopt;
    auto answer = folders.front();
    folders.pop_front();
    return answer;
}

void ScriptedDesktop::open_folder(const std::string& path) {
    shown_folders.push_back(path);
}

void ScriptedDesktop::open_url(const std::string& url) {
    urls.push_back(url);
}

Harness::Harness() {
    // Whatever the window asks of the app folder stays inside the test's own folder.
    qputenv("TORVEK_DATA_DIR", QByteArray::fromStdString((here() / "appdata").string()));
    // The user's settings file too.
    qputenv("HOME", QByteArray::fromStdString((here() / "home").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((here() / "xdg").string()));
    close_outside_addresses();
}

// Members are destroyed in reverse order, so dir_ would delete the folder while the window still
// lived. Resetting here ends the window first.
Harness::~Harness() {
    window.reset();
}

fs::path Harness::here() const {
    return fs::path(dir_.path().toStdString());
}

// The temporary stream closes at the end of the statement, so the text is on disk before open()
// runs.
void Harness::write_config(const std::string& text) const {
    std::ofstream(config(), std::ios::binary) << text;
}

fs::path Harness::saved() const {
    return window ? app().context().settings_file.write : config();
}

std::string Harness::read_config() const {
    std::ifstream in(saved(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The options are copied from phone here, so later changes to phone do not reach this window. A
// second call replaces the window, and references to the earlier App are then no longer valid.
gui::App& Harness::open(bool show) {
    gui::App::Options options = phone;
    options.here = here();
    options.desktop = desktop;
    window = std::make_unique<gui::Window>(std::move(options));
    if (show) {
        window->place();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("the window was not exposed");
    }
    return app();
}

}  // namespace gui_test
