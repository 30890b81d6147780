// The top-level window and the desktop application's entry point.
#pragma once

#include <QWidget>

#include "orvy_gui/app.h"

namespace gui {

// The main window: the title "{APP_NAME}  v{APP_VERSION}" and App in its
// single grid cell. Closing it cancels running work, waits for it (about two
// seconds at most) and saves the settings file.
class Window : public QWidget {
  public:
    explicit Window(App::Options options = {});
    App* app() const { return app_; }
    // Sizes and places the window for its layout's request and the screen's
    // available area, its frame included as far as it is known yet; once the
    // window manager has framed the shown window, it is placed again with
    // the frame it has.
    void place();
    // The same in `area` with a frame of `frame`.
    void place(const QRect& area, const QMargins& frame);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    // The frame the window manager gave the window; empty before it is shown.
    QMargins frame() const;

    App* app_;
    bool placed_in_frame_ = false;
};

// The desktop application: opens the window and runs until it is closed.
int run(int argc, char** argv);

}  // namespace gui
