// Helpers of the window's flow tests: the fixture lesson data where the
// window looks for it, waiting for log lines, acting on menus and entries as
// the user does, ZIP archives for a stand-in of the club's repository, and
// uploads read back the way the phone reads them.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

#include "orvy_gui/app.h"
#include "orvy_gui/widgets/fields.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/http_server.h"

namespace gui_test {

namespace fs = std::filesystem;

// The fixture lesson tree (its "src" folder is the club's layout).
fs::path lesson_fixture();
// wordlists.json of the fixture lesson tree.
fs::path fixture_wordlists();
// Copies the fixture lesson tree's "src" into `root`/src; returns root's wordlists.json.
fs::path copy_lessons(const fs::path& root);

// Opens the window on a settings file of the fixture lesson data and
// `more_settings` (further keys, each after a comma: ", \"mins\": \"0.1\""),
// and waits for the lesson data to load.
gui::App& open_on_fixture(Harness& h, const std::string& more_settings = "");
// Opens the window on the fixture lesson data (practice minutes 0.1), waits
// for it to load and sets the Output folder to the test's folder "out".
gui::App& open_with_output(Harness& h);

// The lines of the activity log pane as they stand.
QStringList log_lines(const gui::App& app);
// Waits (running the event loop) until the log holds a line equal to `line`,
// or a line containing it when `whole` is false. False after `ms`.
bool wait_for_line(const gui::App& app, const QString& line, int ms = 20000, bool whole = true);
// How many log lines equal `line`.
int count_lines(const gui::App& app, const QString& line);

// Picks `text` from a drop-down's list as the user does (the menu's handler runs).
void pick(gui::Choice* menu, const QString& text);
// Replaces the text of the entry bound to `field` by typing, as the user does.
void type_into(gui::App& app, const char* field, const QString& text);
// The items of a drop-down's list.
QStringList items(const gui::Choice* menu);
// The object names of the buttons among Add, Render all, Find phone and Send
// to VLC that are highlighted.
QStringList lit(const gui::App& app);

// The bytes of a ZIP archive holding every file under `folder`, each named
// "{top}/{path relative to folder}".
std::string zip_tree(const fs::path& folder, const std::string& top);

// A TCP port that nothing listens on, on any loopback address.
int unused_port();

// One multipart upload as the phone reads it; `error` when malformed.
struct Upload {
    std::string filename;
    std::string type;
    std::string bytes;
    std::string error;
};
Upload parse_upload(const testing_support::ServerRequest& request);

}  // namespace gui_test
