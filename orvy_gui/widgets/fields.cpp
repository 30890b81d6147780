#include "orvy_gui/widgets/fields.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace gui {

Choice::Choice(bool editable, QWidget* parent) : QComboBox(parent) {
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (editable) {
        connect(this, &QComboBox::editTextChanged, this, [this] { emit written(); });
    }
    // Items drawn as item views draw them, so that the style sheet's
    // ::item:disabled look greys out an unavailable one (the menu-like
    // default takes the sheet's text colour for every item).
    setItemDelegate(new QStyledItemDelegate(this));
    // A click on an unavailable item closes the list without a choice.
    view()->viewport()->installEventFilter(this);
    // activated() comes only from the user: a click in the list or a key.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!isEditable()) {
            text_ = itemText(index);
            update();
            emit written();
        }
        emit chosen();
    });
}

QString Choice::text() const {
    return isEditable() ? currentText() : text_;
}

void Choice::setText(const QString& text) {
    if (isEditable()) {
        setEditText(text);  // emits editTextChanged, and so written(), when it differs
        return;
    }
    text_ = text;
    sync_index();
    update();
    emit written();
}

void Choice::setValues(const QStringList& values) {
    const QString shown = text();
    {
        const QSignalBlocker quiet(this);
        clear();
        addItems(values);
        if (isEditable()) setEditText(shown);
    }
    if (!isEditable()) sync_index();
}

QStringList Choice::values() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void Choice::setUnavailable(int index, const QString& reason) {
    if (auto* items = qobject_cast<QStandardItemModel*>(model())) {
        if (QStandardItem* item = items->item(index)) {
            item->setEnabled(false);
            item->setToolTip(reason);
        }
    }
}

bool Choice::isAvailable(int index) const {
    return model()->flags(model()->index(index, 0)).testFlag(Qt::ItemIsEnabled);
}

QString Choice::reason(int index) const {
    return itemData(index, Qt::ToolTipRole).toString();
}

void Choice::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    const int after = currentIndex();
    if (isEditable() || count() == 0) return;
    // The keys that move pass over unavailable items; say which one the user
    // came to first.
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_PageDown:
        case Qt::Key_End:
            step = 1;
            break;
        case Qt::Key_Up:
        case Qt::Key_PageUp:
        case Qt::Key_Home:
            step = -1;
            break;
        default:
            break;
    }
    if (step != 0) {
        const int end = after == before ? (step > 0 ? count() : -1) : after;
        for (int i = before + step; i != end && i >= 0 && i < count(); i += step) {
            if (!isAvailable(i)) {
                emit refused(i);
                return;
            }
        }
        return;
    }
    // Typed letters that lead to no available item but to an unavailable one.
    const QString typed = event->text();
    if (after != before || typed.isEmpty() || !typed.front().isPrint()) return;
    for (int i = 0; i < count(); ++i) {
        if (!isAvailable(i) && itemText(i).startsWith(typed, Qt::CaseInsensitive)) {
            emit refused(i);
            return;
        }
    }
}

bool Choice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view()->indexAt(click->position().toPoint());
        if (index.isValid() && !isAvailable(index.row())) emit refused(index.row());
    }
    return QComboBox::eventFilter(watched, event);
}

// Keeps the list's current item on the shown text, so that the list opens
// there and the arrow keys move on from it.
void Choice::sync_index() {
    const QSignalBlocker quiet(this);
    setCurrentIndex(findText(text_, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void Choice::paintEvent(QPaintEvent* event) {
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = text_;
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

RadioGroup::RadioGroup(std::string initial, QObject* parent)
    : QObject(parent), value_(std::move(initial)) {}

void RadioGroup::add(QRadioButton* button, std::string value) {
    // The group, not Qt, decides which button is selected: it may be none.
    button->setAutoExclusive(false);
    buttons_.emplace_back(button, value);
    connect(button, &QRadioButton::clicked, this, [this, value = std::move(value)] {
        set_value(value);
        emit chosen();
    });
    show_value();
}

void RadioGroup::set_value(std::string value) {
    value_ = std::move(value);
    show_value();
}

void RadioGroup::show_value() {
    for (const auto& [button, value] : buttons_)
        button->setChecked(value == value_);
}

}  // namespace gui
