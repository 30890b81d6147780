// The job queue and batch rendering on the fixture lesson data: jobs checked
// when added, Render all writing tagged MP3 files with cover art, each job's
// state and estimated length, failures that stay with their job, Cancel and
// closing the window mid-render, names that never leave the output folder,
// the tool and the window writing the same bytes for the same job, and the
// next-step highlighting through add, render and a found phone.
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <cmath>
#include <filesystem>
#include <regex>
#include <set>

#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "morse_render/audio.h"
#include "morse_render/conditions.h"
#include "orvy_gui/jobs/job.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/task_bar.h"
#include "orvy_voice/album.h"
#include "orvy_voice/lesson_job.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/orvy_gui/stall_probe.h"
#include "tests/support/http_server.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/support.h"

using gui_test::Harness;
using gui_test::pick;
using gui_test::queue_of;
using gui_test::widget;
namespace fs = std::filesystem;

namespace {

// Opens the window on the given lesson data with an output folder and cover art set. The settings
// file is written before the window opens, because the window reads it as it starts; 0.1 minutes
// of Morse keeps the renders short. The returned reference belongs to the harness's window and
// ends with it.
gui::App& open_on(Harness& h, const fs::path& wordlists) {
    h.write_config("{\"wordlists\": \"" + wordlists.generic_string() + "\", \"mins\": \"0.1\"}");
    auto& app = h.open();
    // The lesson data is loaded after the window opens, so the pickers can be used once this line
    // is in the log. A timeout just warns here; the calling test then fails on its own checks.
    if (!gui_test::wait_for_line(app, "loaded ", 20000, false)) qWarning("no lesson data loaded");
    gui_test::edit_output(app,
                          [&](gui::OutputSettings& o) { o.outdir = (h.here() / "out").string(); });
    gui_test::edit_output(app, [&](gui::OutputSettings& o) {
        o.artwork =
            (testing_support::source_dir() / "resources" / "TORVEK-WEXLOR-dark.jpg").string();
    });
    return app;
}

// The text frames of an MP3 file and whether it holds a picture. A file without a tag gives empty
// texts and no art, so comparing with the expected texts fails without a crash.
struct Tagged {
    std::string title, artist, albumartist, album, track, genre;
    bool art = false;
};

// Reads the ID3v2 tag straight from the file. The tag belongs to the TagLib file object, so the
// texts are copied out before that object goes at the end of the function.
Tagged read_tags(const fs::path& mp3) {
    // The second argument skips reading the audio properties, which are not needed for the tags.
    TagLib::MPEG::File file(mp3.c_str(), false);
    Tagged t;
    // With false, TagLib returns null for a file without an ID3v2 tag instead of creating an empty
    // one.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
    if (!tag) return t;
    auto frame = [tag](const char* id) {
        // Looking up an absent frame gives an empty list, which has no front to take; the next
        // line turns that into an empty text.
        const auto& list = tag->frameListMap()[id];
        return list.isEmpty() ? std::string() : list.front()->toString().to8Bit(true);
    };
    t.title = frame("TIT2");
    t.artist = frame("TPE1");
    t.albumartist = frame("TPE2");
    t.album = frame("TALB");
    t.track = frame("TRCK");
    t.genre = frame("TCON");
    t.art = !tag->frameListMap()["APIC"].isEmpty();
    return t;
}

// The pattern has to match the whole line, including the two spaces that begin a job's result
// line. Dots and plus signs in the expected text must be escaped.
bool has_line_matching(const gui::App& app, const std::string& pattern) {
    const std::regex re(pattern);
    for (const QString& line : gui_test::log_lines(app)) {
        if (std::regex_match(line.toStdString(), re)) return true;
    }
    return false;
}

// The cells of a row of the queue as the list shows them.
QStringList row(const gui::App& app, int i) {
    QStringList cells;
    const auto* model = widget<QTreeView>(app, "tree")->model();
    // The tests below rely on the order of the columns: 0 is the class, group and lesson, 1 the
    // preset, 2 the letters, 3 the minutes, 4 the two speeds, 6 the file name and 7 the state.
    for (int c = 0; c < model->columnCount(); ++c)
        cells << model->data(model->index(i, c)).toString();
    return cells;
}

// Takes a row, not a job's id: once a job above is removed, the same number means another job.
gui::JobState state_of(const gui::App& app, int i) {
    return queue_of(app)->at(i).state;
}

// The entries of a folder, or none when it does not exist.
std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> out;
    // A directory iterator throws on a missing folder. Checking first lets a folder that was never
    // made and one left empty both count as holding no files.
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path());
    return out;
}

// Every state a job's row passed through, in order, repeats folded.
class StateTrail {
  public:
    // Listens to the queue's changed signal and looks the job up by its id each time, as rows can
    // shift; a job no longer in the queue is passed over. The trail starts with the first signal
    // after this, not with the state at this moment, so it has to be made before the render is
    // started.
    StateTrail(const gui::App& app, int id) {
        QObject::connect(queue_of(app), &gui::JobQueue::changed, queue_of(app), [this, &app, id] {
            const int r = queue_of(app)->row_of(id);
            if (r < 0) return;
            const gui::JobState s = queue_of(app)->at(r).state;
            if (trail.empty() || trail.back() != s) trail.push_back(s);
        });
    }
    std::vector<gui::JobState> trail;
};

// Presses Render all and waits for the summary, measuring meanwhile the
// longest gap between ticks of a 5 ms timer on the UI thread.
int render_and_probe(gui::App& app, const QString& summary) {
    // The probe starts before the click so that the work done inside the click counts too, and it
    // stops as soon as the summary is in the log.
    gui_test::StallProbe probe;
    widget<QPushButton>(app, "b_render")->click();
    const bool done = gui_test::wait_for_line(app, summary, 120000);
    probe.stop();
    // A missing summary is a warning and the figure is returned all the same; the callers find the
    // failure in the files, tags or states they check next.
    if (!done) qWarning("no summary line");
    return static_cast<int>(probe.worst_ms());
}

}  // namespace

// Qt Test runs each private slot as a test of its own. Each one makes its own Harness, and with it
// its own window, queue and output folder, so no test depends on what another left behind.
class JobsTest : public QObject {
    Q_OBJECT
  private slots:
    // Takes three jobs from Add to the finished files: one without a voice, one whose voice cannot
    // be loaded and one with a working voice. It then checks in turn the log, the tags, the states
    // and the highlighting.
    void three_jobs_one_failing_render_two_tagged_files() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        // The names of the highlighted buttons, compared as a complete list: with an empty queue
        // Add is lit and nothing else.
        QCOMPARE(gui_test::lit(app), QStringList({"b_add"}));

        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Familiarity");
        pick(widget<gui::Choice>(app, "cb_preset"), "Recognition");
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(gui_test::lit(app), QStringList({"b_add", "b_render"}));

