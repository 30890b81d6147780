// The progress of a download (lesson data or a voice) on a task bar.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "orvy_setup/lesson_data.h"

namespace gui {

class TaskBar;
class WorkerLink;

// A download's progress line ("  512 of 1024 KB") as the share done; std::nullopt for other lines.
std::optional<double> download_share(const std::string& line);

// A download's progress for `bar` from its lines, which also go to the log;
// a stop asked for ends the download at its next line with base::Cancelled.
setup::Progress download_progress(TaskBar* bar, const WorkerLink& ui, std::stop_token stop);

}  // namespace gui
