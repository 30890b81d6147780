/*
 * Turns a palette into the two forms Qt needs, a style sheet and a QPalette, and switches single
 * widgets between looks. The sheet is a template whose names are filled from the palette's
 * colours, from blends of them and from font specifications. A look is stored as a dynamic
 * property that the sheet's selectors compare, so the names in the look table and those in the
 * template have to agree. Both forms grey disabled text with the same blend, which keeps them in
 * step.
 */
#include "orvy_gui/widgets/styles.h"

#include <QColor>
#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace gui {

namespace {

constexpr const char* LOOK_PROPERTY = "look";

// A colour part way from `a` to `b`; borders and greyed text come from the
// palette's own colours so that both palettes stay consistent.
QString mix(const char* a, const char* b, double share) {
    const QColor ca(a), cb(b);
    // Works on one channel; adding 0.5 before the cut rounds to the nearest, as no channel is
    // negative. From 0 to 255 at 0.35: 89.25 + 0.5 is cut to 89; from 255 to 0 it gives 166.
    auto blend = [share](int x, int y) { return static_cast<int>(x + (y - x) * share + 0.5); };
    return QColor(blend(ca.red(), cb.red()), blend(ca.green(), cb.green()),
                  blend(ca.blue(), cb.blue()))
        .name();
}

// The template with every "@name@" replaced by its value, in one pass, so
// that no value is ever read as a name.
QString fill(const QString& tpl, const QHash<QString, QString>& values) {
    // Compiled once and kept. The name runs up to the closing @, so "@go_hi@" is looked up as
    // go_hi and never as go.
    static const QRegularExpression token("@(\\w+)@");
    QString out;
    // The end of the last match: text between it and the next match is copied unchanged, and the
    // rest follows after the loop.
    qsizetype at = 0;
    for (auto it = token.globalMatch(tpl); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(tpl).mid(at, m.capturedStart() - at);
        // A name without an entry becomes empty text, so each new @name@ in the template needs its
        // value in style_sheet.
        out += values.value(m.captured(1));
        at = m.capturedEnd();
    }
    out += QStringView(tpl).mid(at);
    return out;
}

// Gives, for example, bold 9pt "Segoe UI". The quotes hold a family name with spaces together, and
// the family is put in last, so that a percent sign in it is not taken for a placeholder.
QString font_spec(int points, bool bold) {
    return QString("%1 %2pt \"%3\"").arg(bold ? "bold" : "normal").arg(points).arg(ui_family());
}

}  // namespace

