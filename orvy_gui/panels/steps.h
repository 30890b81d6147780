// The next-step highlighting: which of the four action buttons (Add, Render
// all, Find phone, Send to VLC) the window shows as the next thing to press.
#pragma once

#include <string_view>
#include <vector>

namespace gui {

// The four action buttons.
enum class Step { add, render, find, send };

// The buttons to highlight; the first row that holds decides:
//   a render produced files and the VLC IP (trimmed) is known -> send
//   a render produced files, no VLC IP                        -> find
//   the queue holds jobs                                      -> add, render
//   a lesson is chosen                                        -> add
//   otherwise                                                 -> none
std::vector<Step> next_steps(bool rendered, std::string_view vlc_ip, bool have_jobs,
                             std::string_view lesson);

}  // namespace gui
