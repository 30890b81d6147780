// The hover help texts. Line breaks are part of each text: the help box shows
// the lines as they stand.
#include "orvy_gui/tip.h"

namespace gui {

// The order of the pairs matters only for duplicates: tip_text walks them from the front and
// returns the first exact, case-sensitive match, so a second entry with the same key would never
// be found. The length 30 also stands in the header's extern declaration, and both must change
// with the list: a 31st pair does not compile, and a missing one leaves an empty pair at the end
// that an empty key would match. The views point at string literals, which live as long as the
// program. Two spaces in a row inside a line, as in Preset, put that whole text in a fixed-pitch
// font.
const std::array<std::pair<std::string_view, std::string_view>, 30> TIPS = {{
    {"Morse minutes",
     "The Morse practice time of a generated lesson: cards are drawn until\n"
     "this much keyed Morse exists, so a slower speed means fewer cards.\n"
     "Spoken answers and pauses come on top, so the file is longer;\n"
     "the queue shows each file's estimated length. Text lessons ignore it."},
    {"wpm",
     "Character speed: how fast each character is keyed.\n"
     "This is what you are training your ear to recognise."},
    {"Farnsworth",
     "Overall speed. Set it below wpm to keep characters fast\n"
     "but stretch the gaps between them, which is how TORVEK\n"
     "teaches. Equal to wpm means no extra spacing."},
    {"Tone Hz", "Pitch of the Morse tone. TORVEK default is 500 Hz."},
    {"Delay before",
     "Thinking time: silence between the end of the Morse and\n"
     "the voice telling you what it was. This is your window to\n"
     "answer. Recognition uses 1.5 s; raise it if you need longer."},
    {"Delay after",
     "Silence after the voice, before the next card starts.\n"
     "Recognition uses 2 s so the answer has time to land."},
    {"CW gain",
     "Loudness of the Morse tone, 0 to 1. 1.0 is full scale;\n"
     "anything higher would clip."},
    {"Voice gain",
     "Loudness of the spoken answer, 0 to 1. Speech sounds louder\n"
     "than a tone at the same level, so this sits well below CW\n"
     "gain. Lower it if the voice overpowers the code."},
    {"Voice rate",
     "Speech speed. 1.0 is normal, below 1.0 is slower.\n"
     "Only affects the voice, never the Morse."},
    {"kbps",
     "MP3 bitrate. 64 is plenty for one voice and a tone;\n"
     "a 5 minute lesson lands near 2.5 MB."},
    {"For",
     "STUDENT lessons are the class material. INSTRUCTOR lessons\n"
     "are the sets teachers send during a session."},
    {"Class",
     "BC1, BC2 and BC3 are the beginner course; INT1-3 and ADV1-3 follow it.\n"
     "SUP holds supplementary drills and ARCH the club's archived sets."},
    {"Content", "The letter group or topic within the class."},
    {"Lesson",
     "The specific drill. Names ending in FAMILIARITY are single\n"
     "characters; the numbered sets are groups."},
    {"Preset",
     "TORVEK's own setting combinations. They differ in far more\n"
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
     "type yourself is kept until you change lesson."},
    {"Letters",
     "How the voice says single characters.\n"
     "plain: the bare letter, shortest but easiest to mishear.\n"
     "spelled: el, see, dee.\n"
     "phonetic: Lima, Charlie, Delta. Longest but unmistakable."},
    {"Voice",
     "Piper voice model. The -high models handle single letters\n"
     "much better than -medium."},
    {"Version",
     "The version you are running. The app checks the WEXLOR website\n"
     "at startup and tells you when a newer one is published."},
    {"Download / update",
     "Fetches the latest lesson data from the Torvek CW Club's\n"
     "public repository. Nothing is redistributed with this app --\n"
     "the material comes straight from the club."},
    {"Group by",
     "What the car screen shows as an album, and what one tap\n"
     "plays.\n"
     "\n"
     "Class: one entry holding every lesson in BC1.\n"
     "Content group: one entry per letter group.\n"
     "One entry per drill: tapping plays exactly that lesson and\n"
     "preset, with no menu digging. Longest list, least fuss in\n"
     "the car."},
    {"Cover art",
     "Picture embedded in every MP3, shown as the album art in\n"
     "VLC and on the car screen.\n"
     "\n"
     "Two are supplied: the dark one suits CarPlay and Android\n"
     "Auto, which both run dark interfaces. Browse to use your\n"
     "own -- square, around 500x500."},
    {"Output folder",
     "Where rendered MP3s are written. Send to VLC picks them up\n"
     "from here."},
    {"Find phone",
     "Scans the local network for VLC's sharing server.\n"
     "The phone must be awake with VLC open on screen and\n"
     "Sharing via WiFi switched on."},
    {"Send to VLC",
     "Uploads every rendered file in the queue to the phone.\n"
     "\n"
     "The phone must be unlocked and VLC app open.\n"
     "\n"
     "Newest files are tagged as NEW. Delete old ones by pressing\n"
     "the three dots in the upper right, then select the files to\n"
     "remove."},
    {"Add", "Press to add the lesson you chose to the Create Lesson list."},
    {"Render all", "Press to create the actual files to be transferred to phone."},
    {"QR", "Scan with the phone camera to install VLC."},
    {"Coffee", "Opens the WEXLOR website in your web browser."},
    {"Theme", "Light or dark colours for this window."},
    {"Play",
     "Plays the lesson chosen above, with the settings as they are\n"
     "now (or the selected job of the list), through this computer's\n"
     "sound output, from its first card. No file is written.\n"
     "Press again to stop; change a setting and play it again."},
}};

}  // namespace gui
