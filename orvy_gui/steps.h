// The next-step highlighting: which of the four action buttons (Add, Render
// all, Find phone, Send to VLC) the window shows as the next thing to press.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gui {

// The object names of the buttons to highlight; the first row that holds decides:
//   a render produced files and the VLC IP (trimmed) is known -> b_send
//   a render produced files, no VLC IP                        -> b_find
//   the queue holds jobs                                      -> b_add, b_render
//   a lesson is chosen                                        -> b_add
//   otherwise                                                 -> none
std::vector<std::string> next_steps(bool rendered, std::string_view vlc_ip, bool have_jobs,
                                    std::string_view lesson);

}  // namespace gui
