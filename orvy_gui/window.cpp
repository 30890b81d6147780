#include "orvy_gui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <clocale>

#include "orvy_gui/geometry.h"
#include "orvy_setup/folders.h"

namespace gui {

namespace {

// How long closing the window waits for running work to stop.
constexpr std::chrono::milliseconds CLOSE_WAIT{2000};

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
    // Let the pending layout work finish, so that the requested size is known.
    ensurePolished();
    if (layout()) layout()->activate();
    const QSize requested = sizeHint();
    // The area that panels and docks leave free.
    const QRect screen = this->screen()->availableGeometry();
    const auto g =
        window_geometry(requested.width(), requested.height(), screen.width(), screen.height());
    // The layout's own minimum wins over the screen.
    const QSize least = minimumSizeHint();
    resize(std::max(g.width, least.width()), std::max(g.height, least.height()));
    move(screen.x() + g.x, screen.y() + g.y);
    setMinimumSize(std::min(MIN_WINDOW_WIDTH, screen.width()),
                   std::min(MIN_WINDOW_HEIGHT, screen.height()));
}

void Window::closeEvent(QCloseEvent* event) {
    // Running work is cancelled and waited for, so that no file is left
    // half-written; a task that does not end in time is let go.
    run_guarded("closing", [this] { app_->stop_work(CLOSE_WAIT); });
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
