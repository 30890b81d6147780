// The progress of a download (lesson data or a voice): its lines in the log,
// its bytes as its job's progress.
#pragma once

#include "orvy_setup/lesson_data.h"

namespace gui {

class JobLink;

// A download's progress lines for the log, but for its counts ("  512 of
// 1024 KB"): the job's bar shows those, from download_bytes().
setup::Progress download_lines(const JobLink& link);

// A download's bytes as the share done of its job, from the first piece;
// sent only when the share moves by a thousandth, so that a fast link does
// not flood the window with events. Without a stated length the bar stays busy.
setup::ByteProgress download_bytes(const JobLink& link);

}  // namespace gui
