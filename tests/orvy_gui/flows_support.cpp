/*
 * Drives the window through whole flows: opens it on fixture lessons, works its menus and entries,
 * and reads results from the log pane's text, which waiting and counting both split through one
 * function. The rest plays the outside world: a ZIP archive built in memory, a free port and a
 * strict upload parser. Lesson data that does not load only gives a warning, while a missing menu
 * item or entry throws.
 */
#include "tests/orvy_gui/flows_support.h"

#include <zip.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <stdexcept>

#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/styles.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/support.h"

namespace gui_test {

fs::path lesson_fixture() {
    return testing_support::fixtures() / "lessons";
}

fs::path fixture_wordlists() {
    return lesson_fixture() / "src" / "wordfilesconfigs" / "wordlists.json";
}

// The root is created first because fs::copy makes no missing parent folders. Without an overwrite
// option it throws on a file that already exists, so the root must not hold an earlier copy.
fs::path copy_lessons(const fs::path& root) {
    fs::create_directories(root);
    fs::copy(lesson_fixture() / "src", root / "src", fs::copy_options::recursive);
    return root / "src" / "wordfilesconfigs" / "wordlists.json";
}

// The last newline is cut because split would turn it into an empty line: "a\nb\n" gives a and b.
// An empty pane gives no lines, where split would give one empty string.
QStringList log_lines(const gui::App& app) {
    QString text = widget<QPlainTextEdit>(app, "log")->toPlainText();
    if (text.endsWith('\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

gui::App& open_on_fixture(Harness& h, const std::string& more_settings) {
    // generic_string writes forward slashes, so the path brings no backslashes into the JSON.
    h.write_config("{\"wordlists\": \"" + fixture_wordlists().generic_string() + "\"" +
                   more_settings + "}");
    auto& app = h.open();
    if (!wait_for_line(app, "loaded 10 lessons")) qWarning("lesson data did not load");
    return app;
}

gui::App& open_with_output(Harness& h) {
    auto& app = open_on_fixture(h, ", \"mins\": \"0.1\"");
    edit_output(app, [&](gui::OutputSettings& o) { o.outdir = (h.here() / "out").string(); });
    return app;
}

bool wait_for_line(const gui::App& app, const QString& line, int ms, bool whole) {
    // qWaitFor handles events between tries, which lets the window add to its log. A matching line
    // left by an earlier step ends the wait at once.
    return QTest::qWaitFor(
        [&] {
            for (const QString& l : log_lines(app)) {
                if (whole ? l == line : l.contains(line)) return true;
            }
            return false;
        },
        ms);
}

int count_lines(const gui::App& app, const QString& line) {
    return static_cast<int>(log_lines(app).count(line));
}

void pick(gui::Choice* menu, const QString& text) {
    const int i = menu->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) throw std::runtime_error("no item " + text.toStdString());
    emit menu->activated(i);
}

void type_into(gui::App& app, const char* field, const QString& text) {
    auto* entry = app.findChild<QLineEdit*>(field);
    if (!entry) throw std::runtime_error(std::string("no entry ") + field);
    entry->selectAll();
    // Key events make the entry send textEdited, which setText would not. With an empty text the
    // entry ends up cleared.
    QTest::keyClick(entry, Qt::Key_Delete);
    QTest::keyClicks(entry, text);
}

QStringList items(const gui::Choice* menu) {
    return menu->values();
}

QStringList lit(const gui::App& app) {
    QStringList names;
    for (const char* name : {"b_add", "b_render", "b_find", "b_send"}) {
        if (gui::look_of(app.findChild<QPushButton*>(name)) == gui::Look::next) names << name;
    }
    return names;
}

std::string zip_tree(const fs::path& folder, const std::string& top) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open_from_source failed");
    // zip_close drops the archive's reference to the buffer, so a second one is taken to read the
    // finished bytes afterwards; zip_source_free gives it back.
    zip_source_keep(buffer);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // With top "repo", src/a.json under the folder becomes repo/src/a.json. Folders get no
        // entries of their own, so empty ones are left out.
        const std::string name = top + "/" + fs::relative(entry.path(), folder).generic_string();
        const std::string bytes = testing_support::read_bytes(entry.path());
        // The final 1 passed to zip_source_buffer makes libzip release the copy with free, so it
        // must come from malloc. It has to outlive this loop turn because the data is read only in
        // zip_close.
        void* copy = malloc(bytes.size() ? bytes.size() : 1);
        memcpy(copy, bytes.data(), bytes.size());
        zip_source_t* data = zip_source_buffer(archive, copy, bytes.size(), 1);
        if (!data || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("zip_file_add failed");
    }
    if (zip_close(archive) < 0) throw std::runtime_error("zip_close failed");
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string out(static_cast<size_t>(size), '\0');
    zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

int unused_port() {
    // Bound once on 127.0.0.1 and let go: nothing else on loopback picks an
    // ephemeral port that was just handed out, for the length of a test.
    testing_support::LoopbackHttpServer probe(
        [](const testing_support::ServerRequest&) { return testing_support::ServerReply{}; });
    return probe.port();
}

// Stops at the first failed check and names it in error. Fields filled before that stay set, so
// callers must look at error first.
Upload parse_upload(const testing_support::ServerRequest& request) {
    Upload up;
    const std::string form = "multipart/form-data; boundary=";
    const auto type = request.headers.find("content-type");
    if (type == request.headers.end() || type->second.rfind(form, 0) != 0 ||
        type->second.size() == form.size()) {
        up.error = "content type";
        return up;
    }
    const std::string boundary = type->second.substr(form.size());
    const std::string& body = request.body;
    const std::string head = "--" + boundary + "\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    // With the boundary abc, head is 7 bytes and tail 11: a body under 18 bytes is refused before
    // the subtraction can wrap.
    if (body.rfind(head, 0) != 0 || body.size() < head.size() + tail.size() ||
        body.compare(body.size() - tail.size(), tail.size(), tail) != 0) {
        up.error = "delimiters";
        return up;
    }
    const size_t headers_end = body.find("\r\n\r\n", head.size());
    if (headers_end == std::string::npos) {
        up.error = "part headers";
        return up;
    }
    const std::string headers = body.substr(head.size(), headers_end - head.size());
    const std::string disposition = "Content-Disposition: form-data; name=\"file\"; filename=\"";
    if (headers.rfind(disposition, 0) != 0) {
        up.error = "disposition";
        return up;
    }
    // The search includes the line break, so a lone quote inside the filename does not end it. The
    // 3 added later skips the quote, CR and LF.
    const size_t name_end = headers.find("\"\r\n", disposition.size());
    if (name_end == std::string::npos) {
        up.error = "filename";
        return up;
    }
    up.filename = headers.substr(disposition.size(), name_end - disposition.size());
    const std::string type_line = headers.substr(name_end + 3);
    const std::string prefix = "Content-Type: ";
    if (type_line.rfind(prefix, 0) != 0) {
        up.error = "part type";
        return up;
    }
    up.type = type_line.substr(prefix.size());
    const size_t start = headers_end + 4;
    up.bytes = body.substr(start, body.size() - tail.size() - start);
    return up;
}

}  // namespace gui_test
