// Start-up and updates: the header with the application's name and version,
// finding the lesson data when the window opens (or asking to download it on
// the first run), the offer of a voice after an install, with its download's
// progress bar, and the two update checks with their offers.
#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>
#include <utility>

class QFrame;
class QLabel;
class QWidget;

namespace voice {
struct Palette;
}

namespace gui {

class Context;
class LessonDataPanel;
using voice::Palette;
class TaskBar;
class JobLink;

class StartupPanel : public QObject {
    Q_OBJECT
  public:
    // The lesson data in use is the one `data` shows.
    StartupPanel(Context& ctx, const LessonDataPanel& data, QObject* parent);

    QFrame* header() const { return header_; }
    // Puts `row` into the header, between the title and the version.
    void place_beside_title(QWidget* row);
    TaskBar* voice_bar() const { return voice_bar_; }
    // The new-version window while it is open, else null.
    QWidget* new_version() const { return new_version_.data(); }

    // Missing components, then the lesson data: the stored path, else the
    // installed data (both followed by the update checks), else the first-run question.
    void start();
    // After a lesson-data install: the installed data is loaded and kept in
    // the settings, and a voice is offered when there is none.
    void after_install();

    // The palette the new-version window opens in.
    void set_palette(const Palette& palette) { palette_ = &palette; }

  signals:
    // Lesson data to load now: the path of its wordlists.json.
    void data_found(const std::string& wordlists);
    // The lesson data should be downloaded.
    void install_wanted();
    // A voice was downloaded: rescan the voices.
    void voice_installed();
    // Both update checks have ended (and their offers were made).
    void checks_ended();

  private:
    void offer_voice();
    static void install_voice_worker(StartupPanel* panel, const JobLink& link);
    void check_updates();
    static void check_data_worker(StartupPanel* panel, const JobLink& link);
    static void check_app_version_worker(StartupPanel* panel, const JobLink& link);
    void mark_version(const std::string& published, bool newer);
    // Once both checks have ended: the new-version window, and after it has
    // closed the lesson-data question, so that the two never stack.
    void show_offers();
    void offer_app_update(const std::string& published, const std::string& notes);
    void offer_data_update();

    Context& ctx_;
    const LessonDataPanel& data_;
    const Palette* palette_ = nullptr;
    QFrame* header_;
    QLabel* version_;
    TaskBar* voice_bar_;
    QPointer<QWidget> new_version_;
    int checks_running_ = 0;
    std::optional<std::pair<std::string, std::string>> app_offer_;  // version, notes
    bool data_offer_ = false;
};

}  // namespace gui
