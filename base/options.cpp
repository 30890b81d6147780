/*
 * Declares command-line options, parses arguments against them and prints the usage and help
 * texts. The declaring calls append to options_, while choices() and range() change the entry
 * added last, so they must directly follow it. parse() walks the arguments once, looks names up
 * with find_long() and find_short(), and passes given values through store(), which checks them
 * and keeps their text. The getters of Args convert that text again on each call. Bad input
 * travels as UsageError and a help request as HelpRequested, and parse_or_exit() turns both into
 * output and an exit status.
 */
#include "base/options.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/text.h"

namespace base {

namespace {

constexpr size_t kWidth = 78;          // an 80-column terminal, less the margin
constexpr size_t kMaxHelpColumn = 24;  // help texts start here at the latest

std::string strip(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\n\r\f\v");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\n\r\f\v");
    return s.substr(b, e - b + 1);
}

// Tells a value such as "-5" or "-.5" from an option. A lone "-" is not a number.
bool looks_negative_number(const std::string& s) {
    return s.size() > 1 && s[0] == '-' && parse_number(s).has_value();
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? sep : "") + parts[i];
    return out;
}

// Greedy word wrap of parts into lines no wider than kWidth.
std::vector<std::string> wrap_parts(const std::vector<std::string>& parts, size_t indent,
                                    size_t first_len) {
    // first_len is the width already used on the first line, indent that of the later ones; the
    // caller adds the indentation itself. A part is never split, so one that is too long stands
    // alone on an over-wide line.
    std::vector<std::string> lines;
    std::string line;
    size_t len = first_len;
    for (const auto& part : parts) {
        // With 70 columns used, a part of 7 characters still fits (78), while one of 8 would need
        // 79 and starts a new line.
        if (!line.empty() && len + 1 + part.size() > kWidth) {
            lines.push_back(line);
            line.clear();
            len = indent;
        }
        line += (line.empty() ? "" : " ") + part;
        len += (len ? 1 : 0) + part.size();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Splits at spaces only and drops the empty words between repeated ones. Empty text gives no lines
// at all, a case help() handles separately.
std::vector<std::string> wrap_words(const std::string& text, size_t width) {
    std::vector<std::string> words, lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        if (j > i) words.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    std::string line;
    for (const auto& w : words) {
        if (!line.empty() && line.size() + 1 + w.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::optional<double> parse_number(const std::string& text) {
    // from_chars, unlike strtod, ignores the locale: "2.5" is a number
    // wherever the program runs.
    std::string s = strip(text);
    // from_chars takes no leading plus, so one is dropped. In "+-5" it stays, which makes the text
    // fail instead of reading as -5.
    if (!s.empty() && s[0] == '+' && (s.size() == 1 || s[1] != '-')) s.erase(0, 1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the whole text: "12abc" is refused.
    if (ec == std::errc::invalid_argument || end != s.data() + s.size()) return std::nullopt;
    // from_chars leaves v unchanged when the value is out of range, so strtod supplies the result:
    // "1e999" becomes infinity, which store() then passes to its range check.
    if (ec == std::errc::result_out_of_range) return std::strtod(s.c_str(), nullptr);
    return v;
}

std::optional<long long> parse_integer(const std::string& text) {
    std::string s = strip(text);
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise be taken for an
    // overflow here.
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // Base 10 throughout: "010" is 10, while "0x10" and "1.0" stop early and are refused.
    if (end != s.c_str() + s.size() || errno == ERANGE) return std::nullopt;
    return v;
}

bool Args::flag(const std::string& dest) const {
    // Presence alone counts; parse() stores an empty text for a flag.
    return has(dest);
}

std::optional<std::string> Args::text(const std::string& dest) const {
    auto it = values_.find(dest);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// The fallback stands in only for an absent option; one given with an empty value returns that
// empty text.
std::string Args::text(const std::string& dest, const std::string& fallback) const {
    return text(dest).value_or(fallback);
}

// No value both when the option is absent and when its text is not a number. The latter can occur
// for an option declared as Text, whose value store() does not check as a number.
std::optional<double> Args::number(const std::string& dest) const {
    auto t = text(dest);
    return t ? parse_number(*t) : std::nullopt;
}

double Args::number(const std::string& dest, double fallback) const {
    return number(dest).value_or(fallback);
}

std::optional<long long> Args::integer(const std::string& dest) const {
    auto t = text(dest);
    return t ? parse_integer(*t) : std::nullopt;
}

long long Args::integer(const std::string& dest, long long fallback) const {
    return integer(dest).value_or(fallback);
}

ArgParser::ArgParser(std::string prog, std::string description)
    : prog_(std::move(prog)), description_(std::move(description)) {
    // Help is an ordinary entry in options_, so it shows up in both texts; parse() recognises it
    // by its dest, "help".
    flag({"-h", "--help"}, "show this help message and exit");
}

ArgParser& ArgParser::flag(std::vector<std::string> names, std::string help) {
    OptionDef s;
    s.names = std::move(names);
    s.help = std::move(help);
    options_.push_back(std::move(s));
    auto& opt = options_.back();
    // The last name decides the key for Args: {"-c", "--max-count"} is read as "max_count". The
    // list must therefore not be empty, and its last name needs a character other than a dash.
    opt.dest = opt.names.back().substr(opt.names.back().find_first_not_of('-'));
    for (auto& c : opt.dest)
        if (c == '-') c = '_';
    return *this;
}

ArgParser& ArgParser::option(std::vector<std::string> names, ValueType type, std::string help,
                             std::string metavar, bool required) {
    // flag() appends the entry and derives dest; the rest is filled in on that same last entry.
    flag(std::move(names), std::move(help));
    auto& opt = options_.back();
    opt.takes_value = true;
    opt.type = type;
    opt.required = required;
    opt.metavar = metavar;
    // Without a metavar the key in capitals is used: "max_count" shows as MAX_COUNT.
    if (opt.metavar.empty())
        for (char c : opt.dest)
            opt.metavar += static_cast<char>(std::toupper(c));
    return *this;
}

ArgParser& ArgParser::optional_value(std::vector<std::string> names, std::string when_bare,
                                     std::string help, std::string metavar) {
    option(std::move(names), Text, std::move(help), std::move(metavar));
    options_.back().value_optional = true;
    // parse() stores this text as it stands, without store(), so choices() set afterwards do not
    // check it.
    options_.back().when_bare = std::move(when_bare);
    return *this;
}

ArgParser& ArgParser::choices(std::vector<std::string> allowed) {
    auto& opt = options_.back();
    // Replaces the metavar given before, as in "{red,blue}". It has to be built before the list is
    // moved away on the next line.
    opt.metavar = "{" + join(allowed, ",") + "}";
    opt.choices = std::move(allowed);
    return *this;
}

ArgParser& ArgParser::range(const Range& allowed) {
    // Looked at only for Number and Integer options; on a Text option it has no effect.
    options_.back().range = allowed;
    return *this;
}

// Positionals are filled in the order of these calls, and each is required. The name serves
// unchanged as the key for Args.
ArgParser& ArgParser::positional(std::string name, std::string help, ValueType type) {
    OptionDef s;
    s.dest = name;
    s.metavar = name;
    s.names = {name};
    s.help = std::move(help);
    s.type = type;
    s.takes_value = true;
    s.required = true;
    s.positional = true;
    options_.push_back(std::move(s));
    return *this;
}

// Accepts any unambiguous beginning of a long name. The pointer returned points into options_ and
// holds only until another option is added.
const ArgParser::OptionDef* ArgParser::find_long(const std::string& name) const {
    std::vector<const OptionDef*> prefixed;
    std::vector<std::string> matched;
    for (const auto& opt : options_) {
        if (opt.positional) continue;
        for (const auto& n : opt.names) {
            if (n.size() < 3 || n[1] != '-') continue;
            // An exact name wins at once, even after longer candidates were collected: "--out" is
            // found beside "--output".
            if (n == name) return &opt;
            if (n.compare(0, name.size(), name) == 0) {
                // Collected by name, not by option, so two long names of one option that share the
                // beginning typed also count as ambiguous.
                prefixed.push_back(&opt);
                matched.push_back(n);
            }
        }
    }
    if (prefixed.size() > 1)
        throw UsageError("ambiguous option: " + clip(name) + " could match " + join(matched, ", "));
    return prefixed.empty() ? nullptr : prefixed.front();
}

const ArgParser::OptionDef* ArgParser::find_short(char c) const {
    // Case matters, and the option declared first wins when two share a letter.
    for (const auto& opt : options_)
        for (const auto& n : opt.names)
            if (!opt.positional && n.size() == 2 && n[0] == '-' && n[1] == c) return &opt;
    return nullptr;
}

std::string ArgParser::display(const OptionDef& opt) const {
    return opt.positional ? opt.dest : join(opt.names, "/");
}

// Checks the type, then the range, then the choices, and stores only a value that passes all
// three. A repeated option overwrites its earlier value.
void ArgParser::store(Args& args, const OptionDef& opt, const std::string& value) const {
    if (opt.type == Number && !parse_number(value))
        throw UsageError("argument " + display(opt) + ": invalid float value: '" + clip(value) +
                         "'");
    if (opt.type == Integer && !parse_integer(value))
        throw UsageError("argument " + display(opt) + ": invalid int value: '" + clip(value) + "'");
    if (opt.type == Number || opt.type == Integer) {
        // Integers are compared as double too, so beyond 2^53 neighbouring values may round to the
        // same number at a bound.
        const double number =
            opt.type == Number ? *parse_number(value) : static_cast<double>(*parse_integer(value));
        // Every Number is finite; a range holds its own wording of that.
        const std::string problem = opt.range ? range_problem(number, *opt.range)
                                              : range_problem(number, {-HUGE_VAL, HUGE_VAL});
        if (!problem.empty()) throw UsageError("argument " + display(opt) + ": " + problem);
    }
    // Compared with the text exactly as typed, case and surrounding blanks included.
    if (!opt.choices.empty() &&
        std::find(opt.choices.begin(), opt.choices.end(), value) == opt.choices.end()) {
        std::vector<std::string> quoted;
        for (const auto& c : opt.choices)
            quoted.push_back("'" + c + "'");
        throw UsageError("argument " + display(opt) + ": invalid choice: '" + clip(value) +
                         "' (choose from " + join(quoted, ", ") + ")");
    }
    args.values_[opt.dest] = value;
}

// Unknown arguments are gathered and reported only at the end, after missing ones, whereas a bad
// value or a help request ends the walk at once. So whichever of those two comes first on the
// command line decides the outcome.
Args ArgParser::parse(const std::vector<std::string>& argv) const {
    Args args;
    std::vector<std::string> unrecognized;
    size_t next_positional = 0;
    std::vector<const OptionDef*> positionals;
    for (const auto& opt : options_)
        if (opt.positional) positionals.push_back(&opt);

    // Whether the next argument may serve as a value: "-c -5" gives -5, but in "-c -q" the value
    // is missing. A lone "-" is not taken either and has to be attached, as in "--out=-".
    auto value_follows = [&](size_t i) {
        return i + 1 < argv.size() &&
               (argv[i + 1].empty() || argv[i + 1][0] != '-' || looks_negative_number(argv[i + 1]));
    };
    auto take_positional = [&](const std::string& arg) {
        if (next_positional < positionals.size())
            store(args, *positionals[next_positional++], arg);
        else
            unrecognized.push_back(arg);
    };

    bool only_positionals = false;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        // An empty argument, a lone "-" and a negative number are positionals, so an option named
        // by a digit could not be given as "-5".
        if (only_positionals || arg.size() < 2 || arg[0] != '-' || looks_negative_number(arg)) {
            take_positional(arg);
            continue;
        }
        // The first "--" is dropped and everything after it is positional, a second "--" included.
        if (arg == "--") {
            only_positionals = true;
            continue;
        }
        if (arg[1] == '-') {
            // Split at the first "=" only: "--set=a=b" gives the name "--set" and the value "a=b".
            const size_t eq = arg.find('=');
            const std::string name = arg.substr(0, eq);
            const OptionDef* opt = find_long(name);
            if (!opt) {
                unrecognized.push_back(arg);
                continue;
            }
            // Tested after the lookup, so abbreviations such as "--he" ask for help as well.
            if (opt->dest == "help") throw HelpRequested{};
            if (!opt->takes_value) {
                if (eq != std::string::npos)
                    throw UsageError("argument " + display(*opt) + ": ignored explicit argument '" +
                                     clip(arg.substr(eq + 1)) + "'");
                args.values_[opt->dest] = "";
            } else if (eq != std::string::npos) {
                store(args, *opt, arg.substr(eq + 1));
            } else if (value_follows(i)) {
                // The increment skips the value, which the loop would otherwise read again as a
                // positional.
                store(args, *opt, argv[++i]);
            } else if (opt->value_optional) {
                args.values_[opt->dest] = opt->when_bare;
            } else {
                throw UsageError("argument " + display(*opt) + ": expected one argument");
            }
            continue;
        }
        // One or more short options: "-q", "-qc20", "-c 20".
        for (size_t k = 1; k < arg.size(); ++k) {
            const OptionDef* opt = find_short(arg[k]);
            if (!opt) {
                // Names only the part not understood: "-qx" with x unknown is reported as "-x".
                unrecognized.push_back(k == 1 ? arg : "-" + arg.substr(k));
                break;
            }
            if (opt->dest == "help") throw HelpRequested{};
            if (!opt->takes_value) {
                args.values_[opt->dest] = "";
                continue;
            }
            std::string rest = arg.substr(k + 1);
            // "-c=20" means 20. Unlike "--count=", a bare "-c=" leaves nothing and so looks to the
            // next argument for its value.
            if (!rest.empty() && rest[0] == '=') rest.erase(0, 1);
            if (!rest.empty())
                store(args, *opt, rest);
            else if (value_follows(i))
                store(args, *opt, argv[++i]);
            else if (opt->value_optional)
                args.values_[opt->dest] = opt->when_bare;
            else
                throw UsageError("argument " + display(*opt) + ": expected one argument");
            break;
        }
    }

    std::vector<std::string> missing;
    // Covers positionals too, since each is declared as required.
    for (const auto& opt : options_)
        if (opt.required && !args.has(opt.dest)) missing.push_back(display(opt));
    if (!missing.empty())
        throw UsageError("the following arguments are required: " + join(missing, ", "));
    if (!unrecognized.empty())
        throw UsageError("unrecognized arguments: " + clip(join(unrecognized, " ")));
    return args;
}

Args ArgParser::parse_or_exit(int argc, char** argv) const {
    // Leaves out the program name, and with an argc of 0 gives an empty list instead of a range
    // that starts past its end.
    std::vector<std::string> list(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        return parse(list);
    } catch (const HelpRequested&) {
        std::cout << help() << std::flush;
        std::exit(0);
    } catch (const UsageError& e) {
        // Does not return, so no path runs off the end of this function.
        exit_with_usage_error(e.what());
    }
}

void ArgParser::exit_with_usage_error(const std::string& message) const {
    // Errors go to stderr with status 2, while help goes to stdout with status 0.
    std::cerr << usage() << prog_ << ": error: " << message << "\n";
    std::exit(2);
}

std::string ArgParser::usage() const {
    std::vector<std::string> opt_parts, pos_parts;
    for (const auto& opt : options_) {
        if (opt.positional) {
            pos_parts.push_back(opt.metavar);
            continue;
        }
        // The first name is shown here, while the last one makes the key, so the order of names
        // matters twice.
        std::string part = opt.names.front();
        if (opt.value_optional)
            part += " [" + opt.metavar + "]";
        else if (opt.takes_value)
            part += " " + opt.metavar;
        // Brackets mark what may be left out. Positionals get none and follow the options,
        // wherever they were declared.
        opt_parts.push_back(opt.required ? part : "[" + part + "]");
    }
    const std::string prefix = "usage: ";
    std::vector<std::string> all = opt_parts;
    all.insert(all.end(), pos_parts.begin(), pos_parts.end());
    std::string one_line = prefix + prog_ + (all.empty() ? "" : " " + join(all, " "));
    if (one_line.size() <= kWidth) return one_line + "\n";

    // Too long for one line: options wrapped under the program name, then the positionals.
    const size_t indent = prefix.size() + prog_.size() + 1;
    // Aligns later lines with the first option: for a program called "tool" that is 7 + 4 + 1 = 12
    // columns.
    const std::string pad(indent, ' ');
    // The program name goes in as the first part so that its width counts towards the first line.
    std::vector<std::string> parts{prog_};
    parts.insert(parts.end(), opt_parts.begin(), opt_parts.end());
    std::vector<std::string> lines = wrap_parts(parts, indent, prefix.size());
    if (!pos_parts.empty())
        for (auto& l : wrap_parts(pos_parts, indent, indent))
            lines.push_back(l);
    std::string out = prefix + lines.front() + "\n";
    for (size_t i = 1; i < lines.size(); ++i)
        out += pad + lines[i] + "\n";
    return out;
}

std::string ArgParser::help() const {
    // Repeats the metavar after each name, as in "-c COUNT, --count COUNT".
    auto invocation = [](const OptionDef& opt) {
        if (opt.positional) return opt.metavar;
        std::vector<std::string> forms;
        for (const auto& n : opt.names) {
            if (opt.value_optional)
                forms.push_back(n + " [" + opt.metavar + "]");
            else
                forms.push_back(opt.takes_value ? n + " " + opt.metavar : n);
        }
        return join(forms, ", ");
    };
    size_t longest = 0;
    for (const auto& opt : options_)
        longest = std::max(longest, invocation(opt).size() + 2);
    const size_t help_col = std::min(longest + 2, kMaxHelpColumn);
    // At column 24 this leaves 54. The subtraction is unsigned, so kMaxHelpColumn must stay below
    // kWidth or the width would wrap round to a huge number.
    const size_t help_width = std::max<size_t>(kWidth - help_col, 11);

    auto section = [&](bool positional) {
        std::string out;
        for (const auto& opt : options_) {
            if (opt.positional != positional) continue;
            std::string head = "  " + invocation(opt);
            std::vector<std::string> lines = wrap_words(opt.help, help_width);
            if (lines.empty()) {
                out += head + "\n";
                continue;
            }
            // With the help at column 24, a head of up to 22 characters shares its line with the
            // text; a longer one gets a line of its own.
            if (head.size() + 2 <= help_col)
                out += head + std::string(help_col - head.size(), ' ') + lines[0] + "\n";
            else
                out += head + "\n" + std::string(help_col, ' ') + lines[0] + "\n";
            for (size_t i = 1; i < lines.size(); ++i)
                out += std::string(help_col, ' ') + lines[i] + "\n";
        }
        return out;
    };

    std::string out = usage();
    if (!description_.empty()) out += "\n" + description_ + "\n";
    std::string pos = section(true);
    // The heading is left out when there are no positionals; the options section always has at
    // least the help flag.
    if (!pos.empty()) out += "\npositional arguments:\n" + pos;
    out += "\noptions:\n" + section(false);
    return out;
}

}  // namespace base