        // A voice model that is no voice fails its job at render time only.
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        const fs::path bad_voice = testing_support::fixtures() / "voice" / "not_a_voice.onnx";
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.voice = bad_voice.string(); });
        widget<QPushButton>(app, "b_add")->click();

        // No lesson is picked for this job: changing the class brings its own group and lesson,
        // here QSO Phrases, as the file name checked below shows.
        pick(widget<gui::Choice>(app, "cb_cls"), "BC2");
        pick(widget<gui::Choice>(app, "cb_preset"), "QSO Words");
        const fs::path voice = testing_support::fixtures() / "voice" / "test_voice.onnx";
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.voice = voice.string(); });
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(queue_of(app)->size(), 3);
        // The voice is kept with the job, not looked up at render time, so the broken voice of the
        // second job and the working one of the third do not disturb each other.
        QCOMPARE(queue_of(app)->at(2).asked.settings.voice, voice.string());
        QCOMPARE(row(app, 0).mid(0, 5), QStringList({"BC1 REA / REA Familiarity", "Recognition",
                                                     "spelled", "0.1", "15/15"}));
        // The name is the class, the lesson without its spaces and the preset, joined by hyphens:
        // BC1, "REA Familiarity" and Recognition give this one.
        QCOMPARE(row(app, 0)[6], QString("BC1-REAFamiliarity-Recognition.mp3"));
        QCOMPARE(row(app, 0)[7], QString("queued"));
        StateTrail first(app, queue_of(app)->at(0).id), second(app, queue_of(app)->at(1).id);

        // Asks whether the button would be seen if the window were, so the answer does not depend
        // on the window itself being on the screen.
        QVERIFY(!widget<QPushButton>(app, "b_open_out")->isVisibleTo(h.window.get()));
        const std::string out = (h.here() / "out").string();
        // A failed job counts in the total but not among the rendered: two files from three jobs
        // read 2/3, and the render goes on to the third job after the second has failed.
        const int stall =
            render_and_probe(app, QString::fromStdString("done: 2/3 rendered into " + out));
        qInfo("UI thread during the render: longest gap between 5 ms timer ticks %d ms", stall);

        QVERIFY(gui_test::log_lines(app).contains("cover art: TORVEK-WEXLOR-dark.jpg"));
        // The folder the files went into opens through the desktop.
        QVERIFY(widget<QPushButton>(app, "b_open_out")->isVisibleTo(h.window.get()));
        widget<QPushButton>(app, "b_open_out")->click();
        // The test's desktop records the folder instead of opening a file manager; one press must
        // give exactly one request, for the output folder.
        QCOMPARE(h.desktop->shown_folders, std::vector<std::string>{out});
        QVERIFY(
            gui_test::log_lines(app).contains("rendering BC1-REAFamiliarity-Recognition.mp3 ..."));
        // Length and card count are matched as any digits, since they depend on the cards drawn;
        // the ending shows that the cover went into the file.
        QVERIFY(has_line_matching(
            app, "  BC1-REAFamiliarity-Recognition\\.mp3  [0-9]+s  [0-9]+ cards  \\+art"));
        QVERIFY(
            has_line_matching(app, "  BC2-QSOPhrases-QSO\\.mp3  [0-9]+s  [0-9]+ cards  \\+art"));
        // The pattern asks for some text after the colon, so a failure without a reason does not
        // pass.
        QVERIFY(has_line_matching(app, "  FAILED BC1-REAWords-Recognition\\.mp3: .+"));

        const Tagged tags = read_tags(h.here() / "out" / "BC1-REAFamiliarity-Recognition.mp3");
        QCOMPARE(tags.title, std::string("REA Familiarity - Recognition - 15/15wpm spelled"));
        QCOMPARE(tags.artist, voice::class_name("BC1"));
        QCOMPARE(tags.albumartist, voice::class_name("BC1"));
        // The album is worked out with the function the tool test below uses too. "drill" is the
        // album mode in effect here, as this test does not set one.
        QCOMPARE(tags.album,
                 voice::album_name("drill", "BC1", "REA", "REA Familiarity", "Recognition"));
        QCOMPARE(tags.track, std::string("1"));
        QCOMPARE(tags.genre, std::string("Speech"));
        QVERIFY(tags.art);
        const Tagged third = read_tags(h.here() / "out" / "BC2-QSOPhrases-QSO.mp3");
        QCOMPARE(third.title, std::string("QSO Phrases - QSO Words - 20/12wpm spelled"));
        // The track number is the job's place in the queue, not a count of the files made: the
        // third job is track 3 although the second made no file.
        QCOMPARE(third.track, std::string("3"));
        QVERIFY(third.art);
        QVERIFY(!fs::exists(h.here() / "out" / "BC1-REAWords-Recognition.mp3"));

        // Each job's state went its way; the failed one stays with its reason.
        QCOMPARE(first.trail,
                 (std::vector<gui::JobState>{gui::JobState::queued, gui::JobState::rendering,
                                             gui::JobState::done}));
        // Just the last state is compared here, so the test does not fix which states the job
        // showed before it failed.
        QCOMPARE(second.trail.back(), gui::JobState::failed);
        QCOMPARE(queue_of(app)->size(), 3);
        QVERIFY(row(app, 0)[7].startsWith("done "));
        // The cell ends with the file's size, whose unit depends on how large the file came out,
        // so either one is accepted.
        QVERIFY(row(app, 0)[7].endsWith(" kB") || row(app, 0)[7].endsWith(" MB"));
        QVERIFY(row(app, 1)[7].startsWith("failed: "));
        QCOMPARE(state_of(app, 2), gui::JobState::done);
        // The highlighting moves on to Find phone; Send waits for an address.
        QVERIFY(
            gui_test::wait_for_line(app, "next: press Find phone, with VLC open on the handset"));
        // Add and Render all are no longer lit after the render although both could still be
        // pressed: the highlighting shows the next step, not what is possible.
        QCOMPARE(gui_test::lit(app), QStringList({"b_find"}));
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());
    }

    // Each number is checked when the job is added, with its caption and its
    // range; the queue is left as it was. A case without a line only sets
    // its field: the gains are checked with Loudness off, the balance with it on.
    void a_bad_number_is_refused_at_add_naming_the_field() {
        // Goes through the table on one window: type the bad value, press Add, wait for the exact
        // refusal, see that the queue is still empty and put the old text back.
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        const struct Case {
            const char* field;
            const char* text;
            const char* line;
        } cases[] = {
            {"freq", "20000", "not added: Tone Hz: 20000 is out of range (100 to 4000 Hz)"},
            {"freq", "50", "not added: Tone Hz: 50 is out of range (100 to 4000 Hz)"},
            {"wpm", "0.5", "not added: wpm: 0.5 is out of range (1 to 100 wpm)"},
            {"fwpm", "101", "not added: Farnsworth: 101 is out of range (1 to 100 wpm)"},
            {"mins", "601", "not added: Morse minutes: 601 is out of range (0.01 to 600 min)"},
            {"delay_before", "61", "not added: Delay before: 61 is out of range (0 to 60 s)"},
            {"delay_after", "-1", "not added: Delay after: -1 is out of range (0 to 60 s)"},
            {"voice_balance", "21", "not added: Voice balance: 21 is out of range (-20 to 20 dB)"},
            {"cb_loudness", "-5", "not added: Loudness: -5 is out of range (-30 to -10 LUFS)"},
            {"cb_keep_alive", "-10",
             "not added: Keep-alive: -10 is out of range (-80 to -30 dBFS)"},
            {"cb_loudness", "off", nullptr},
            {"cw_gain", "1.5", "not added: CW gain: 1.5 is out of range (0 to 1)"},
            {"voice_gain", "x", "not added: Voice gain: 'x' is not a number"},
            {"voice_rate", "0.2", "not added: Voice rate: 0.2 is out of range (0.25 to 4)"},
            {"bitrate", "64.0", "not added: kbps: '64.0' is not a whole number"},
            {"bitrate", "65",
             "not added: kbps: 65 is not a bitrate of MP3 files at 22050 Hz; use one of 32, 40, "
             "48, 56, 64, 80, 96, 112, 128, 144, 160"},
            {"cb_snr", "50", "not added: S/N dB: 50 is out of range (-10 to 40 dB)"},
            {"qsb_depth", "-1", "not added: Fading dB: -1 is out of range (0 to 40 dB)"},
            {"qsb_period", "0.5", "not added: Fading s: 0.5 is out of range (1 to 300 s)"},
            {"crackles", "many", "not added: Crackles/s: 'many' is not a number"},
            {"cb_pitch", "900-400",
             "not added: Pitch Hz: 900-400 Hz is reversed (LOW-HIGH, each 200 to 2000 Hz)"},
            {"qrm", "350:x",
             "not added: Stations: '350:x' is not a station (OFFSET[:LEVEL[:WPM]], e.g. "
             "350:-10:18)"},
            {"qrm", "100, 200, 300, 400",
             "not added: Stations, QRM stations: 4 is out of range (0 to 3 stations)"},
        };
        // A field may be a Choice or a plain line edit. Looking for a Choice by that name gives
        // null when the widget is of another type, and the line edit is then used.
        auto text_of = [&](const char* field) {
            if (auto* choice = app.findChild<gui::Choice*>(field)) return choice->text();
            return widget<QLineEdit>(app, field)->text();
        };
        // Sets the field by the same rule: a Choice takes its text directly, a line edit is typed
        // into.
        auto set = [&](const char* field, const QString& text) {
            if (auto* choice = app.findChild<gui::Choice*>(field))
                choice->setText(text);
            else
                gui_test::type_into(app, field, text);
        };
        for (const Case& c : cases) {
            // The text from before the case is put back after it. Otherwise the bad value would
            // stay, and the next press of Add could be refused for the wrong field.
            const QString was = text_of(c.field);
            set(c.field, c.text);
            // Leaves the loop body before both the click and the restoring, so the value stays for
            // the cases that follow. That is how Loudness stays off from its second row on, and
            // why the voice balance case has to stand above it.
            if (!c.line) continue;
            widget<QPushButton>(app, "b_add")->click();
            QVERIFY2(gui_test::wait_for_line(app, c.line, 2000), c.line);
            QCOMPARE(queue_of(app)->size(), 0);
            set(c.field, was);
        }
        // With the refused values put back the same press adds the job, which shows that the
        // refusals above came from the typed values and not from the window's other settings.
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(queue_of(app)->size(), 1);
    }

    // A speed below the tools' range is refused in the window as every tool
    // refuses it: after the field's caption and the option's name, the same
    // words.
    void half_a_wpm_is_refused_as_the_tools_refuse_it() {
        // Runs each tool with the bad speed, cuts the reason out of its error text and expects the
        // window to give that same reason. Two tools with two options each make four cases.
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        const auto wordlists = gui_test::fixture_wordlists().string();
        const struct Case {
            const char* field;
            const char* caption;
            const char* tool;
            const char* option;
        } cases[] = {
            {"wpm", "wpm", "orvy_voice", "--wpm"},
            {"fwpm", "Farnsworth", "orvy_voice", "--fwpm"},
            {"wpm", "wpm", "orvy_lessons", "--wpm"},
            {"fwpm", "Farnsworth", "orvy_lessons", "--fwpm"},
        };
        for (const Case& c : cases) {
            const auto tool = testing_support::run_tool(
                c.tool, {"--wordlists", wordlists, "--class", "BC1", c.option, "0.5"});
            // The tools end with status 2 when they refuse an option's value; another status would
            // mean that the run failed for some other reason.
            QCOMPARE(tool.status, 2);
            const std::string said = std::string(c.option) + ": ";
            const auto at = tool.err.find(said);
            QVERIFY2(at != std::string::npos, tool.err.c_str());
            // What follows the option's name, without the line's end, is the reason. The tool must
            // therefore print nothing after it, or the comparison below fails.
            const std::string reason = base::trim(tool.err.substr(at + said.size()));
            QCOMPARE(reason, std::string("0.5 is out of range (1 to 100 wpm)"));

            const QString was = widget<QLineEdit>(app, c.field)->text();
            gui_test::type_into(app, c.field, "0.5");
            widget<QPushButton>(app, "b_add")->click();
            // The window's line is put together from the tool's own words: for Farnsworth it reads
            // "not added: Farnsworth: 0.5 is out of range (1 to 100 wpm)".
            const std::string line = std::string("not added: ") + c.caption + ": " + reason;
            QVERIFY2(gui_test::wait_for_line(app, QString::fromStdString(line), 2000),
                     line.c_str());
            QCOMPARE(queue_of(app)->size(), 0);
            // The old speed goes back so that the next case meets one bad field, not two.
            gui_test::type_into(app, c.field, was);
        }
    }

    // The window's files are for phones and cars: a job added as the window
    // starts is at podcast loudness with the pauses kept awake, and Voice
    // balance shows where Voice gain is; Loudness off brings the gains back.
    void a_job_added_with_the_defaults_is_loud_and_kept_alive() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        const lessons::LessonIndex& index = *testing_support::fixture_lesson_data()->index;
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(queue_of(app)->size(), 1);
        // Turns the job's texts into the values the render works with, so the checks below compare
        // numbers and not what stood in the fields.
        const voice::LessonJob added = gui::checked_job(queue_of(app)->at(0).asked, index);
        QCOMPARE(added.loudness, std::optional<double>(-16));
        QCOMPARE(added.keep_alive, std::optional<double>(-60));
        QCOMPARE(added.voice_balance, 0.0);
        // The queue's hover help tells the sound.
        QCOMPARE(
            queue_of(app)->data(queue_of(app)->index(0, 0), Qt::ToolTipRole).toString(),
            QString("Loudness -16 LUFS, voice balance 0 dB; keep-alive -60 dBFS\nBand: clean"));
        auto* gain = widget<QLineEdit>(app, "voice_gain");
        auto* balance = widget<QLineEdit>(app, "voice_balance");
        auto* cw_gain = widget<QLineEdit>(app, "cw_gain");
        // Voice gain and Voice balance take turns in the same place, so one of them is shown and
        // the other is not. CW gain keeps its place and is just disabled while a loudness is set.
        QVERIFY(balance->isVisibleTo(&app) && !gain->isVisibleTo(&app));
        QVERIFY(!cw_gain->isEnabled());

        widget<gui::Choice>(app, "cb_loudness")->setText("off");
        widget<gui::Choice>(app, "cb_keep_alive")->setText("off");
        QVERIFY(gain->isVisibleTo(&app) && !balance->isVisibleTo(&app));
        QVERIFY(cw_gain->isEnabled());
        // Built straight from the picker and the settings without pressing Add, so the queue is
        // not involved; the file name is a placeholder for the check.
        const gui::Job job{app.picker().values(), app.settings().values(), "x.mp3"};
        const voice::LessonJob linear = gui::checked_job(job, index);
        // "off" becomes an empty value, not a number such as 0, which would be a level of its own.
        QCOMPARE(linear.loudness, std::nullopt);
        QCOMPARE(linear.keep_alive, std::nullopt);
        QCOMPARE(linear.voice_gain, voice::WINDOW_DEFAULTS.voice_gain);
    }

    // A named set of band conditions fills the Band row, keeping the pitch
    // range; a changed value makes it Custom; the job carries the conditions,
    // the queue's hover help tells them, and the same lesson through other
    // conditions gets a file of its own.
    void band_conditions_are_chosen_edited_and_queued() {
        // Follows the Band row through its states, Clean, Poor, Custom and Poor again, and then
        // checks what the queued job made of it.
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        const lessons::LessonIndex& index = *testing_support::fixture_lesson_data()->index;
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        auto* band = widget<gui::Choice>(app, "cb_band");
        QCOMPARE(band->text(), QString("Clean"));
        auto* add = widget<QPushButton>(app, "b_add");
        // This clean job of the same lesson takes the plain file name, which is why the job added
        // at the end needs a name of its own.
        add->click();
        widget<gui::Choice>(app, "cb_pitch")->setText("400-900");
        // The pitch range is not part of a named set: changing it leaves the Band name as it was,
        // and choosing a set further down leaves the range alone.
        QCOMPARE(band->text(), QString("Clean"));
        pick(band, "Poor");
        const gui::BandSettings poor = app.settings().values().band;
        QCOMPARE(poor.snr, std::string("3"));
        QCOMPARE(poor.qrm, std::string("-220:-6:22, 480:-12:14"));
        QCOMPARE(poor.pitch_range, std::string("400-900"));
        gui_test::type_into(app, "crackles", "5");
        QCOMPARE(band->text(), QString("Custom"));
        // The set is recognised by its values, not by its texts: Poor has 4 crackles a second, and
        // "4.0" is the same number, so the name comes back from Custom.
        gui_test::type_into(app, "crackles", "4.0");
        QCOMPARE(band->text(), QString("Poor"));

        add->click();
        QCOMPARE(queue_of(app)->size(), 2);
        const voice::LessonJob job = gui::checked_job(queue_of(app)->at(1).asked, index);
        morse::Conditions expected = morse::condition_preset("Poor");
        // The expected conditions are the named set with the pitch range typed earlier, since the
        // set itself does not bring that range.
        expected.pitch = morse::PitchRange{400, 900};
        QVERIFY(job.conditions == expected);
        const QString hover =
            queue_of(app)->data(queue_of(app)->index(1, 0), Qt::ToolTipRole).toString();
        QVERIFY2(hover.endsWith("\nBand: S/N 3 dB, crackles 4/s, QSB 15 dB every 5 s, QRM -220 Hz "
                                "-6 dB 22 wpm, QRM +480 Hz -12 dB 14 wpm, pitch 400-900 Hz"),
                 qPrintable(hover));
        // The set's name in small letters tells this file from the clean one. The pitch range,
        // which differs as well, adds nothing to the name.
        QCOMPARE(QString::fromStdString(queue_of(app)->at(1).asked.file),
                 QString("BC1-REAWords-Familiarity-poor.mp3"));
    }

    // The same lesson at another speed or tone gets a file of its own, named
    // by what differs; the same job twice is refused naming its row.
    void the_same_lesson_at_two_speeds_gets_two_names_the_same_job_is_refused() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        auto* add = widget<QPushButton>(app, "b_add");
        // Another lesson goes in first so that the refused job is not in the first row: the
        // message counts rows from 1, and REA Familiarity is row 2.
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        add->click();
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Familiarity");
        add->click();
        add->click();
        QVERIFY(gui_test::wait_for_line(
            app, "not added: BC1-REAFamiliarity-Familiarity.mp3 is already in the queue (row 2)",
            2000));
        QCOMPARE(queue_of(app)->size(), 2);
        // Typed one after the other on the same lesson. The first three differ from the jobs
        // before them and are added as rows 3, 4 and 5. The last reads "20,0" as 20, equals row 5
        // and is refused.
        const std::pair<const char*, const char*> typed[][2] = {
            {{"wpm", "25"}, {"freq", "500"}},
            {{"wpm", "25"}, {"freq", "700"}},
            {{"wpm", "20"}, {"freq", "700"}},
            {{"wpm", "20,0"}, {"freq", "700"}},  // the same job again
        };
        for (const auto& fields : typed) {
            for (const auto& [field, text] : fields)
                gui_test::type_into(app, field, text);
            add->click();
        }
        QVERIFY(gui_test::wait_for_line(
            app,
            "not added: BC1-REAFamiliarity-Familiarity-700Hz.mp3 is already in the queue (row 5)",
            2000));
        QStringList files;
        // The names carry just what differs from the plain job: 25 wpm at 500 Hz gets the speed,
        // 25 wpm at 700 Hz both, and 20 wpm at 700 Hz the tone.
        for (const gui::QueuedJob& row : queue_of(app)->rows())
            files << QString::fromStdString(row.asked.file);
        QCOMPARE(files,
                 QStringList({"BC1-REAWords-Familiarity.mp3", "BC1-REAFamiliarity-Familiarity.mp3",
                              "BC1-REAFamiliarity-Familiarity-25wpm.mp3",
                              "BC1-REAFamiliarity-Familiarity-25wpm-700Hz.mp3",
                              "BC1-REAFamiliarity-Familiarity-700Hz.mp3"}));
        QCOMPARE(*queue_of(app)->at(2).lesson.wpm, 25.0);
    }

    // The estimate shown before rendering is within a tenth of the file's length,
    // and exact for a lesson without a voice.
    void the_estimated_length_is_close_to_the_rendered_one() {
        // Adds five lessons, one of them with a voice, renders them together and compares each
        // job's estimate with the length of the file it made.
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        gui_test::edit_output(app, [&](gui::OutputSettings& o) { o.artwork = ""; });
        gui_test::type_into(app, "mins", "1");
        const fs::path voice = testing_support::fixtures() / "voice" / "test_voice.onnx";
        struct Pick {
            const char* cls;
            const char* group;
            const char* lesson;
            const char* preset;
            bool voice;
        };
        const Pick picks[] = {
            {"BC1", "REA", "REA Familiarity", "Familiarity", false},
            {"BC1", "REA", "REA Words", "Recognition", false},
            {"BC1", "TIN", "TIN Sticky BK", "Familiarity", false},
            {"BC2", "QSO", "QSO Phrases", "QSO Words", false},
            {"BC1", "REA", "REA Prosigns", "Recognition", true},
        };
        for (const Pick& p : picks) {
            // Picked from the outside in: choosing a class or a group selects a lesson of its own,
            // so a lesson or preset picked earlier might not last.
            pick(widget<gui::Choice>(app, "cb_cls"), p.cls);
            pick(widget<gui::Choice>(app, "cb_group"), p.group);
            pick(widget<gui::Choice>(app, "cb_lesson"), p.lesson);
            pick(widget<gui::Choice>(app, "cb_preset"), p.preset);
            // Set for each job, the empty text included, so that a voice chosen for one job is not
            // carried over to the next.
            gui_test::edit_lesson(
                app, [&](gui::LessonSettings& s) { s.voice = p.voice ? voice.string() : ""; });
            widget<QPushButton>(app, "b_add")->click();
        }
        QCOMPARE(queue_of(app)->size(), int(std::size(picks)));
        widget<QPushButton>(app, "b_render")->click();
        // Waits for the end of the render whatever its count says; the loop below then checks each
        // job's state and so names the one that failed.
        QVERIFY(gui_test::wait_for_line(app, "done: ", 120000, false));
        for (int i = 0; i < queue_of(app)->size(); ++i) {
            const gui::QueuedJob& job = queue_of(app)->at(i);
            QCOMPARE(job.state, gui::JobState::done);
            qInfo("%s: estimated %.1f s, rendered %.1f s", job.asked.file.c_str(), job.estimate,
                  job.seconds);
            // The job keeps its cards from Add to the render: without a
            // voice the estimate is the file's length to the sample.
            const double off = std::abs(job.estimate - job.seconds);
            // Half a sample is the limit without a voice: at 22050 samples a second about 0.00002
            // s, which leaves room for rounding but not for one sample too many. With a voice a
            // tenth is allowed, 6 s for a file of 60 s.
            if (job.lesson.voice.empty())
                QVERIFY2(off < 0.5 / morse::SAMPLE_RATE, job.asked.file.c_str());
            else
                QVERIFY2(off <= 0.1 * job.seconds, job.asked.file.c_str());
        }
    }

    // Cancel stops the render within about half a second; nothing of the
    // stopped job stays on disk, and the job stays in the queue.
    void cancel_mid_render_leaves_no_file() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        // An hour of Morse makes the render long enough to be still running when Cancel is
        // pressed.
        gui_test::type_into(app, "mins", "60");
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(queue_of(app)->size(), 1);
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(widget<gui::TaskBar>(app, "render")->isVisible() ||
                !widget<gui::TaskBar>(app, "render")->isHidden());
        // Waits until the job is well under way, so that Cancel meets a render that has really
        // begun and not one about to start.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return state_of(app, 0) == gui::JobState::rendering &&
                       queue_of(app)->at(0).percent >= 15;
            },
            60000));
        QVERIFY(!widget<QPushButton>(app, "b_render")->isEnabled());
        QElapsedTimer clock;
        clock.start();
        widget<gui::TaskBar>(app, "render")->cancel()->click();
        // The wait allows more time than the limit checked below. A render that stops too slowly
        // is therefore measured and logged before the test fails on it.
        QVERIFY(gui_test::wait_for_line(app, "cancelled: 0/1 rendered into ", 5000, false));
        qInfo("Cancel to the end of the render: %lld ms", static_cast<long long>(clock.elapsed()));
        QVERIFY(clock.elapsed() < 1500);
        QVERIFY(gui_test::log_lines(app).contains(
            QString::fromStdString("  cancelled " + queue_of(app)->at(0).asked.file)));
        QCOMPARE(state_of(app, 0), gui::JobState::cancelled);
        // Looks at the whole folder rather than for the MP3 file by name, so a temporary file
        // under another name would be found as well.
        QCOMPARE(entries(h.here() / "out"), std::vector<fs::path>{});
        // The progress bar may go away a little after the summary line, so its hiding is waited
        // for and not expected at once.
        QVERIFY(
            QTest::qWaitFor([&] { return widget<gui::TaskBar>(app, "render")->isHidden(); }, 2000));
        QVERIFY(widget<QPushButton>(app, "b_render")->isEnabled());
    }

    // Closing the window mid-render cancels the render and waits for it.
    void closing_the_window_mid_render_leaves_no_temporary_file() {
        // The same long render as in the Cancel test, but ended by closing the window, with no
        // summary line to wait for.
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        gui_test::type_into(app, "mins", "60");
        widget<QPushButton>(app, "b_add")->click();
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return state_of(app, 0) == gui::JobState::rendering &&
                       queue_of(app)->at(0).percent >= 15;
            },
            60000));
        QElapsedTimer clock;
        clock.start();
        // The call returns when the render has been stopped, so the clock around it measures what
        // the user would wait for.
        h.window->close();
        qInfo("closing the window mid-render: %lld ms", static_cast<long long>(clock.elapsed()));
        QVERIFY(clock.elapsed() < 2500);
        // The window is destroyed before the folder is looked at, so anything written as it goes
        // would show too. The app reference is no longer valid after this.
        h.window.reset();
        QCOMPARE(entries(h.here() / "out"), std::vector<fs::path>{});
    }

    // With two workers the log still reads job by job, in queue order.
    void two_workers_keep_each_jobs_lines_together_in_queue_order() {
        Harness h;
        // Set before the window is opened, because the harness hands it over as it makes the
        // window.
        h.phone.render_workers = 2;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        gui_test::edit_output(app, [&](gui::OutputSettings& o) { o.artwork = ""; });
        std::vector<std::string> files;
        for (const char* lesson : {"REA Familiarity", "REA Words", "REA Prosigns"}) {
            pick(widget<gui::Choice>(app, "cb_lesson"), lesson);
            widget<QPushButton>(app, "b_add")->click();
            // The name is taken from the last row after each Add, which gives the list of files in
            // queue order without working the names out here.
            files.push_back(queue_of(app)->at(queue_of(app)->size() - 1).asked.file);
        }
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(gui_test::wait_for_line(app, "done: 3/3 rendered into ", 120000, false));
        QStringList lines = gui_test::log_lines(app);
        // Emptying the artwork above makes the render log this line just before the first job's
        // lines, so it marks where they begin.
        const auto at = lines.indexOf("no cover art set (Settings > Cover art)");
        QVERIFY(at >= 0);
        lines = lines.mid(at + 1, 6);
        for (size_t i = 0; i < files.size(); ++i) {
            QCOMPARE(lines[static_cast<qsizetype>(2 * i)],
                     QString::fromStdString("rendering " + files[i] + " ..."));
            QVERIFY(lines[static_cast<qsizetype>(2 * i + 1)].startsWith(
                QString::fromStdString("  " + files[i] + "  ")));
        }
    }

    void a_lesson_named_with_slash_and_question_mark_stays_in_the_output_folder() {
        // Makes lesson data whose class, group and lesson names hold characters that mean
        // something in a path, and checks that the one file made lies directly in the output
        // folder.
        Harness h;
        const fs::path data = h.here() / "lessons" / "src";
        testing_support::write_bytes(
            data / "wordfilesconfigs" / "wordlists.json",
            R"({"fileOptions": [{"userTarget": "STUDENT", "class": "B/C", "letterGroup": "../up",
                 "display": "Why? A/B: <test>", "fileName": "t.txt"}]})");
        // The lesson's text lies in wordfiles, beside the folder that holds wordlists.json; the
        // window finds it from the path of that file.
        testing_support::write_bytes(data / "wordfiles" / "t.txt", "CQ TEST");
        auto& app = open_on(h, data / "wordfilesconfigs" / "wordlists.json");
        QCOMPARE(app.picker().values().lesson, std::string("Why? A/B: <test>"));
        widget<QPushButton>(app, "b_add")->click();
        // Characters that a file name cannot hold on some systems become underscores and spaces
        // are dropped: "Why? A/B: <test>" gives "Why_A_B__test_" and the class "B/C" gives "B_C".
        // Without a preset the last part is "custom".
        const std::string file = "B_C-Why_A_B__test_-custom.mp3";
        QCOMPARE(queue_of(app)->at(0).asked.file, file);

        const std::string out = (h.here() / "out").string();
        render_and_probe(app, QString::fromStdString("done: 1/1 rendered into " + out));
        std::vector<fs::path> written;
        // Searches subfolders as well, so a slash taken as a folder would show up as an extra
        // entry.
        for (const auto& entry : fs::recursive_directory_iterator(h.here() / "out"))
            written.push_back(entry.path());
        QCOMPARE(written, std::vector<fs::path>{h.here() / "out" / file});
        // Taken as a path from the output folder, the group "../up" would be this place beside it.
        QVERIFY(!fs::exists(h.here() / "up"));
        // The title names the content group too, as the orvy_voice tool's does,
        // when the lesson's name does not start with it.
        QCOMPARE(read_tags(written[0]).title,
                 std::string("../up Why? A/B: <test> - custom - 14/14wpm spelled"));
    }

    // A long preset name widens its column instead of being cut.
    void a_long_preset_name_is_shown_whole() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        pick(widget<gui::Choice>(app, "cb_preset"), "Sending Drill (beta)");
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(queue_of(app)->size(), 1);
        const QTreeView* list = app.jobs().list();
        // The width of the text in the list's own font, so the check holds whatever font the
        // machine running the test has.
        const int text = list->fontMetrics().horizontalAdvance("Sending Drill (beta)");
        QVERIFY2(list->columnWidth(1) > text, qPrintable(QString::number(list->columnWidth(1))));
    }

    // A class whose presets config lists none renders with "(no preset)":
    // the settings as typed, the file and title named "custom".
    void an_instructor_lesson_renders_with_no_preset() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        // A preset is chosen first, so that the switch to INSTRUCTOR has to take it away; the
        // picker must not keep a preset that the new class does not offer.
        pick(widget<gui::Choice>(app, "cb_preset"), "Recognition");
        pick(widget<gui::Choice>(app, "cb_who"), "INSTRUCTOR");
        QCOMPARE(app.picker().values().preset, std::string("(no preset)"));
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.wpm = "22"; });
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.fwpm = "18"; });
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(queue_of(app)->size(), 1);
        // "(no preset)" is what the picker shows; asked for the preset's name, the choice gives an
        // empty text.
        QCOMPARE(queue_of(app)->at(0).asked.choice.preset_name(), std::string());
        const std::string file = "1-CoastalRecap-custom.mp3";
        QCOMPARE(queue_of(app)->at(0).asked.file, file);
        const std::string out = (h.here() / "out").string();
        render_and_probe(app, QString::fromStdString("done: 1/1 rendered into " + out));
        QCOMPARE(queue_of(app)->at(0).state, gui::JobState::done);
        QVERIFY(read_tags(h.here() / "out" / file).title.find(" - custom - 22/18wpm") !=
                std::string::npos);
    }

    // Renders one job in the window and the same job with orvy_voice and compares the two files
    // byte for byte, so the audio, the tags and the cover all have to agree.
    void the_tool_and_the_window_write_the_same_file() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        pick(widget<gui::Choice>(app, "cb_preset"), "Recognition");
        pick(widget<gui::Choice>(app, "cb_letters"), "phonetic");
        const fs::path voice = testing_support::fixtures() / "voice" / "test_voice.onnx";
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.voice = voice.string(); });
        gui_test::type_into(app, "wpm", "18");
        gui_test::type_into(app, "bitrate", "48");
        // Through the band: a named set and a pitch range, as the tool takes them.
        pick(widget<gui::Choice>(app, "cb_band"), "Fair");
        widget<gui::Choice>(app, "cb_pitch")->setText("400-900");
        widget<QPushButton>(app, "b_add")->click();
        const std::string out = (h.here() / "out").string();
        render_and_probe(app, QString::fromStdString("done: 1/1 rendered into " + out));
        // The name has no part for the band or the speed, since no other job of this lesson is in
        // the queue.
        const fs::path window_file = h.here() / "out" / "BC1-REAWords-Recognition.mp3";
        QVERIFY(fs::exists(window_file));

        // The same job on the command line, every value the window's.
        const gui::LessonChoice& job = queue_of(app)->at(0).asked.choice;
        const gui::LessonSettings& set = queue_of(app)->at(0).asked.settings;
        const fs::path tool_file = h.here() / "tool.mp3";
        // Each value comes from the queued job or the window's settings and not from the tool's
        // defaults, which may differ. The seed makes the tool draw the same cards, and album,
        // track and artwork are given because the tags are part of the compared bytes.
        const auto r = testing_support::run_tool(
            "orvy_voice",
            {"--wordlists", gui_test::fixture_wordlists().string(), "-t", job.who, "-C", job.cls,
             "-g", job.group, "-l", job.lesson, "--preset", job.preset_name(), "--letters",
             job.letters, "--voice", set.voice, "--mins", set.mins, "--wpm", set.wpm, "--fwpm",
             set.fwpm, "--freq", set.freq, "--delay-before", set.delay_before, "--delay-after",
             set.delay_after, "--cw-gain", set.cw_gain, "--voice-gain", set.voice_gain,
             "--voice-rate", set.voice_rate, "--loudness", set.loudness, "--voice-balance",
             set.voice_balance, "--keep-alive", set.keep_alive, "--bitrate", set.bitrate,
             "--conditions", "Fair",
             // The window's draw, its bits as the option takes them.
             "--seed", std::to_string(static_cast<long long>(queue_of(app)->at(0).lesson.seed)),
             "--pitch-range", set.band.pitch_range, "--album",
             voice::album_name(app.settings().output().album_mode, job.cls, job.group, job.lesson,
                               job.preset_name()),
             "--track", "1", "--artwork", app.settings().output().artwork, "--mp3",
             tool_file.string()});
        QCOMPARE(r.status, 0);
        QVERIFY(testing_support::read_bytes(tool_file) == testing_support::read_bytes(window_file));
    }

    void highlighting_follows_add_render_and_a_found_phone() {
        // Stands in for VLC on the phone: whatever is asked, the page's title is that of VLC, by
        // which the window knows it. Declared before the harness, the server outlives the window
        // that talks to it.
        testing_support::LoopbackHttpServer phone([](const testing_support::ServerRequest&) {
            testing_support::ServerReply reply;
            reply.body = "<title>VLC media player</title>";
            return reply;
        });
        Harness h;
        // The port is the server's own, chosen when it started, and has to be set before the
        // window opens.
        h.phone.phone_port = phone.port();
        auto& app = open_on(h, gui_test::fixture_wordlists());
        gui_test::edit_output(app, [&](gui::OutputSettings& o) { o.artwork = ""; });
        QCOMPARE(gui_test::lit(app), QStringList({"b_add"}));
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(gui_test::lit(app), QStringList({"b_add", "b_render"}));
        const std::string out = (h.here() / "out").string();
        render_and_probe(app, QString::fromStdString("done: 1/1 rendered into " + out));
        QVERIFY(gui_test::log_lines(app).contains("no cover art set (Settings > Cover art)"));
        // The highlighting can change a little after the summary line is logged, so it is waited
        // for.
        QVERIFY(QTest::qWaitFor([&] { return gui_test::lit(app) == QStringList({"b_find"}); }));

        app.phone().set_address("127.0.0.1");
        widget<QPushButton>(app, "b_find")->click();
        QVERIFY(gui_test::wait_for_line(app, "found VLC at 127.0.0.1"));
        QCOMPARE(gui_test::lit(app), QStringList({"b_send"}));

        // With the address known, the next render highlights Send at once, with no hint.
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(gui_test::lit(app), QStringList({"b_add", "b_render"}));
        // Render all takes the whole list again, the job already done included, so the second
        // summary counts two files and not one.
        render_and_probe(app, QString::fromStdString("done: 2/2 rendered into " + out));
        QVERIFY(QTest::qWaitFor([&] { return gui_test::lit(app) == QStringList({"b_send"}); }));
        // The hint still stands once in the log, from the first render; with the address known the
        // second one adds none.
        QCOMPARE(gui_test::count_lines(app, "next: press Find phone, with VLC open on the handset"),
                 1);

        QVERIFY(widget<QPushButton>(app, "b_send")->isEnabled());
        widget<QPushButton>(app, "b_clear")->click();
        QCOMPARE(gui_test::lit(app), QStringList({"b_add"}));
        // With the list empty Send is not lit; pressed, it says why.
        widget<QPushButton>(app, "b_send")->click();
        QVERIFY(gui_test::wait_for_line(app, "nothing to send: the job list is empty"));
        // Without a lesson there is nothing to add, and with an empty list nothing to render or
        // send, so no button is lit. The steps are refreshed by hand after the direct edit.
        gui_test::edit_choice(app, [&](gui::LessonChoice& c) { c.lesson = ""; });
        app.refresh_steps();
        QCOMPARE(gui_test::lit(app), QStringList());
    }

    // Asks for a second render while one runs, first through the disabled button and then by
    // calling the render directly, and afterwards checks that a new render can be started.
    void a_second_render_all_is_refused_while_one_runs() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        widget<QPushButton>(app, "b_add")->click();
        const std::string out = (h.here() / "out").string();
        const QString summary = QString::fromStdString("done: 1/1 rendered into " + out);
        widget<QPushButton>(app, "b_render")->click();
        // The button waits for the render; asked anyway, the window refuses.
        QVERIFY(!widget<QPushButton>(app, "b_render")->isEnabled());
        QVERIFY(!widget<QPushButton>(app, "b_clear")->isEnabled());
        QVERIFY(!widget<QPushButton>(app, "b_remove")->isEnabled());
        // Goes past the disabled button, since a click on it would do nothing and the window's own
        // refusal would not be reached.
        app.rendering().render_all();
        QVERIFY(gui_test::wait_for_line(app, summary, 120000));
        QCOMPARE(gui_test::count_lines(app, "a render is already running; wait for it to finish"),
                 1);
        // Gives a second render, had one been started, time to write its summary before the
        // summaries are counted.
        QTest::qWait(300);
        QCOMPARE(gui_test::count_lines(app, summary), 1);
        // Once it has ended, Render all works again.
        QVERIFY(QTest::qWaitFor([&] { return widget<QPushButton>(app, "b_render")->isEnabled(); }));
        widget<QPushButton>(app, "b_render")->click();
        // The same summary is in the log already, so waiting for the line would succeed at once;
        // the count reaching two shows that the second render ended.
        QVERIFY(QTest::qWaitFor([&] { return gui_test::count_lines(app, summary) == 2; }, 120000));
    }

    void remove_keeps_rows_and_jobs_paired() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        for (const char* lesson : {"REA Prosigns", "REA Words", "REA Familiarity"}) {
            pick(widget<gui::Choice>(app, "cb_lesson"), lesson);
            widget<QPushButton>(app, "b_add")->click();
        }
        // Choosing the group is enough to get its lesson. The rows are now REA Prosigns, REA
        // Words, REA Familiarity and TIN Sticky BK.
        pick(widget<gui::Choice>(app, "cb_group"), "TIN");
        widget<QPushButton>(app, "b_add")->click();
        auto* select = widget<QTreeView>(app, "tree")->selectionModel();
        // Row 2 is selected before row 0, out of order. If row 0 were removed first and row 2 then
        // taken by its old number, TIN Sticky BK would go instead of REA Familiarity.
        select->select(queue_of(app)->index(2, 0),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        select->select(queue_of(app)->index(0, 0),
                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        widget<QPushButton>(app, "b_remove")->click();
        QCOMPARE(queue_of(app)->size(), 2);
        QCOMPARE(queue_of(app)->at(0).asked.choice.lesson, std::string("REA Words"));
        QCOMPARE(queue_of(app)->at(1).asked.choice.lesson, std::string("TIN Sticky BK"));
        // The jobs were checked just above; these are the cells shown for them, which must have
        // moved up together with their jobs.
        QCOMPARE(row(app, 0)[0], QString("BC1 REA / REA Words"));
        QCOMPARE(row(app, 1)[0], QString("BC1 TIN / TIN Sticky BK"));
        QCOMPARE(row(app, 1)[6], QString("BC1-TINStickyBK-Familiarity.mp3"));

        widget<QTreeView>(app, "tree")->clearSelection();
        widget<QPushButton>(app, "b_remove")->click();  // nothing selected: nothing removed
        QCOMPARE(queue_of(app)->size(), 2);
        widget<QPushButton>(app, "b_clear")->click();
        QVERIFY(queue_of(app)->empty());
        QCOMPARE(widget<QTreeView>(app, "tree")->model()->rowCount(), 0);
    }

    void refusals_of_an_empty_queue_and_a_missing_lesson() {
        Harness h;
        auto& app = h.open();  // no lesson data: the first-run question is declined
        QVERIFY(gui_test::wait_for_line(app, "no lesson data. ", 20000, false));
        // Both buttons are pressed before either line is looked for, so the order of the two
        // refusals does not matter.
        widget<QPushButton>(app, "b_add")->click();
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(gui_test::wait_for_line(app, "pick a lesson first"));
        QVERIFY(gui_test::wait_for_line(app, "queue is empty"));
        QVERIFY(queue_of(app)->empty());
    }

    // An Output folder that cannot take files is said once, at Add and at
    // Render all, before any job fails on it; the queue stays as it was.
    void an_output_folder_that_cannot_take_files_is_said_once() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        // A plain file stands where a folder would be needed, so nothing can be created below it.
        // This holds for any user, while a folder without write permission would not stop an
        // administrator.
        testing_support::write_bytes(h.here() / "file", "x");
        const std::string out = (h.here() / "file" / "out").string();
        const QString cannot = "cannot write into the Output folder " +
                               QString::fromStdString(out) + ": choose another one";
        const auto set_outdir = [&](const std::string& folder) {
            gui_test::edit_output(app, [&](gui::OutputSettings& o) { o.outdir = folder; });
        };
        auto* add = widget<QPushButton>(app, "b_add");
        // A folder of blanks counts as none, and so gets the request to choose one and not the
        // message about a folder that cannot be written to.
        set_outdir("  ");
        add->click();
        QVERIFY(gui_test::wait_for_line(app, "not added: choose an Output folder first", 2000));
        set_outdir(out);
        add->click();
        QVERIFY(gui_test::wait_for_line(app, "not added: " + cannot, 2000));
        QVERIFY(queue_of(app)->empty());

        // Queued with a good folder, rendered with a bad one: one line, no job touched.
        set_outdir((h.here() / "out").string());
        add->click();
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        add->click();
        QCOMPARE(queue_of(app)->size(), 2);
        set_outdir(out);
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(gui_test::wait_for_line(app, "not rendered: " + cannot, 2000));
        // A message repeated for the second job might come late, so the test waits a moment before
        // it counts the lines.
        QTest::qWait(300);
        QCOMPARE(gui_test::count_lines(app, "not rendered: " + cannot), 1);
        QVERIFY(!gui_test::wait_for_line(app, "FAILED", 10, false));
        // The refusal comes before the first job is started, so both are still queued and not
        // failed, and can be rendered once the folder is put right.
        for (const gui::QueuedJob& row : queue_of(app)->rows())
            QCOMPARE(row.state, gui::JobState::queued);
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());
        QVERIFY(widget<QPushButton>(app, "b_render")->isEnabled());
        // The folder is read when the render starts and not kept with the jobs: the same two jobs,
        // not added again, now go into the good one.
        set_outdir((h.here() / "out").string());
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(gui_test::wait_for_line(app, "done: 2/2 rendered into ", 120000, false));
    }
};

// Provides the program's main, which creates the Qt application and runs the slots above. The moc
// file is included after the class because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same file.
QTEST_MAIN(JobsTest)
#include "jobs_test.moc"
