/*
 * Builds the dialog that announces a newer version and wires its two buttons. The caller gets a
 * raw pointer to a window that is already shown, but the window owns itself: closing it deletes
 * it, so the pointer is good only until then. The layouts and widgets made on the way are handed
 * to the window's tree and go with it. The download callback is moved into the handler of its
 * button and lives as long as that connection.
 */
#include "orvy_gui/widgets/new_version.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/widgets/widgets.h"
#include "orvy_setup/folders.h"

namespace gui {

namespace {

QString qs(std::string_view s) {
    // The length goes along explicitly, since a string_view need not end in a null.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The notes box: 78 characters wide and 20 lines tall, word-wrapped, read-only.
class NotesBox : public QPlainTextEdit {
  public:
    NotesBox() {
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WordWrap);
    }
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        // Frame and document margin count on both sides: with a frame of 1 and a margin of 4, 2 +
        // 8 = 10 pixels are added to the twenty lines.
        const int frame = 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin());
        return {chars_wide(this, 78) + verticalScrollBar()->sizeHint().width(),
                m.lineSpacing() * 20 + frame};
    }
};

}  // namespace

QWidget* open_new_version_window(QWidget* parent, const std::string& published,
                                 const std::string& notes, const Palette& palette,
                                 std::function<void()> download) {
    auto* window = new QDialog(parent);
    window->setObjectName("new_version");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->setWindowTitle("New version available");
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame;
    outer->addWidget(frame);
    auto* g = tight_grid(frame, 12);
    g->setColumnStretch(0, 1);
    // Row 1 holds the notes, so extra height goes to them and not to the heading or the buttons.
    g->setRowStretch(1, 1);

    auto* heading = new QLabel(qs("Version " + published + " is available. You have " +
                                  std::string(setup::APP_VERSION) + "."));
    heading->setObjectName("heading");
    set_look(heading, Look::emphasis);
    g->addLayout(with_margins(heading, QMargins(0, 0, 0, 8), Qt::AlignLeft | Qt::AlignVCenter), 0,
                 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);

    if (!notes.empty()) {
        auto* box = new NotesBox;
        box->setObjectName("notes");
        box->setPlainText(qs(notes));
        box->setReadOnly(true);
        box->setStyleSheet(
            QString("QPlainTextEdit { background-color: %1; color: %2; border: 1px solid %3; }")
                .arg(palette.log_bg, palette.log_fg, palette.log_fg));
        g->addWidget(box, 1, 0, 1, 2);
    }

    auto* buttons = new QFrame;
    auto* h = new QHBoxLayout(buttons);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* get = new QPushButton("Download");
    get->setObjectName("download");
    set_look(get, Look::next);
    auto* later = new QPushButton("Not now");
    later->setObjectName("not_now");
    h->addWidget(get);
    h->addSpacing(6);
    h->addWidget(later);
    g->addLayout(with_margins(buttons, QMargins(0, 10, 0, 0), Qt::AlignRight | Qt::AlignVCenter), 2,
                 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);

    // The callback runs before the window closes. With WA_DeleteOnClose, close() defers the
    // deletion to the event loop, so the closure still exists when this handler returns.
    QObject::connect(get, &QPushButton::clicked, window, [window, download = std::move(download)] {
        run_guarded("handler", download);
        window->close();
    });
    QObject::connect(later, &QPushButton::clicked, window, [window] { window->close(); });

    window->show();
    window->layout()->activate();
    // Later resizing by the user stops at this size, in place of the minimum the layout would work
    // out.
    window->setMinimumSize(460, 200);
    return window;
}

}  // namespace gui
