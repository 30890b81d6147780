// The hover help texts. Line breaks are part of each text: the tooltip shows
// the lines as they stand.
#include "orvy_gui/widgets/help.h"

#include <QWidget>

#include "base/format.h"
#include "base/range.h"
#include "morse_render/limits.h"
#include "orvy_lessons/settings.h"

namespace gui {

namespace {

// Decides for set_help whether a text needs a fixed-pitch font. One matching line is enough, and
// the answer then holds for the whole text.
bool laid_in_columns(const QString& text) {
    // A run of spaces after a line's first word lines up a second column.
    for (const QString& line : text.split('\n')) {
        // Trimmed first, so that spaces at the end of a line do not pass for a column gap.
        const QString body = line.trimmed();
        // Two cases count: a gap of two or more spaces between words, as in "Familiarity  single
        // characters.", and an indent of two or more before some text, as in the continuation
        // lines below it. The indent is tested on the untrimmed line, since trimming removes it. A
        // line of spaces alone does not count.
        if (body.contains("  ") || (line.startsWith("  ") && !body.isEmpty())) return true;
    }
    return false;
}

}  // namespace

// Returns a std::string by value because some texts are put together at run time from defaults and
// limits. In those, adjacent literals are joined by the compiler before any + is applied, and each
// + needs a std::string on one side, so two literals must never meet across a +. TIPS holds its
// own wording for many of the same subjects; an edit here does not reach it.
std::string help_text(Help help) {
    switch (help) {
        case Help::minutes:  // Morse minutes
            return "The Morse practice time of a generated lesson: cards are drawn until\n"
                   "this much keyed Morse exists, so a slower speed means fewer cards.\n"
                   "Spoken answers and pauses come on top, so the file is longer;\n"
                   "the queue shows each file's estimated length. Text lessons ignore it.";
        case Help::wpm:  // wpm
            return "Character speed: how fast each character is keyed.\n"
                   "This is what you are training your ear to recognise.";
        case Help::farnsworth:  // Farnsworth
            // The presets write this pair as 12/8: characters keyed at 12 wpm, with the gaps
            // stretched until the overall speed is 8 wpm.
            return "Overall speed. Set it below wpm to keep characters fast\n"
                   "but stretch the gaps between them, which is how TORVEK\n"
                   "teaches. Equal to wpm means no extra spacing.";
        case Help::tone:  // Tone Hz
            // Read from a default-constructed Settings, so the figure in the help follows when the
            // default tone changes.
            return "Pitch of the Morse tone. TORVEK default is " +
                   base::fmt_g(lessons::Settings().dit_frequency) + " Hz.";
        case Help::delay_before:  // Delay before
            // The 1.5 s is fixed text and stands again under Recognition in the preset help, so
            // the two must be changed together.
            return "Thinking time: silence between the end of the Morse and\n"
                   "the voice telling you what it was. This is your window to\n"
                   "answer. Recognition uses 1.5 s; raise it if you need longer.";
        case Help::delay_after:  // Delay after
            return "Silence after the voice, before the next card starts.\n"
                   "Recognition uses 2 s so the answer has time to land.";
        case Help::cw_gain:  // CW gain
            // This text, voice_gain, loudness and voice_balance tell one rule from different
            // sides: the gains count while Loudness is off, the balance while it is on. A change
            // to that rule touches all four.
            return "Loudness of the Morse tone, 0 to 1. 1.0 is full scale;\n"
                   "anything higher would clip. Used when Loudness is off.";
        case Help::voice_gain:  // Voice gain
            return "Loudness of the spoken answer, 0 to 1. Speech sounds louder\n"
                   "than a tone at the same level, so this sits well below CW\n"
                   "gain. Lower it if the voice overpowers the code.\n"
                   "Used when Loudness is off; Voice balance takes its place.";
        case Help::voice_rate:  // Voice rate
            return "Speech speed. 1.0 is normal, below 1.0 is slower.\n"
                   "Only affects the voice, never the Morse.";
        case Help::kbps:  // kbps
            // The size follows from the bitrate: 64 kbit/s for 300 s is 19,200 kbit, or 2,400 kB,
            // about 2.4 MB before the cover picture and tags.
            return "MP3 bitrate. 64 is plenty for one voice and a tone;\n"
                   "a 5 minute lesson lands near 2.5 MB.";
        case Help::loudness:  // Loudness
            return "Brings each file to this loudness, in LUFS: -16 is podcast level,\n"
                   "right for phones and cars. The voice is then set as loud as\n"
                   "the Morse and the gains are not used. off: the gains as typed.";
        case Help::voice_balance:  // Voice balance
            // Decibels are relative, so 0 means equal loudness and not silence; 3 dB more is about
            // 1.41 times the amplitude.
            return "With Loudness on: how much louder the spoken answer is than\n"
                   "the Morse, in dB. 0 is as loud; -3 a little softer, 3 louder.";
        case Help::keep_alive:  // Keep-alive
            return "A faint hiss in pauses longer than a second, in dBFS, so that\n"
                   "Bluetooth headsets and car radios stay awake and do not cut\n"
                   "the first letter after a pause. off: pauses of pure silence.";
        case Help::band:  // Band
            return "The air the Morse is heard through. Clean is the tone alone;\n"
                   "Good, Fair, Poor and Contest add noise, fading and other\n"
                   "stations, each harder than the one before. Pick one, then\n"
                   "change any value beside it: the name then shows Custom.\n"
                   "The spoken answers stay clear: the noise dips under them.";
        case Help::snr:  // S/N dB
            // The range in brackets comes from morse::limits, as in the other texts that call
            // base::describe, so it follows a changed limit by itself. The remarks on +20, 0 and
            // -3 are fixed text and have to be checked by hand when the limit moves.
            return "Signal-to-noise ratio in dB, measured in 500 Hz around the tone\n"
                   "(" +
                   base::describe(morse::limits::SNR) +
                   "). +20 is easy copy, 0 hard, -3 very hard.\n"
                   "off: no band noise.";
        case Help::qsb_depth:  // Fading dB
            return "Fading (QSB): how deep the signal fades, in dB\n"
                   "(" +
                   base::describe(morse::limits::QSB_DEPTH) +
                   "; 0 for none). Smooth and random, never clicking.";
        case Help::qsb_period:  // Fading s
            return "Fading (QSB): the mean length of one fade and recovery,\n"
                   "in seconds (" +
                   base::describe(morse::limits::QSB_PERIOD) + ").";
        case Help::crackles:  // Crackles/s
            return "Atmospheric crackles (QRN): short static crashes per second\n"
                   "(" +
                   base::describe(morse::limits::CRACKLES) + "; 0 for none).";
        case Help::pitch_range:  // Pitch Hz
            // Only the limit for each end is filled in from the code; the example 400-900 is typed
            // by hand and has to stay inside morse::limits::PITCH.
            return "Each card keyed at its own tone, drawn between LOW and HIGH Hz\n"
                   "(e.g. 400-900, each " +
                   base::describe(morse::limits::PITCH) +
                   "), so the ear learns more\n"
                   "than one pitch. off: every card at Tone Hz.";
        case Help::stations:  // Stations
            // Only the upper end of QRM_STATIONS is shown, since the text says "up to". In the
            // example, 350:-10:18 is a station 350 Hz above the tone, 10 dB weaker than the
            // lesson's Morse, at 18 wpm; -220:-6:22 lies 220 Hz below it, 6 dB weaker, at 22 wpm.
            // These figures are typed by hand and must stay within the offset limits printed
            // beside them.
            return "Other stations keying nearby (QRM), up to " +
                   base::fmt_g(morse::limits::QRM_STATIONS.hi) +
                   ", separated by\n"
                   "commas, each OFFSET:LEVEL:WPM: its pitch from the tone in Hz\n"
                   "(" +
                   base::describe(morse::limits::QRM_OFFSET) +
                   "), its level against the lesson's Morse in dB,\n"
                   "its speed. Example: 350:-10:18, -220:-6:22. none: no stations.";
        case Help::who:  // For
            return "STUDENT lessons are the class material. INSTRUCTOR lessons\n"
                   "are the sets teachers send during a session.";
        case Help::cls:  // Class
            return "BC1, BC2 and BC3 are the beginner course; INT1-3 and ADV1-3 follow it.\n"
                   "SUP holds supplementary drills and ARCH the club's archived sets.";
        case Help::content:  // Content
            return "The letter group or topic within the class.";
        case Help::lesson:  // Lesson
            return "The specific drill. Names ending in FAMILIARITY are single\n"
                   "characters; the numbered sets are groups.";
        case Help::preset:  // Preset
            // The spaces are layout: each name is padded to 13 characters and continuation lines
            // are indented by 13, so the descriptions share one left edge. "Familiarity" takes 11
            // letters and 2 spaces, "Groups" 6 and 7. These runs of spaces are also what makes
            // laid_in_columns answer true, so set_help shows the text in a fixed-pitch font; a
            // longer name means padding every line anew.
            return "TORVEK's own setting combinations. They differ in far more\n"
                   "than speed:\n"
                   "\n"
                   "Familiarity  single characters. Says the letter, then keys\n"
                   "             it three times. You are learning the sound,\n"
                   "             not being tested. 14/14 wpm.\n"
                   "\n"
                   "Recognition  single characters. Keys it, waits 1.5 s for\n"
                   "             you to answer, then tells you. 14/14 wpm.\n"
                   "\n"
                   "Default      three-character groups, keyed once, no pauses\n"
                   "             and no voice prompting. Ordinary copy practice\n"
                   "             at 12/8 Farnsworth.\n"
                   "\n"
                   "Instant      single characters, keyed once, 1 s pause.\n"
                   "\n"
                   "Groups       three-character groups at 12/8, like Default.\n"
                   "\n"
                   "Choosing a preset refills the boxes below. Anything you\n"
                   "type yourself is kept until you change lesson.";
        case Help::letters:  // Letters
            return "How the voice says single characters.\n"
                   "plain: the bare letter, shortest but easiest to mishear.\n"
                   "spelled: el, see, dee.\n"
                   "phonetic: Lima, Charlie, Delta. Longest but unmistakable.";
        case Help::voice:  // Voice
            return "Piper voice model. The -high models handle single letters\n"
                   "much better than -medium.";
        case Help::version:  // Version
            return "The version you are running. The app checks the WEXLOR website\n"
                   "at startup and tells you when a newer one is published.";
        case Help::download:  // Download / update
            return "Fetches the latest lesson data from the Torvek CW Club's\n"
                   "public repository. Nothing is redistributed with this app --\n"
                   "the material comes straight from the club.";
        case Help::group_by:  // Group by
            return "What the car screen shows as an album, and what one tap\n"
                   "plays.\n"
                   "\n"
                   "Class: one entry holding every lesson in BC1.\n"
                   "Content group: one entry per letter group.\n"
                   "One entry per drill: tapping plays exactly that lesson and\n"
                   "preset, with no menu digging. Longest list, least fuss in\n"
                   "the car.";
        case Help::cover_art:  // Cover art
            return "Picture embedded in every MP3, shown as the album art in\n"
                   "VLC and on the car screen.\n"
                   "\n"
                   "Two are supplied: the dark one suits CarPlay and Android\n"
                   "Auto, which both run dark interfaces. Browse to use your\n"
                   "own -- square, around 500x500.";
        case Help::output_folder:  // Output folder
            return "Where rendered MP3s are written. Send to VLC picks them up\n"
                   "from here.";
        case Help::find_phone:  // Find phone
            return "Scans the local network for VLC's sharing server.\n"
                   "The phone must be awake with VLC open on screen and\n"
                   "Sharing via WiFi switched on.";
        case Help::send:  // Send to VLC
            return "Uploads every rendered file in the queue to the phone.\n"
                   "Each file the phone confirms leaves the job list: once\n"
                   "everything went up, the list is empty for the next batch.\n"
                   "\n"
                   "The phone must be unlocked and VLC app open.\n"
                   "\n"
                   "Newest files are tagged as NEW. Delete old ones by pressing\n"
                   "the three dots in the upper right, then select the files to\n"
                   "remove.";
        case Help::add:  // Add
            return "Press to add the lesson you chose to the Create Lesson list.";
        case Help::render_all:  // Render all
            return "Press to create the actual files to be transferred to phone.";
        case Help::qr:  // QR
            return "Scan with the phone camera to install VLC.";
        case Help::coffee:  // Coffee
            return "Opens the WEXLOR website in your web browser.";
        case Help::theme:  // Theme
            return "Light or dark colours for this window.";
        case Help::play:  // Play
            return "Plays the lesson chosen above, with the settings as they are\n"
                   "now (or the selected job of the list), through this computer's\n"
                   "sound output, from its first card. No file is written.\n"
                   "Press again to stop; change a setting and play it again.";
    }
    // Reached only by a value that no case above names. Without it such a value would run off the
    // end of a non-void function, which is undefined behaviour. The switch has no default, so
    // compilers can warn when a new Help value has no text.
    return {};
}

// Builds the whole tooltip afresh and replaces the one the widget had, so a caller whose `more`
// has changed simply calls again; nothing piles up from earlier calls.
void set_help(QWidget* widget, Help help, const QString& more) {
    const std::string text = help_text(help);
    QString tip = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Added before the column test, so the help and the addition are judged and shown as one text:
    // a `more` with aligned columns puts the help above it in fixed pitch too. The two newlines
    // leave one blank line between the parts.
    if (!more.isEmpty()) tip += "\n\n" + more;
    // Plain text keeps its lines; a text in columns goes as preformatted
    // text, which Qt shows in a fixed-pitch font.
    if (laid_in_columns(tip)) tip = "<pre>" + tip.toHtmlEscaped() + "</pre>";
    widget->setToolTip(tip);
}

}  // namespace gui
