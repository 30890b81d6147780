// One command-line option parser for all four tools.
//
//   base::ArgParser p("morse_render", "Render Morse code to a WAV file.");
//   p.positional("text", "text to send");
//   p.option({"-c", "--char-wpm"}, base::Number, "character speed (default 20)");
//   p.flag({"-q", "--quiet"});
//   base::Args a = p.parse_or_exit(argc, argv);
//   double wpm = a.number("char_wpm", 20);
//
// Long options may be abbreviated to any unambiguous prefix and take their
// value as "--name value" or "--name=value"; short options as "-c 20" or "-c20".
// "-h"/"--help" prints the usage and exits with status 0; a usage error prints
// the usage and the problem on standard error and exits with status 2.
// A Number option is a finite number; one with a range() must lie in it.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/range.h"

namespace base {

enum ValueType { Text, Number, Integer };

// Thrown by ArgParser::parse for a usage error; parse_or_exit turns it into exit 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Thrown by ArgParser::parse for -h/--help; parse_or_exit prints the help and exits 0.
struct HelpRequested {};

class Args {
  public:
    bool flag(const std::string& dest) const;
    bool has(const std::string& dest) const { return values_.count(dest) != 0; }
    std::optional<std::string> text(const std::string& dest) const;
    std::string text(const std::string& dest, const std::string& fallback) const;
    std::optional<double> number(const std::string& dest) const;
    double number(const std::string& dest, double fallback) const;
    std::optional<long long> integer(const std::string& dest) const;
    long long integer(const std::string& dest, long long fallback) const;

  private:
    friend class ArgParser;
    std::map<std::string, std::string> values_;  // dest -> raw text ("" for a set flag)
};

// Parses a number as the tools accept it: surrounding whitespace allowed, the
// whole text must be used. Empty optional when it does not parse.
std::optional<double> parse_number(const std::string& text);
std::optional<long long> parse_integer(const std::string& text);

class ArgParser {
  public:
    explicit ArgParser(std::string prog, std::string description = "");

    // A switch that takes no value.
    ArgParser& flag(std::vector<std::string> names, std::string help = "");
    // An option that takes one value of the given type.
    ArgParser& option(std::vector<std::string> names, ValueType type, std::string help = "",
                      std::string metavar = "", bool required = false);
    // An option whose value may be left out ("--voice" or "--voice NAME");
    // left out, it takes `when_bare`.
    ArgParser& optional_value(std::vector<std::string> names, std::string when_bare,
                              std::string help = "", std::string metavar = "");
    // Restricts the last option added to these values (shown as "{a,b,c}").
    ArgParser& choices(std::vector<std::string> allowed);
    // Restricts the last option added, a Number or an Integer, to a range: a
    // value outside it is the usage error "argument -c/--char-wpm: 1e-20 is
    // out of range (1 to 100 wpm)".
    ArgParser& range(const Range& allowed);
    // A required positional argument.
    ArgParser& positional(std::string name, std::string help = "", ValueType type = Text);

    Args parse(const std::vector<std::string>& argv) const;  // argv without the program name
    Args parse_or_exit(int argc, char** argv) const;
    // A usage error found after parsing (between two options, say): prints the
    // usage and "{prog}: error: {message}" on standard error, exits with 2.
    [[noreturn]] void exit_with_usage_error(const std::string& message) const;

    std::string usage() const;  // the "usage: ..." lines
    std::string help() const;   // usage, description and the option list

  private:
    struct OptionDef {
        std::vector<std::string> names;
        std::string dest;
        ValueType type = Text;
        std::string help;
        std::string metavar;
        bool takes_value = false;
        bool value_optional = false;
        std::string when_bare;
        bool required = false;
        bool positional = false;
        std::vector<std::string> choices;
        std::optional<Range> range;
    };
    const OptionDef* find_long(const std::string& name) const;
    const OptionDef* find_short(char c) const;
    void store(Args& args, const OptionDef& option, const std::string& value) const;
    std::string display(const OptionDef& option) const;

    std::string prog_;
    std::string description_;
    std::vector<OptionDef> options_;
};

}  // namespace base
