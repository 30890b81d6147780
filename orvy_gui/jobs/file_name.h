// The name of a rendered lesson's file. Its parts come from the lesson data
// (class and lesson names) and the preset, and those names hold characters
// such as "/", "?" or ":"; a name must never change the folder the file lands
// in, on any of the desktop systems.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace voice {
struct LessonJob;
}

namespace gui {

// The output file name for a class, lesson and preset: the class, the lesson
// and the first word of the preset ("custom" when the preset is empty), empty
// parts left out, every space removed, joined with "-", with ".mp3" added;
// then made safe with safe_file_name() and fitted to the file systems' limit
// with base::fit_file_name(). For example "Intermediate",
// "Set 3 Words" and "Recognition slow" give "Intermediate-Set3Words-Recognition.mp3".
std::string lesson_file_name(std::string_view cls, std::string_view lesson,
                             std::string_view preset);

// A file the queue will write: its name and the job that writes it.
using QueuedFile = std::pair<std::string, const voice::LessonJob*>;

// The file name for `job`, whose lesson and preset give `name`, among the
// files the queue will write: `name` when no queued file has it; else what
// sets the job apart from the queued job of that name is added before the
// extension, one value at a time in this order, until the name is free or
// nothing more differs: the speed ("25wpm"), Farnsworth ("12fwpm"), the tone
// ("700Hz"), the delays ("before2s", "after0.5s"), the letters ("spelled"),
// the Morse minutes ("5min"), the voice (its file's stem, "novoice"), the
// voice rate ("rate1.2"), the sound ("-16LUFS", "balance3dB", "cw0.5",
// "voice0.8", "keepalive-60dB") and the bitrate ("96kbps"). Each name made
// safe with safe_file_name() and fitted with base::fit_file_name(). The same
// job twice keeps the taken name, which the queue then refuses.
// For example "BC1-REAWords-Familiarity.mp3" queued at 20 wpm, the same at 25
// wpm gives "BC1-REAWords-Familiarity-25wpm.mp3".
std::string distinct_file_name(const std::string& name, const voice::LessonJob& job,
                               const std::vector<QueuedFile>& queued);

// `name` (UTF-8) with every character that Windows, macOS or Linux refuse in
// a file name (< > : " / \ | ? *, and control characters) and a leading dot
// replaced by "_". Everything else, letters of any script included, stays.
std::string safe_file_name(std::string_view name);

}  // namespace gui
