#include "orvy_gui/fields.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "base/errors.h"
#include "base/text.h"

namespace gui {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

Choice::Choice(bool editable, QWidget* parent) : QComboBox(parent) {
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (editable) {
        connect(this, &QComboBox::editTextChanged, this, [this] { emit written(); });
    }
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

std::string EntryField::get() const {
    return entry_->text().toStdString();
}

void EntryField::set(const std::string& text) {
    entry_->setText(qs(text));
}

void EntryField::on_write(std::function<void()> fn) {
    QObject::connect(entry_, &QLineEdit::textChanged, entry_, [fn = std::move(fn)] { fn(); });
}

std::string ChoiceField::get() const {
    return choice_->text().toStdString();
}

void ChoiceField::set(const std::string& text) {
    choice_->setText(qs(text));
}

void ChoiceField::on_write(std::function<void()> fn) {
    QObject::connect(choice_, &Choice::written, choice_, [fn = std::move(fn)] { fn(); });
}

void RadioField::add(QRadioButton* button, std::string value, std::function<void()> handler) {
    // The field, not Qt, decides which button is selected: it may be none.
    button->setAutoExclusive(false);
    buttons_.emplace_back(button, value);
    QObject::connect(button, &QRadioButton::clicked, button,
                     [this, value = std::move(value), handler = std::move(handler)] {
                         set(value);
                         if (handler) handler();
                     });
    show_value();
}

void RadioField::set(const std::string& text) {
    value_ = text;
    show_value();
    for (const auto& fn : watchers_)
        fn();
}

void RadioField::show_value() {
    for (const auto& [button, value] : buttons_)
        button->setChecked(value == value_);
}

// ---- Fields

void Fields::bind(const std::string& name, std::unique_ptr<Field> field) {
    fields_[name] = std::move(field);
}

Field& Fields::var(std::string_view name) const {
    const auto it = fields_.find(name);
    if (it == fields_.end()) throw base::LookupError("no field " + base::quote(name));
    return *it->second;
}

std::vector<std::string> Fields::names() const {
    std::vector<std::string> names;
    for (const auto& [name, f] : fields_)
        names.push_back(name);
    return names;
}

}  // namespace gui