QString ui_family() {
    // Looked up at the first call and kept for the whole run. The font database needs the
    // application object, so the first call has to come after that is created.
    static const QString family = [] {
        const QString wanted = "Segoe UI";
        if (QFontDatabase::families().contains(wanted)) return wanted;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont ui_font(int points, bool bold, bool underline) {
    QFont font(ui_family(), points, bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(underline);
    return font;
}

QString style_sheet(const Palette& p) {
    // The blends are worked out anew for each palette. The greyed text of the send look leans
    // towards white and not towards the text colour, because that button's label is white.
    const QHash<QString, QString> values = {
        {"bg", p.bg},
        {"text", p.text},
        {"accent", p.accent},
        {"field", p.field},
        {"emph", p.emph},
        {"go", p.go},
        {"go_hi", p.go_hi},
        {"send", p.send},
        {"send_hi", p.send_hi},
        {"border", mix(p.bg, p.text, 0.35)},
        {"muted", mix(p.bg, p.text, 0.45)},
        {"send_muted", mix(p.send, "#ffffff", 0.45)},
        {"bold9", font_spec(9, true)},
        {"bold10", font_spec(10, true)},
        {"bold14", font_spec(14, true)},
        {"normal10", font_spec(10, false)},
    };
    // A rule with [look=...] is more specific than the plain rule of its type and overrides just
    // the properties it names: a send button keeps the padding and rounding of QPushButton. The
    // radio indicator is 12 pixels plus a border of 1 on each side, 14 in all, so a radius of 7
    // makes it a circle. The tooltip's colours are fixed and stay the same in both palettes.
    return fill(R"(
QWidget { background-color: @bg@; color: @text@; }
QPushButton { background-color: @field@; color: @text@; border: 1px solid @border@;
  border-radius: 3px; padding: 4px 12px; }
QPushButton:hover { background-color: @emph@; }
QPushButton:pressed { border-color: @accent@; }
QPushButton:disabled { color: @muted@; }
QLineEdit { background-color: @field@; color: @text@; border: 1px solid @border@;
  border-radius: 2px; padding: 2px 4px; selection-background-color: @accent@;
  selection-color: @field@; }
QLineEdit:focus { border-color: @accent@; }
QComboBox { background-color: @field@; color: @text@; border: 1px solid @border@;
  border-radius: 2px; padding: 2px 4px; selection-background-color: @accent@;
  selection-color: @field@; }
QComboBox:focus { border-color: @accent@; }
QComboBox QAbstractItemView { background-color: @field@; color: @text@;
  border: 1px solid @border@; selection-background-color: @accent@; selection-color: @field@; }
QComboBox QAbstractItemView::item { padding: 3px 4px; }
QComboBox QAbstractItemView::item:disabled { color: @muted@; }
QTreeView { background-color: @field@; color: @text@; border: 1px solid @border@;
  selection-background-color: @accent@; selection-color: @field@; }
QHeaderView::section { background-color: @bg@; color: @text@; border: none;
  border-right: 1px solid @border@; border-bottom: 1px solid @border@; padding: 3px 4px; }
QRadioButton::indicator { width: 12px; height: 12px; border: 1px solid @border@;
  border-radius: 7px; background-color: @field@; }
QRadioButton::indicator:checked { background-color: qradialgradient(cx: 0.5, cy: 0.5,
  radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 @accent@, stop: 0.5 @accent@, stop: 0.6 @field@,
  stop: 1 @field@); }
QScrollBar:vertical { background-color: @bg@; width: 14px; border: none; margin: 0; }
QScrollBar:horizontal { background-color: @bg@; height: 14px; border: none; margin: 0; }
QScrollBar::handle { background-color: @border@; border-radius: 4px; margin: 3px; }
QScrollBar::handle:vertical { min-height: 24px; }
QScrollBar::handle:horizontal { min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QGroupBox { border: 1px solid @border@; border-radius: 3px; margin-top: 0.8em; font: @bold10@;
  color: @accent@; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;
  padding: 0 3px; color: @accent@; background-color: @bg@; }
QGroupBox[look="lesson"] { border: 2px groove @border@; }
QLabel[look="emphasis"] { font: @bold9@; color: @accent@; }
QLabel[look="title"] { font: @bold14@; color: @accent@; }
QLabel[look="version"] { font: @normal10@; color: @text@; }
QComboBox[look="lesson"] { background-color: @emph@; font: @bold9@; }
QPushButton[look="next"] { font: @bold9@; color: white; background-color: @go@;
  border-color: @go@; }
QPushButton[look="next"]:hover { background-color: @go_hi@; border-color: @go_hi@; }
QPushButton[look="step"] { font: @bold9@; color: @text@;
  background-color: @field@; }
QPushButton[look="step"]:hover { background-color: @emph@; }
QPushButton[look="send"] { font: @bold9@; color: white; background-color: @send@;
  border-color: @send@; }
QPushButton[look="send"]:hover { background-color: @send_hi@;
  border-color: @send_hi@; }
QPushButton[look="send"]:disabled { color: @send_muted@; }
QToolTip { background-color: #ffffe0; color: black; border: 1px solid black;
  padding: 4px 6px; }
)",
                values);
}

QPalette widget_palette(const Palette& p) {
    const QColor bg(p.bg), text(p.text), field(p.field), accent(p.accent);
    QPalette pal(text, bg);  // window text and window, with the shades derived from them
    pal.setColor(QPalette::Base, field);
    pal.setColor(QPalette::AlternateBase, QColor(p.emph));
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Button, field);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Highlight, accent);
    pal.setColor(QPalette::HighlightedText, field);
    pal.setColor(QPalette::PlaceholderText, QColor(mix(p.bg, p.text, 0.45)));
    // These come after the calls without a group, which set the colour for every group and would
    // overwrite the disabled one. The share of 0.45 matches "muted" in the style sheet; change
    // them together.
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(mix(p.bg, p.text, 0.45)));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(mix(p.bg, p.text, 0.45)));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(mix(p.bg, p.text, 0.45)));
    return pal;
}

namespace {

// The look's value of the property, as the style sheet names it.
constexpr std::array<std::pair<Look, const char*>, 8> LOOK_NAMES = {{
    {Look::plain, ""},
    {Look::step, "step"},
    {Look::next, "next"},
    {Look::send, "send"},
    {Look::lesson, "lesson"},
    {Look::emphasis, "emphasis"},
    {Look::title, "title"},
    {Look::version, "version"},
}};

}  // namespace

void set_look(QWidget* widget, Look look) {
    // A look without an entry in the table would leave the old property in place, so a new Look
    // needs its line there. Plain stores an empty string, which no selector of the sheet matches.
    for (const auto& [known, name] : LOOK_NAMES)
        if (known == look) widget->setProperty(LOOK_PROPERTY, QString::fromLatin1(name));
    // Qt matches property selectors when a widget is polished; without this round the new property
    // would not change how the widget is drawn.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

Look look_of(const QWidget* widget) {
    // A widget that never had a look yields an empty string, which equals the name of plain.
    const QString name = widget->property(LOOK_PROPERTY).toString();
    for (const auto& [look, known] : LOOK_NAMES)
        if (name == QLatin1String(known)) return look;
    return Look::plain;
}

}  // namespace gui
