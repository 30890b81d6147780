/*
 * Provides a drop-down whose shown text need not be in its list, and a radio group that may have
 * nothing selected. When read-only, the drop-down keeps its text in text_, paints from it and lets
 * the list's index follow; when editable, the line edit holds the text. Text set by code or by the
 * user leads to written(), while chosen() reports only the user's own picks.
 */
#include "orvy_gui/fields.h"

#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace gui {

Choice::Choice(bool editable, QWidget* parent) : QComboBox(parent) {
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (editable) {
        connect(this, &QComboBox::editTextChanged, this, [this] { emit written(); });
    }
    // activated() comes only from the user: a click in the list or a key.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // text_ changes before either signal, so handlers already read the new text.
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
    // Refilling moves the index and can replace the edited text, so the text is saved first and
    // put back with signals blocked: new values alone emit no written().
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
    // The mark sits on the list item, so setValues() discards it and it must be set again
    // afterwards.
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

// Keeps the list's current item on the shown text, so that the list opens
// there and the arrow keys move on from it.
void Choice::sync_index() {
    const QSignalBlocker quiet(this);
    // A text not in the list gives index -1: no item is current, yet text_ stays shown.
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
    // initStyleOption() filled in the current item's text, which is empty at index -1.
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
    // Copied here because the lambda below moves value away.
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
    // setChecked() does not emit clicked(), so a value set by code never leads to chosen().
    for (const auto& [button, value] : buttons_)
        button->setChecked(value == value_);
}

}  // namespace gui
