/*
 * Turns the job list into one JSON object and back, and leaves the file work to the settings
 * file's helpers. Saving goes from save_queue through queue_json and job_texts; loading goes from
 * read_queue through jobs_from_json and job_from to job_from_texts. Both directions walk the same
 * SETTING_KEYS and STATE_NAMES tables, so a key or state is spelled in one place. A bad entry
 * raises ValueError, which jobs_from_json catches for the whole list.
 */
#include "orvy_gui/jobs/queue_file.h"

#include <array>
#include <cmath>
#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "orvy_gui/jobs/band.h"
#include "orvy_gui/settings/saved_settings.h"
#include "orvy_gui/settings/settings_file.h"

namespace gui {

namespace {

constexpr std::string_view JOBS = "jobs";

constexpr std::string_view FILE_KEY = "file";

// The texts of a job as the user asked for it, under the settings file's
// keys (the rows of SETTING_KEYS that are a job's), and its file name.
base::Json job_texts(const Job& job) {
    // The table's rows reach their values through a SavedSettings, so the job's two parts are put
    // into one to be read by key.
    SavedSettings texts;
    texts.choice = job.choice;
    texts.lesson = job.settings;
    base::Json out = base::Json::object();
    for (const SettingKey& key : SETTING_KEYS)
        if (key.job) out[std::string(key.key)] = key.value(texts);
    out[std::string(FILE_KEY)] = job.file;
    return out;
}

// A job's texts from its entry; a key it lacks keeps the value given.
Job job_from_texts(const base::Json& entry, Job job) {
    SavedSettings texts;
    texts.choice = job.choice;
    texts.lesson = job.settings;
    const auto text = [&](std::string_view key, std::string& value) {
        const auto it = entry.find(key);
        if (it == entry.end()) return;
        if (!it->is_string())
            throw base::ValueError("a job's " + base::quote(key) + " is not a text");
        value = it->get<std::string>();
    };
    // key.value gives a reference into `texts`, so the lambda writes there and not into `job`; the
    // two parts must be copied back afterwards.
    for (const SettingKey& key : SETTING_KEYS)
        if (key.job) text(key.key, key.value(texts));
    text(FILE_KEY, job.file);
    job.choice = texts.choice;
    job.settings = texts.lesson;
    return job;
}

// Row order matters when reading: two rows share the text "queued" and the first match wins, so a
// kept "queued" comes back as JobState::queued and never as rendering.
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
    // Reached only by a state with no row above; it would be read back as queued.
    return "queued";
}

// A job's object; ValueError saying what is wrong with it.
SavedJob job_from(const base::Json& entry) {
    if (!entry.is_object()) throw base::ValueError("a job is not an object");
    SavedJob job;
    // A job kept before the band conditions were offered was clean.
    job.asked.settings.band = band_settings(morse::Conditions{});
    // The job passes through with its defaults, so the band set above stays wherever the entry has
    // no text to replace it.
    job.asked = job_from_texts(entry, std::move(job.asked));
    if (job.asked.file.empty()) throw base::ValueError("a job has no file name");
    // A count is a whole number (a seed, bytes), a length any finite one.
    const auto number = [&](std::string_view key, bool whole) -> const base::Json* {
        const auto it = entry.find(key);
        if (it == entry.end()) return nullptr;
        // The JSON library types a parsed 7 as unsigned, -1 as signed and 7.0 as floating point,
        // so only the first passes as a seed or a size. A length may be 7 or 7.5, but not negative
        // or infinite.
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
    // May be absent, as queue_json writes a reason only when there is one; the state below must be
    // present.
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
        base::Json entry = job_texts(job.asked);
        entry["seed"] = job.seed;
        entry["estimate"] = job.estimate;
        entry["state"] = std::string(state_name(job.state));
        // The other states leave these two out, and job_from then keeps them at 0.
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
        // Jobs read before the bad entry are dropped too: with the third of five entries broken,
        // the result is no jobs, not two.
        if (why) *why = e.what();
        return {};
    }
    // Cleared so that a text left from an earlier call is not taken for a failure.
    if (why) why->clear();
    return jobs;
}

QueueRead read_queue(const std::filesystem::path& path, std::string_view today) {
    // The last member is the check of the file's content: it gives the reason for refusing the
    // object, or an empty text for a valid list.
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
    // The check kept only the reason, so the object is converted a second time here. An object
    // that holds no list gives no jobs rather than an exception.
    if (out.problem.empty()) out.jobs = jobs_from_json(read.cfg);
    return out;
}

bool save_queue(const std::filesystem::path& path, const std::vector<SavedJob>& jobs) {
    return save_config(path, queue_json(jobs));
}

}  // namespace gui
