// The window's questions to the user and its hand-offs to the desktop:
// message boxes, file and folder choosers and the web browser. They go
// through this one interface so that tests can answer them without a person.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace gui {

// A file chooser's filter: its label and its patterns ("*.jpg *.png").
using FileFilter = std::pair<std::string, std::string>;

class Desktop {
  public:
    virtual ~Desktop() = default;
    // A modal question with Yes and No; true for Yes.
    virtual bool ask_yes_no(QWidget* parent, const std::string& title, const std::string& text);
    // A modal error message.
    virtual void show_error(QWidget* parent, const std::string& title, const std::string& text);
    // A modal information message.
    virtual void show_info(QWidget* parent, const std::string& title, const std::string& text);
    // Chooses one existing file, opening at `start` (a file or a folder;
    // the working folder when empty); std::nullopt when the user cancels.
    virtual std::optional<std::string> open_file(QWidget* parent, const std::string& title,
                                                 const std::vector<FileFilter>& filters,
                                                 const std::string& start);
    // Chooses a folder, opening at `start`; std::nullopt when the user cancels.
    virtual std::optional<std::string> choose_folder(QWidget* parent, const std::string& title,
                                                     const std::string& start);
    // Shows the folder in the desktop's file manager.
    virtual void open_folder(const std::string& path);
    // Opens the link in the user's web browser.
    virtual void open_url(const std::string& url);
};

}  // namespace gui
