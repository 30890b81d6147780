/*
 * Derives the lengths in seconds of the Morse elements and gaps from a character speed and an
 * optional slower effective speed. The constructor works them out once; paris_seconds and describe
 * only read them.
 */
#include "morse_render/morse.h"

#include "base/format.h"

namespace morse {

Timing::Timing(double char_wpm_, std::optional<double> eff_wpm_) {
    // Written as a negation so that NaN is refused too.
    if (!(char_wpm_ > 0)) throw base::ValueError("char_wpm must be positive");
    char_wpm = char_wpm_;
    eff_wpm = (eff_wpm_ && *eff_wpm_ != 0) ? *eff_wpm_ : char_wpm;
    unit = unit_at(char_wpm);
    dit = unit;
    dah = 3 * unit;
    intra = unit;
    farnsworth = eff_wpm < char_wpm;
    if (!farnsworth) {
        char_gap = 3 * unit;
        word_gap = 7 * unit;
    } else {
        // The spacing time added per PARIS word, spread over its 19 gap units.
        const double c = char_wpm, s = eff_wpm;
        // At 20 wpm characters and 10 wpm effective, ta is (1200 - 372) / 200 = 4.14 s, so the
        // char gap is about 0.65 s and the word gap about 1.53 s.
        const double ta = (60 * c - 37.2 * s) / (c * s);
        char_gap = 3 * ta / 19;
        word_gap = 7 * ta / 19;
    }
}

// The 31 units are the marks and the gaps inside the five letters; with standard spacing the sum
// is 31 + 12 + 7 = 50 units.
double Timing::paris_seconds() const {
    return 31 * unit + 4 * char_gap + word_gap;
}

std::string Timing::describe() const {
    auto line = [](const char* label, const std::string& value) {
        return base::sprintf("  %-16s", label) + value;
    };
    auto ms = [](double seconds) { return base::fmt_fixed(seconds * 1000, 2) + " ms"; };
    const double paris = paris_seconds();
    return line("char speed", base::fmt_g(char_wpm) + " wpm") + "\n" +
           line("effective speed",
                base::fmt_g(eff_wpm) + " wpm" + (farnsworth ? "  (Farnsworth)" : "")) +
           "\n" + line("unit (dit)", ms(unit)) + "\n" + line("dah", ms(dah)) + "\n" +
           line("intra-element", ms(intra)) + "\n" + line("char gap", ms(char_gap)) + "\n" +
           line("word gap", ms(word_gap)) + "\n" +
           line("PARIS",
                base::fmt_fixed(paris, 4) + " s  -> " + base::fmt_fixed(60 / paris, 2) + " wpm");
}

}  // namespace morse
