/*
 * Carries out the window's questions and hand-offs with Qt's ready-made dialogs and desktop
 * services. Callers deal in std::string only: text is turned into QString on the way in, and a
 * chosen path is turned back on the way out, with the platform's own separators. The message boxes
 * and choosers return only once the user has answered, and a cancelled chooser comes back as
 * std::nullopt. The object keeps no state between calls, so the methods may be called in any
 * order.
 */
#include "orvy_gui/widgets/desktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <QUrl>

namespace gui {

namespace {

// Reads the bytes as UTF-8, the encoding toStdString() writes, so a path survives the round trip
// through a chooser and back as `start`.
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

bool Desktop::ask_yes_no(QWidget* parent, const std::string& title, const std::string& text) {
    // The last argument makes Yes the default button, so pressing Enter accepts. Any result other
    // than Yes counts as a no.
    return QMessageBox::question(parent, qs(title), qs(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void Desktop::show_error(QWidget* parent, const std::string& title, const std::string& text) {
    QMessageBox::critical(parent, qs(title), qs(text));
}

void Desktop::show_info(QWidget* parent, const std::string& title, const std::string& text) {
    QMessageBox::information(parent, qs(title), qs(text));
}

std::optional<std::string> Desktop::open_file(QWidget* parent, const std::string& title,
                                              const std::vector<FileFilter>& filters,
                                              const std::string& start) {
    // Qt wants all filters in one string, parted by ";;". The pair {"Images", "*.jpg *.png"}
    // becomes "Images (*.jpg *.png)"; the patterns in the brackets do the filtering. With no
    // filters the string is empty and the dialog shows all files.
    QStringList parts;
    for (const auto& [label, patterns] : filters)
        parts << qs(label + " (" + patterns + ")");
    const QString path =
        QFileDialog::getOpenFileName(parent, qs(title), qs(start), parts.join(";;"));
    // Qt reports a cancelled dialog as a null string, so an empty path never reaches the caller as
    // a choice.
    if (path.isEmpty()) return std::nullopt;
    // Qt's dialogs use forward slashes on every platform; on Windows C:/a/b.png becomes C:\a\b.png
    // here.
    return QDir::toNativeSeparators(path).toStdString();
}

std::optional<std::string> Desktop::choose_folder(QWidget* parent, const std::string& title,
                                                  const std::string& start) {
    const QString path = QFileDialog::getExistingDirectory(parent, qs(title), qs(start));
    if (path.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(path).toStdString();
}

void Desktop::open_folder(const std::string& path) {
    // fromLocalFile takes the text as a path, so a "#" or "%" in a folder name stays part of the
    // name. Parsed as a URL, "#" would begin a fragment.
    QDesktopServices::openUrl(QUrl::fromLocalFile(qs(path)));
}

void Desktop::open_url(const std::string& url) {
    // Here the string is already a URL and is parsed as one, so it needs its scheme, unlike the
    // path in open_folder.
    QDesktopServices::openUrl(QUrl(qs(url)));
}

}  // namespace gui
