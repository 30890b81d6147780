// The "Transfer to Phone" panel: VLC IP, Find phone (a scan on a worker),
// Send to VLC (uploads of the rendered files, with a progress bar and
// Cancel), the coffee link and the QR codes that install VLC on a phone.
#pragma once

#include <QObject>
#include <QPixmap>
#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace phone {
struct UploadResult;
}
namespace voice {
struct Palette;
}

namespace gui {

class Context;
class JobQueue;
class SettingsPanel;
class TaskBar;
class JobLink;
using voice::Palette;

class PhonePanel : public QObject {
    Q_OBJECT
  public:
    // Send uploads the files of the jobs of `queue` that are done, from the
    // output folder of `settings`.
    PhonePanel(Context& ctx, JobQueue& queue, const SettingsPanel& settings, QObject* parent);

    QGroupBox* box() const { return box_; }
    TaskBar* bar() const { return bar_; }
    QPushButton* find_button() const { return find_; }
    QPushButton* send_button() const { return send_; }
    // VLC IP as typed.
    std::string address() const;
    void set_address(const std::string& address);
    // Some QR code could not be made (no libqrencode).
    bool qr_missing() const { return qr_missing_; }

    void find_phone();
    // Uploads the files of the jobs that are done; refused with a log line
    // without an address or such a job.
    void send();
    // Why Send to VLC cannot be pressed now; empty when it can.
    std::string send_blocked() const;
    // Find phone waits for a scan; Send to VLC as send_blocked() says, in its tip.
    void refresh_buttons();
    void apply_palette(const Palette& p);

  signals:
    // A scan or an upload started or ended, or the address changed.
    void changed();

  private:
    QWidget* build_qr_block();
    static void find_worker(PhonePanel* panel, const std::optional<std::string>& known,
                            const JobLink& link, const std::optional<std::string>& prefix,
                            int port);
    void send_finished(const phone::UploadResult& result);

    Context& ctx_;
    JobQueue& queue_;
    const SettingsPanel& settings_;
    QGroupBox* box_;
    QLineEdit* address_;
    QPushButton* find_;
    QPushButton* send_;
    QLabel* coffee_;
    TaskBar* bar_;
    std::vector<QPixmap> qr_images_;  // the QR codes shown, kept for the window's life
    bool qr_missing_ = false;
};

}  // namespace gui
