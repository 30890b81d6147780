// Inputs that tell the user's own choice apart from code: setting their
// value from code never runs the handler of a menu or button; only the
// user's choice does.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

class QRadioButton;

namespace gui {

// A drop-down. Read-only, it shows a text of its own that code may set to
// anything, also a text that is not in its list; editable, the user may also
// type any text into it.
class Choice : public QComboBox {
    Q_OBJECT
  public:
    explicit Choice(bool editable, QWidget* parent = nullptr);

    QString text() const;
    // Shows `text`; emits written() but never chosen().
    void setText(const QString& text);
    // Replaces the list; the shown text stays as it is.
    void setValues(const QStringList& values);
    QStringList values() const;
    // Greys out the item at `index`: it cannot be chosen, and `reason` is its
    // hover help in the list. Until the next setValues().
    void setUnavailable(int index, const QString& reason);
    bool isAvailable(int index) const;
    // The hover help of the item at `index` (an unavailable item's reason).
    QString reason(int index) const;

  signals:
    // The user picked an item from the list (after the text changed to it).
    void chosen();
    // The text changed, by the user or by code.
    void written();
    // The user went for the unavailable item at `index`: clicked it in the
    // list, typed its first letters, or the arrow keys passed over it. The
    // shown text stays as it was.
    void refused(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sync_index();
    QString text_;
};

// A group of radio buttons, each standing for one value. The group may hold
// a value that no button stands for; then none is selected, and the value
// stays until a button is chosen or code sets another.
class RadioGroup : public QObject {
    Q_OBJECT
  public:
    RadioGroup(std::string initial, QObject* parent);
    // Binds `button` to `value`.
    void add(QRadioButton* button, std::string value);
    const std::string& value() const { return value_; }
    // Shows `value`; emits neither signal.
    void set_value(std::string value);

  signals:
    // The user chose a button (after the value changed to it).
    void chosen();

  private:
    void show_value();
    std::string value_;
    std::vector<std::pair<QRadioButton*, std::string>> buttons_;
};

}  // namespace gui
