/*
 * Holds the queued jobs as rows of a Qt table model and turns their values and states into the
 * texts a view asks for. Jobs enter through add(), which gives each an id; later progress and
 * results are addressed by that id, looked up afresh each time because row numbers shift when rows
 * go. Structural changes are wrapped in Qt's begin and end calls, updates in place go through
 * row_changed(), and both end with changed().
 */
#include "orvy_gui/jobs/job_queue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/errors.h"
#include "base/format.h"
#include "orvy_gui/jobs/band.h"

namespace gui {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// The order here must match the case numbers in data(): a column moved in one place only would
// stand under the wrong heading.
const std::vector<JobQueue::Column> JobQueue::COLUMNS = {
    {"Lesson", 210}, {"Preset", 110}, {"Letters", 80}, {"Mins", 55},
    {"Speed", 80},   {"Length", 60},  {"File", 240},   {"State", 150},
};

std::string size_text(uintmax_t bytes) {
    char text[32];
    // Units are decimal: 2,440,000 bytes give "2.4 MB" and 820,400 give "820 kB".
    if (bytes >= 1'000'000)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.0f kB", static_cast<double>(bytes) / 1e3);
    return text;
}

std::string state_text(const QueuedJob& job) {
    // Without a default case a compiler can warn when a new JobState has no text; the return at
    // the end serves only values outside the enumeration.
    switch (job.state) {
        case JobState::queued:
            return "queued";
        case JobState::rendering:
            return "rendering " + std::to_string(job.percent) + " %";
        case JobState::done:
            return "done " + base::clock_text(job.seconds) + ", " + size_text(job.bytes);
        case JobState::failed:
            return "failed: " + job.reason;
        case JobState::cancelled:
            return "cancelled";
        case JobState::sent:
            return "sent";
        case JobState::unanswered:
            return "sent, reply missing";
        case JobState::upload_failed:
            return "upload failed: " + job.reason;
    }
    return "";
}

int JobQueue::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent must report 0.
    return parent.isValid() ? 0 : size();
}

int JobQueue::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(COLUMNS.size());
}

QVariant JobQueue::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size()) return {};
    const QueuedJob& job = at(index.row());
    const LessonChoice& a = job.asked.choice;
    const LessonSettings& n = job.asked.settings;
    // A reason takes the place of the sound and band lines, in whichever column the pointer rests.
    if (role == Qt::ToolTipRole)
        return qs(job.reason.empty() ? sound_text(n) + "\n" + band_text(n.band) : job.reason);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0:
            return qs(a.cls + " " + a.group + " / " + a.lesson);
        case 1:
            return qs(a.preset_name());
        case 2:
            return qs(a.letters);
        case 3:
            return qs(n.mins);
        case 4:
            // The texts as typed, not the checked numbers in job.lesson.
            return qs(n.wpm + "/" + n.fwpm);
        case 5:
            return qs(base::clock_text(job.estimate));
        case 6:
            return qs(job.asked.file);
        case 7:
            return qs(state_text(job));
        default:
            return {};
    }
}

QVariant JobQueue::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(COLUMNS.size()))
        return {};
    if (role == Qt::DisplayRole) return QString(COLUMNS[static_cast<size_t>(section)].heading);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

int JobQueue::add(QueuedJob job) {
    // Checked before anything changes, so a refused job leaves the rows and the next id as they
    // were.
    for (int row = 0; row < size(); ++row) {
        if (at(row).asked.file == job.asked.file)
            throw base::ValueError(job.asked.file + " is already in the queue (row " +
                                   std::to_string(row + 1) + ")");
    }
    // Ids only count up, even over clear(), so a late update for a removed job finds no row
    // instead of hitting a newer one.
    job.id = next_id_++;
    job.state = JobState::queued;
    // Qt takes the first and last new row, both inclusive; one row at the end is size() twice,
    // read before the push.
    beginInsertRows({}, size(), size());
    rows_.push_back(std::move(job));
    endInsertRows();
    emit changed();
    return rows_.back().id;
}

void JobQueue::remove_rows(std::vector<int> rows) {
    // Repeats must go, or the second removal would take the row that moved up into the gap: {3, 1,
    // 3} removes row 3, then row 1.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last, so that each row is still where it was.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= size()) continue;
        beginRemoveRows({}, *it, *it);
        rows_.erase(rows_.begin() + *it);
        endRemoveRows();
    }
    // Sent once for the whole batch, also when no row was removed.
    emit changed();
}

void JobQueue::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
    emit changed();
}

void JobQueue::remove_sent() {
    // Collected first, because removing inside the scan would shift the rows still to be read.
    std::vector<int> sent;
    for (int row = 0; row < size(); ++row)
        if (at(row).state == JobState::sent) sent.push_back(row);
    remove_rows(std::move(sent));
}

int JobQueue::row_of(int id) const {
    for (int row = 0; row < size(); ++row)
        if (at(row).id == id) return row;
    return -1;
}

bool JobQueue::any(JobState state) const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [state](const QueuedJob& job) { return job.state == state; });
}

void JobQueue::set_rendering(int id, int percent) {
    const int row = row_of(id);
    if (row < 0) return;
    QueuedJob& job = rows_[static_cast<size_t>(row)];
    // A repeated percentage is dropped here, sparing the views a needless refresh.
    if (job.state == JobState::rendering && job.percent == percent) return;
    job.state = JobState::rendering;
    job.percent = percent;
    // A reason left from an earlier failure would otherwise still show as the hover help.
    job.reason.clear();
    row_changed(row);
}

void JobQueue::set_done(int id, double seconds, uintmax_t bytes) {
    const int row = row_of(id);
    if (row < 0) return;
    QueuedJob& job = rows_[static_cast<size_t>(row)];
    job.state = JobState::done;
    job.reason.clear();
    job.seconds = seconds;
    job.bytes = bytes;
    row_changed(row);
}

void JobQueue::set_failed(int id, std::string reason, JobState state) {
    const int row = row_of(id);
    if (row < 0) return;
    QueuedJob& job = rows_[static_cast<size_t>(row)];
    job.state = state;
    job.reason = std::move(reason);
    row_changed(row);
}

void JobQueue::set_state(int id, JobState state) {
    const int row = row_of(id);
    if (row < 0) return;
    // Seconds, bytes and percent keep their last values; only the state and the reason change.
    rows_[static_cast<size_t>(row)].state = state;
    rows_[static_cast<size_t>(row)].reason.clear();
    row_changed(row);
}

void JobQueue::row_changed(int row) {
    // Covers the whole row, since the hover help of every column can change with the state.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit changed();
}

}  // namespace gui
