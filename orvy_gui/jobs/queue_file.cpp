#include "orvy_gui/jobs/queue_file.h"

#include <array>
#include <cmath>
#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "orvy_gui/settings/settings_file.h"

namespace gui {

namespace {

constexpr std::string_view JOBS = "jobs";

// The texts of a job as the user asked for it, by key.
struct TextKey {
    std::string_view key;
    std::string& (*value)(Job&);
};

#define JOB_TEXT(key, member)                                \
    {                                                        \
        key, [](Job& j) -> std::string& { return j.member; } \
    }
const std::array<TextKey, 21> TEXT_KEYS = {{
    JOB_TEXT("who", choice.who),
    JOB_TEXT("cls", choice.cls),
    JOB_TEXT("group", choice.group),
    JOB_TEXT("lesson", choice.lesson),
    JOB_TEXT("preset", choice.preset),
    JOB_TEXT("letters", choice.letters),
    JOB_TEXT("mins", settings.mins),
    JOB_TEXT("wpm", settings.wpm),
    JOB_TEXT("fwpm", settings.fwpm),
    JOB_TEXT("freq", settings.freq),
    JOB_TEXT("delay_before", settings.delay_before),
    JOB_TEXT("delay_after", settings.delay_after),
    JOB_TEXT("cw_gain", settings.cw_gain),
    JOB_TEXT("voice_gain", settings.voice_gain),
    JOB_TEXT("voice_rate", settings.voice_rate),
    JOB_TEXT("bitrate", settings.bitrate),
    JOB_TEXT("voice", settings.voice),
    JOB_TEXT("loudness", settings.loudness),
    JOB_TEXT("voice_balance", settings.voice_balance),
    JOB_TEXT("keep_alive", settings.keep_alive),
    JOB_TEXT("file", file),
}};
#undef JOB_TEXT

const std::array<std::pair<JobState, std::string_view>, 8> STATE_NAMES = {{
    {JobState::queued, "queued"},
    {JobState::rendering, "queued"},
    {JobState::done, "done"},
    {JobState::failed, "failed"},
    {JobState::cancelled, "cancelled"},
    {JobState::sent, "sent"},
    {JobState::unanswered, "unanswered"},
    {JobState::upload_failed, "upload_failed"},
}};

std::string_view state_name(JobState state) {
    for (const auto& [s, name] : STATE_NAMES)
        if (s == state) return name;
    return "queued";
}

// A job's object; ValueError saying what is wrong with it.
SavedJob job_from(const base::Json& entry) {
    if (!entry.is_object()) throw base::ValueError("a job is not an object");
    SavedJob job;
    for (const TextKey& key : TEXT_KEYS) {
        const auto it = entry.find(key.key);
        if (it == entry.end()) continue;
        if (!it->is_string())
            throw base::ValueError("a job's " + base::quote(key.key) + " is not a text");
        key.value(job.asked) = it->get<std::string>();
    }
    if (job.asked.file.empty()) throw base::ValueError("a job has no file name");
    // A count is a whole number (a seed, bytes), a length any finite one.
    const auto number = [&](std::string_view key, bool whole) -> const base::Json* {
        const auto it = entry.find(key);
        if (it == entry.end()) return nullptr;
        const bool fits =
            whole ? it->is_number_unsigned()
                  : it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0;
        if (!fits)
            throw base::ValueError("a job's " + base::quote(key) + " is not a number of 0 or more");
        return &*it;
    };
    if (const auto* v = number("seed", true)) job.seed = v->get<std::uint64_t>();
    if (const auto* v = number("estimate", false)) job.estimate = v->get<double>();
    if (const auto* v = number("seconds", false)) job.seconds = v->get<double>();
    if (const auto* v = number("bytes", true)) job.bytes = v->get<std::uintmax_t>();
    if (const auto it = entry.find("reason"); it != entry.end()) {
        if (!it->is_string())
            throw base::ValueError("a job's " + base::quote("reason") + " is not a text");
        job.reason = it->get<std::string>();
    }
    const auto state = entry.find("state");
    if (state == entry.end() || !state->is_string())
        throw base::ValueError("a job's " + base::quote("state") + " is missing or not a text");
    const std::string name = state->get<std::string>();
    bool known = false;
    for (const auto& [s, text] : STATE_NAMES) {
        if (text == name) {
            job.state = s;
            known = true;
            break;
        }
    }
    if (!known) throw base::ValueError("a job's state " + base::quote(name) + " is unknown");
    return job;
}

}  // namespace

base::Json queue_json(const std::vector<SavedJob>& jobs) {
    base::Json list = base::Json::array();
    for (SavedJob job : jobs) {
        base::Json entry = base::Json::object();
        for (const TextKey& key : TEXT_KEYS)
            entry[std::string(key.key)] = key.value(job.asked);
        entry["seed"] = job.seed;
        entry["estimate"] = job.estimate;
        entry["state"] = std::string(state_name(job.state));
        if (job.state == JobState::done || job.state == JobState::unanswered ||
            job.state == JobState::upload_failed) {
            entry["seconds"] = job.seconds;
            entry["bytes"] = job.bytes;
        }
        if (!job.reason.empty()) entry["reason"] = job.reason;
        list.push_back(std::move(entry));
    }
    base::Json out = base::Json::object();
    out[std::string(JOBS)] = std::move(list);
    return out;
}

std::vector<SavedJob> jobs_from_json(const base::Json& object, std::string* why) {
    std::vector<SavedJob> jobs;
    try {
        if (!object.is_object()) throw base::ValueError("it is not an object");
        const auto list = object.find(JOBS);
        if (list == object.end() || !list->is_array())
            throw base::ValueError("it has no list of " + base::quote(JOBS));
        for (const base::Json& entry : *list)
            jobs.push_back(job_from(entry));
    } catch (const base::ValueError& e) {
        if (why) *why = e.what();
        return {};
    }
    if (why) why->clear();
    return jobs;
}

QueueRead read_queue(const std::filesystem::path& path, std::string_view today) {
    const KeptAside words{"The job list file", "the window starts with an empty job list",
                          [](const base::Json& object) {
                              std::string why;
                              jobs_from_json(object, &why);
                              return why;
                          }};
    ConfigRead read = read_kept_aside(path, today, words);
    QueueRead out;
    out.problem = std::move(read.problem);
    out.keep_off = read.keep_off;
    if (out.problem.empty()) out.jobs = jobs_from_json(read.cfg);
    return out;
}

bool save_queue(const std::filesystem::path& path, const std::vector<SavedJob>& jobs) {
    return save_config(path, queue_json(jobs));
}

}  // namespace gui
