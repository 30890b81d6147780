// The progress of a download (lesson data or a voice): its lines in the log,
// its bytes on a task bar.
#pragma once

#include "orvy_setup/lesson_data.h"

namespace gui {

class TaskBar;
class WorkerLink;

// A download's progress lines for the log, but for its counts ("  512 of
// 1024 KB"): the bar shows those, from download_bytes().
setup::Progress download_lines(const WorkerLink& ui);

// A download's bytes as the share done on `bar`, from the first piece; posted
// only when the share moves by a thousandth, so that a fast link does not
// flood the window with events. Without a stated length the bar stays busy.
setup::ByteProgress download_bytes(TaskBar* bar, const WorkerLink& ui);

}  // namespace gui
