#include "orvy_gui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QScreen>
#include <algorithm>
#include <clocale>

#include "orvy_gui/geometry.h"
#include "orvy_setup/folders.h"

namespace gui {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// An error that escapes an event handler or a timer task ends that handler
// only: it is written to standard error and the window goes on.
class Application : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = false;
        run_guarded("event handler", [&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

}  // namespace

Window::Window(App::Options options) {
    setWindowTitle(qs(setup::APP_NAME) + "  v" + qs(setup::APP_VERSION));
    app_ = new App(this, std::move(options));
}

void Window::place() {
    // The area that panels and docks leave free.
    place(screen()->availableGeometry(), frame());
}

void Window::place(const QRect& area, const QMargins& frame) {
    // Let the pending layout work finish, so that the requested size is known.
    ensurePolished();
    if (layout()) layout()->activate();
    const QSize requested = sizeHint();
    const auto g =
        window_geometry(requested.width(), requested.height(), area.width(), area.height(),
                        {frame.left(), frame.top(), frame.right(), frame.bottom()});
    // The user may make it smaller, down to what still fits with its frame.
    setMinimumSize(std::min(MIN_WINDOW_WIDTH, area.width() - frame.left() - frame.right()),
                   std::min(MIN_WINDOW_HEIGHT, area.height() - frame.top() - frame.bottom()));
    // The layout's own minimum wins over the screen.
    const QSize least = minimumSizeHint();
    resize(std::max(g.width, least.width()), std::max(g.height, least.height()));
    move(area.x() + g.x, area.y() + g.y);
}

QMargins Window::frame() const {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void Window::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window manager frames a window after it is shown: the first time
    // a frame shows, the window is placed again so that the frame fits too.
    if (placed_in_frame_ || !isVisible() || frame().isNull()) return;
    placed_in_frame_ = true;
    place();
}

void Window::closeEvent(QCloseEvent* event) {
    // Running work is cancelled and waited for, so that no file is left
    // half-written and no worker outlives the window.
    run_guarded("closing", [this] { app_->stop_work(); });
    run_guarded("closing", [this] { app_->save_settings(); });
    event->accept();
}

int run(int argc, char** argv) {
    Application qapp(argc, argv);
    // Qt takes the user's locale for everything; numbers in files, tags and
    // log lines are written and read with a decimal point wherever we run.
    std::setlocale(LC_NUMERIC, "C");
    Window window;
    window.place();
    window.show();
    return Application::exec();
}

}  // namespace gui
