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
    // Sizes and places the window for its layout's request and the screen.
    void place();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    App* app_;
};

// The desktop application: opens the window and runs until it is closed.
int run(int argc, char** argv);

}  // namespace gui
