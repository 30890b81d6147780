// The window's inputs as named text fields.
//
// Every input is bound to a Field whose value is always text: get() reads
// what the widget shows, set() changes it. Setting a field from code never
// runs the handler of a menu or button; only the user's own choice does.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLineEdit;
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

  signals:
    // The user picked an item from the list (after the text changed to it).
    void chosen();
    // The text changed, by the user or by code.
    void written();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void sync_index();
    QString text_;
};

// A named text value bound to an input.
class Field {
  public:
    virtual ~Field() = default;
    virtual std::string get() const = 0;
    virtual void set(const std::string& text) = 0;
    // Runs `fn` after every write of the value, whether the user typed or
    // chose it or code set it.
    virtual void on_write(std::function<void()> fn) = 0;
};

// The text of an entry.
class EntryField : public Field {
  public:
    explicit EntryField(QLineEdit* entry) : entry_(entry) {}
    std::string get() const override;
    void set(const std::string& text) override;
    void on_write(std::function<void()> fn) override;

  private:
    QLineEdit* entry_;
};

// The text of a drop-down.
class ChoiceField : public Field {
  public:
    explicit ChoiceField(Choice* choice) : choice_(choice) {}
    std::string get() const override;
    void set(const std::string& text) override;
    void on_write(std::function<void()> fn) override;

  private:
    Choice* choice_;
};

// The value of a group of radio buttons, each standing for one value. The
// field may hold a value that no button stands for; then none is selected,
// and the value stays until a button is chosen or code sets another.
class RadioField : public Field {
  public:
    explicit RadioField(std::string initial) : value_(std::move(initial)) {}
    // Binds `button` to `value`; choosing it sets the field and then runs `handler`.
    void add(QRadioButton* button, std::string value, std::function<void()> handler = {});
    std::string get() const override { return value_; }
    void set(const std::string& text) override;
    void on_write(std::function<void()> fn) override { watchers_.push_back(std::move(fn)); }

  private:
    void show_value();
    std::string value_;
    std::vector<std::pair<QRadioButton*, std::string>> buttons_;
    std::vector<std::function<void()>> watchers_;
};

// Every named field of the window. Each panel binds the fields of its own
// inputs; the settings file and the preset fill reach them by name.
class Fields {
  public:
    void bind(const std::string& name, std::unique_ptr<Field> field);
    // The named field; LookupError when there is no such field.
    Field& var(std::string_view name) const;
    std::string get(std::string_view name) const { return var(name).get(); }
    void set(std::string_view name, const std::string& text) { var(name).set(text); }
    // Every name, in alphabetical order.
    std::vector<std::string> names() const;

  private:
    std::map<std::string, std::unique_ptr<Field>, std::less<>> fields_;
};

}  // namespace gui
