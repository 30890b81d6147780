// The light and dark palettes applied to the whole window.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>

#include "orvy_gui/app.h"
#include "orvy_gui/settings_file.h"

namespace gui {

void App::_styles() {
    // Fusion draws the same on every platform and follows the palettes; when
    // it is missing the platform's own style stays and the styles still apply.
    if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
    }
    style_engine = QApplication::style();
    _apply_theme(config_text(cfg, "theme").value_or("light"));
}

void App::_apply_theme(const std::string& name) {
    const Palette& p = gui::palette(name);
    theme_name = name;
    root->setPalette(widget_palette(p));
    root->setStyleSheet(style_sheet(p));
    if (coffee) {
        coffee->setStyleSheet(
            QString("QLabel { background-color: %1; color: %2; }").arg(p.bg, p.accent));
    }
    if (log) {
        // The cursor is drawn in the text colour.
        log->setStyleSheet(QString("QPlainTextEdit { background-color: %1; color: %2;"
                                   " border: 1px solid %3; }")
                               .arg(p.log_bg, p.log_fg, p.log_fg));
    }
}

void App::_toggle_theme() {
    const std::string name = field("theme");
    _apply_theme(name);
    cfg["theme"] = name;
}

}  // namespace gui
