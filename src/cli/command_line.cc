// The command line, read once into what the run is to do, and the usage text.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/version.h"
#include "core/records.h"
#include "platform/process.h"
#include "platform/video.h"
#include "text/ascii.h"
#include "text/code_page_choice.h"
#include "text/code_pages.h"
#include "text/message_value.h"
#include "text/real_text.h"

std::FILE* error_stream = stderr;

namespace {

// Whether `arg` is made only of option letters, each cluster of them after
// a '/' or '-' ("/1/D", "-DN"): options, whatever may exist on the disk.
bool only_option_letters(const std::string& arg) {
    constexpr std::string_view kLetters = "1246CDFKNS?";
    bool cluster_open = false;  // a '/' or '-' waits for its first letter
    for (const char c : arg) {
        if (c == '/' || c == '-') {
            if (cluster_open) return false;
            cluster_open = true;
        } else if (kLetters.find(upper_ascii(c)) == std::string_view::npos) {
            return false;
        } else {
            cluster_open = false;
        }
    }
    return !arg.empty() && !cluster_open;
}

// The long options, as GNU programs read them: a name may be shortened to
// any prefix no other name shares, and so may the value of --color.
enum class LongOption { help, version, color, codepage, limit, long_names, short_names };

struct Word {
    const char* text;
    int meaning;
    std::size_t shortest = 1;  // the shortest prefix that stands for it
};

constexpr Word kLongOptions[] = {
    {"help", static_cast<int>(LongOption::help)},
    {"version", static_cast<int>(LongOption::version)},
    {"color", static_cast<int>(LongOption::color)},
    // From "--cod" on: "--c" and "--co" were --color before it came.
    {"codepage", static_cast<int>(LongOption::codepage), 3},
    {"limit", static_cast<int>(LongOption::limit)},
    // From "--lo" on: "--l" was --limit before it came.
    {"long-names", static_cast<int>(LongOption::long_names), 2},
    {"short-names", static_cast<int>(LongOption::short_names)},
};

// In the order and groups GNU ls names them.
constexpr Word kColorWords[] = {
    {"always", static_cast<int>(ColorWhen::always)},
    {"yes", static_cast<int>(ColorWhen::always)},
    {"force", static_cast<int>(ColorWhen::always)},
    {"never", static_cast<int>(ColorWhen::never)},
    {"no", static_cast<int>(ColorWhen::never)},
    {"none", static_cast<int>(ColorWhen::never)},
    {"auto", static_cast<int>(ColorWhen::automatic)},
    {"tty", static_cast<int>(ColorWhen::automatic)},
    {"if-tty", static_cast<int>(ColorWhen::automatic)},
};

enum class Match { found, none, ambiguous };

// The meaning of `text` among `words`: the word itself, or the one meaning
// of every word that `text` begins.
template <std::size_t N>
Match match_word(const std::string& text, const Word (&words)[N], int* meaning) {
    for (const Word& w : words) {
        if (text == w.text) {
            *meaning = w.meaning;
            return Match::found;
        }
    }
    bool found = false;
    for (const Word& w : words) {
        if (text.size() < w.shortest || std::strncmp(w.text, text.c_str(), text.size()) != 0)
            continue;
        if (found && *meaning != w.meaning) return Match::ambiguous;
        found = true;
        *meaning = w.meaning;
    }
    return found ? Match::found : Match::none;
}

const char kTryHelp[] = "Try 'qv --help' for more information.\n";

// A long option read from "--name" or "--name=value".
struct LongArgument {
    Match match = Match::none;
    LongOption option = LongOption::help;
    bool has_value = false;
    std::string value;
};

// The long option at words[*at], "--name[=value]"; a value it requires
// and that "=" does not give is the next word, as GNU's getopt_long reads
// it (*at then moves to that word). The value of --color is optional, and
// only "=" gives it one.
LongArgument read_long_argument(const std::vector<std::string>& words, std::size_t* at) {
    const std::string& arg = words[*at];
    LongArgument read;
    const std::size_t equals = arg.find('=');
    read.has_value = equals != std::string::npos;
    if (read.has_value) read.value = arg.substr(equals + 1);
    int meaning = 0;
    read.match = match_word(arg.substr(2, equals - 2), kLongOptions, &meaning);
    read.option = static_cast<LongOption>(meaning);
    const bool value_required =
        read.option == LongOption::codepage || read.option == LongOption::limit;
    if (read.match == Match::found && value_required && !read.has_value && *at + 1 < words.size()) {
        read.value = words[++*at];
        read.has_value = true;
    }
    return read;
}

// The value of --color in `read`; where it is wrong, the message in *error.
bool color_value(const LongArgument& read, ColorWhen* when, std::string* error) {
    if (!read.has_value) {
        *when = ColorWhen::always;
        return true;
    }
    int meaning = 0;
    const Match match = match_word(read.value, kColorWords, &meaning);
    if (match == Match::found) {
        *when = static_cast<ColorWhen>(meaning);
        return true;
    }
    *error = std::string("qv: ") + (match == Match::ambiguous ? "ambiguous" : "invalid") +
             " argument '" + value_in_message(read.value) +
             "' for '--color'\n"
             "Valid arguments are:\n"
             "  - 'always', 'yes', 'force'\n"
             "  - 'never', 'no', 'none'\n"
             "  - 'auto', 'tty', 'if-tty'\n";
    return false;
}

// The value of --limit in `read`: a count of entries in decimal, 0 for
// none; where it is wrong, the message in *error.
bool limit_value(const LongArgument& read, std::uint32_t* limit, std::string* error) {
    std::uint64_t value = 0;
    bool valid = !read.value.empty() && read.value.size() <= 10;
    for (const char c : read.value) {
        valid = valid && c >= '0' && c <= '9';
        if (valid) value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!valid || value > 0xFFFFFFFFu) {
        *error = "qv: invalid argument '" + value_in_message(read.value) +
                 "' for '--limit'\n"
                 "Valid arguments are a count of entries, 0 for no limit.\n";
        return false;
    }
    *limit = static_cast<std::uint32_t>(value);
    return true;
}

// Reads one long option into *line: its setting, or the action it asks
// for (the help, the version, or the error of one not known or with a
// wrong value). True where the reading goes on after it.
bool read_long_option(const LongArgument& read, const std::string& arg, CommandLine* line) {
    if (read.match != Match::found) {
        // Names of different first letters, --color and --codepage apart
        // from their third: never ambiguous.
        line->error = "qv: unrecognized option '" + value_in_message(arg) + "'\n";
        return false;
    }
    const std::string name = kLongOptions[static_cast<int>(read.option)].text;
    const bool takes_value = read.option == LongOption::color ||
                             read.option == LongOption::codepage ||
                             read.option == LongOption::limit;
    if (!takes_value && read.has_value) {
        line->error = "qv: option '--" + name + "' doesn't allow an argument\n";
        return false;
    }
    if ((read.option == LongOption::codepage || read.option == LongOption::limit) &&
        !read.has_value) {
        line->error = "qv: option '--" + name + "' requires an argument\n";
        return false;
    }
    switch (read.option) {
        case LongOption::help:
            line->action = CommandLine::Action::help;
            return false;
        case LongOption::version:
            line->action = CommandLine::Action::version;
            return false;
        case LongOption::color: {
            ColorWhen when;
            return color_value(read, &when, &line->error);
        }
        case LongOption::codepage: {
            const CodePageChoice chosen = read_code_page(read.value, "--codepage");
            line->error = chosen.error;
            return chosen.error.empty();
        }
        case LongOption::limit:
            return limit_value(read, &line->options.entry_limit, &line->error);
        case LongOption::long_names:
        case LongOption::short_names:
            line->options.long_names = read.option == LongOption::long_names;
            return true;
    }
    return true;
}

// Reads one option letter into *line; false for '?', which ends the reading.
bool read_option_letter(char letter, CommandLine* line) {
    RunOptions& options = line->options;
    switch (upper_ascii(letter)) {
        case '1':
            options.columns = 1;
            break;
        case '2':
            options.columns = 2;
            break;
        case '4':
            options.columns = 4;
            break;
        case '6':
            options.columns = 6;
            break;
        case 'D':
            options.sort_key = 'D';
            break;
        case 'F':
            options.show_filter = 'F';
            break;
        case 'S':
            options.show_filter = 'S';
            break;
        case 'K':
            options.size_unit = 'K';
            break;
        case 'N':
            options.newest_only = 'N';
            break;
        case 'C':
            ++line->clears;
            break;
        case '?':
            line->action = CommandLine::Action::usage;
            return false;
        default:
            break;  // unknown letters, 3 and 5 are ignored
    }
    return true;
}

bool is_long_option(const std::string& arg) {
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
}

}  // namespace

namespace {

// Reads words into a command line: the arguments, and before them the
// words of QV_OPTIONS.
class Reader {
public:
    Reader(const Environment& env, CommandLine* line) : env_(env), line_(*line) {}

    // The arguments, in order: each letter acts in turn, and the first
    // action ends the reading of all but the colours and the page.
    // Filespecs are taken out of `words`: a shell may hand over a great many.
    void read_arguments(std::vector<std::string>& words) {
        bool options_ended = false;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& arg = words[i];
            if (!options_ended && arg == "--") {
                options_ended = true;
                continue;
            }
            if (!options_ended && is_long_option(arg)) {
                const LongArgument read = read_long_argument(words, &i);
                note_screen_choice(read);
                if (reading_ && !read_long_option(read, arg, &line_)) {
                    reading_ = false;
                    if (!line_.error.empty()) line_.action = CommandLine::Action::fail;
                }
                continue;
            }
            if (!reading_) continue;
            if (options_ended || is_filespec(arg)) {
                line_.filespecs.push_back(std::move(words[i]));
                continue;
            }
            for (std::size_t k = 1; k < arg.size() && reading_; ++k)
                reading_ = read_option_letter(arg[k], &line_);
        }
    }

    // The words of QV_OPTIONS: each that is an option the command line
    // could hold applies; a filespec, what prints and ends (/?, --help,
    // --version) and an option not known or with a wrong value are skipped,
    // each into *skipped.
    void read_variable(const std::vector<std::string>& words, std::vector<std::string>* skipped) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (is_long_option(word)) {
                const std::size_t first = i;
                const LongArgument read = read_long_argument(words, &i);
                CommandLine tried = line_;
                if (read_long_option(read, word, &tried) &&
                    tried.action == CommandLine::Action::list) {
                    note_screen_choice(read);
                    line_ = std::move(tried);
                } else {
                    for (std::size_t k = first; k <= i; ++k) skipped->push_back(words[k]);
                }
                continue;
            }
            if (word == "--" || is_filespec(word) || word.find('?') != std::string::npos) {
                skipped->push_back(word);
                continue;
            }
            for (std::size_t k = 1; k < word.size(); ++k) read_option_letter(word[k], &line_);
        }
    }

    // The page that the last --codepage asked for, or null.
    const char* page_asked() const { return page_asked_ ? page_value_.c_str() : nullptr; }

private:
    bool is_filespec(const std::string& arg) const {
        return (arg[0] != '/' && arg[0] != '-') ||
               (arg[0] == '/' && env_.slash_starts_paths && !only_option_letters(arg));
    }

    // The colours and the page choose the screen that option C clears:
    // taken wherever they stand before "--", also after the action.
    void note_screen_choice(const LongArgument& read) {
        if (read.match != Match::found) return;
        ColorWhen when;
        std::string ignored;
        if (read.option == LongOption::color && color_value(read, &when, &ignored))
            line_.colors = when;
        if (read.option == LongOption::codepage && read.has_value &&
            read_code_page(read.value, "--codepage").error.empty()) {
            page_asked_ = true;
            page_value_ = read.value;
        }
    }

    const Environment& env_;
    CommandLine& line_;
    bool reading_ = true;  // no action has ended the reading yet
    bool page_asked_ = false;
    std::string page_value_;
};

// The words of a variable: split at spaces and tabs, with no quoting.
std::vector<std::string> words_of(const char* value) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = value; *c; ++c) {
        if (*c == ' ' || *c == '\t') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// What QV_CODEPAGE takes, as one line says it.
std::string pages_taken() {
    std::string text;
    for (std::size_t i = 0; i < kCodePageCount; ++i)
        text += std::to_string(kCodePageNumbers[i]) + ", ";
    return text + "cpN, ibmN or auto";
}

}  // namespace

CommandLine read_command_line(std::vector<std::string> arguments, const Environment& env) {
    CommandLine line;
    Reader reader(env, &line);
    if (env.options) {
        line.options_variable = env.options;
        std::vector<std::string> skipped;
        reader.read_variable(words_of(env.options), &skipped);
        if (!skipped.empty()) {
            std::string said = "qv: QV_OPTIONS: skipped, no option there:";
            for (const std::string& word : skipped) said += " '" + value_in_message(word) + "'";
            line.warnings.push_back(said + "\n");
        }
    }
    line.filespecs.reserve(arguments.size());  // a shell may hand over a great many
    reader.read_arguments(arguments);
    // A value of the variable that names no page is as if it were not set:
    // one stale line in a shell's profile must not stop every run.
    // The option's value is one read as it came, so an error is the variable's,
    // read only where the option chose no page.
    line.code_page = choose_code_page(reader.page_asked(), env.codepage, env.native_page);
    if (!line.code_page.error.empty()) {
        line.warnings.push_back("qv: QV_CODEPAGE: ignoring the invalid value '" +
                                value_in_message(env.codepage) + "'; it takes " + pages_taken() +
                                "\n");
        line.code_page = choose_code_page(reader.page_asked(), nullptr, env.native_page);
    }
    if (line.action == CommandLine::Action::fail) line.error += kTryHelp;
    if (line.action != CommandLine::Action::list) line.filespecs.clear();
    return line;
}

void print_usage() {
    static const char* const kPieces[] = {
        "QV (Quervan) Utility - Version 1.4 - 1/18/91\n\n",
        "Command Syntax:\n\n",
        "  QV [options] [filespec]\n\n",
        "  options:\n",
        "    /D - Sort Directory by Date (Default by File Name/Type)\n",
        "    /N - Show Newest Files Only\n",
        "    /F - Show Files Only (No Directories)\n",
        "    /S - Show Subdirectories Only (No Files)\n",
        "    /K - Show Size in Kbytes\n",
        "    /1 - 1 Column Display (File Names, Sizes, Date/Time, Attr)\n",
        "    /2 - 2 Column Display (File Names, Sizes, Date/Time)\n",
        "    /4 - 4 Column Display (File Names, Sizes) DEFAULT!!\n",
        "    /6 - 6 Column Display (File Names)\n",
        "    /C - Clear Screen before Display\n",
        "    /? - Help\n\n",
        "  filespec:\n",
        "    Optional - if omitted, current directory is displayed\n",
        "    Drive, directory name and filename wildcards may be used\n",
    };
    for (const char* piece : kPieces) std::fputs(piece, message_stream);
}

void print_port_notes(const std::string& options_variable) {
    std::fputs(
        "\n"
        "This port also reads:\n"
        "  --              every later argument is a filespec\n"
        "  --help          this text\n"
        "  --version       the version\n"
        "  --color[=WHEN]  colours: always (in a file or pipe too), auto (on a\n"
        "                  terminal only) or never; --color alone is always\n"
        "  --codepage=N    names in DOS code page N (437, 850, 852, 866 ...); without\n"
        "                  it, or with auto: QV_CODEPAGE, else the locale's page (on\n"
        "                  Windows the console's), else 437\n"
        "  --limit=N       list up to N entries a directory (2000 unless told; 0: all)\n"
        "  --long-names    names whole, the cells as wide as they need within the\n"
        "                  screen (a file or pipe: COLUMNS, else 80)\n"
        "  --short-names   names in the 8.3 cells (the default)\n"
        "Several filespecs are all listed: the names of one directory in one\n"
        "listing, then each directory named. On Linux C: is the root directory /,\n"
        "and an argument such as /usr/lib is a path (only /1, /DN and the like are\n"
        "options); on Windows the drives are Windows' own and '/' starts options.\n"
        "QV_OPTIONS holds options read before the command line's (its words, split\n"
        "at blanks); the command line's win.",
        message_stream);
    if (!options_variable.empty())
        std::fprintf(message_stream, " It holds: %s", value_in_message(options_variable).c_str());
    std::fputs("\nThe manual: ", message_stream);
    std::fputs(manual_hint(), message_stream);
    std::fputs("\n", message_stream);
}

bool resolve_argument(FileSystem& files, const std::string& argument, RealText* resolved) {
    // Resolved over its real text: the filespec is its form in the code
    // page, as names and paths inside the program are, and the search
    // reaches what the real text names.
    return resolve_full_path(files, real_text_of(files.code_page(), argument, false),
                             FULL_PATH_CAPACITY, resolved);
}

namespace {

bool is_separator_byte(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool splits_at_last_segment(const std::string& argument, std::size_t* last_at) {
    // The rules of resolve_full_path that a last segment alone cannot change.
    std::size_t at = argument.size();
    while (at > 0 && !is_separator_byte(argument[at - 1])) --at;
    const std::string_view last = std::string_view(argument).substr(at);
    if (last.empty() || last == "." || last == "..") return false;
    // A separator doubled anywhere (a network name's root among them) makes
    // an empty segment, which ".." may leave last in the directory part,
    // where it would be dropped: "a//b/../x".
    for (std::size_t i = 1; i < at; ++i)
        if (is_separator_byte(argument[i]) && is_separator_byte(argument[i - 1])) return false;
    if (argument.size() >= 2 && is_ascii_letter(argument[0]) && argument[1] == ':' && at < 3)
        return false;  // "C:x": a drive's current directory
    *last_at = at;
    return true;
}

bool resolve_in_directory(FileSystem& files, const RealText& directory, const std::string& last,
                          RealText* resolved) {
    RealText result = real_text_of(files.code_page(), last, false);
    const bool separated = !directory.empty() && is_path_separator(directory, directory.size() - 1);
    if (directory.size() + (separated ? 0 : 1) + result.size() + 1 > FULL_PATH_CAPACITY)
        return false;
    resolved->clear();
    resolved->reserve(directory.size() + 1 + result.size(),
                      directory.real().size() + 1 + result.real().size());
    resolved->append(directory);
    if (!separated) resolved->push_back('\\', false, "\\");
    resolved->append(result);
    return true;
}

int start_run(const CommandLine& line, Console& console, FileSystem& files, Catalog* catalog) {
    for (unsigned i = 0; i < line.clears; ++i) {
        console.clear_screen();
        std::fputs("\n\n", message_stream);
        std::fflush(message_stream);
    }
    for (const std::string& warning : line.warnings) std::fputs(warning.c_str(), error_stream);
    switch (line.action) {
        case CommandLine::Action::usage:
            print_usage();
            return 0;
        case CommandLine::Action::help:
            print_usage();
            print_port_notes(line.options_variable);
            return 0;
        case CommandLine::Action::version:
            std::fputs("qv " QV_VERSION "\n", message_stream);
            return 0;
        case CommandLine::Action::fail:
            std::fputs(line.error.c_str(), error_stream);
            return 1;
        case CommandLine::Action::list:
            break;
    }
    if (line.filespecs.size() > 1) return -1;  // each resolved as its listing comes
    RealText resolved;
    if (!resolve_argument(files, line.filespecs.empty() ? "" : line.filespecs[0], &resolved)) {
        std::fputs("Invalid path\n", message_stream);
        return 1;
    }
    set_filespec(*catalog, shown_form(resolved), resolved);
    return -1;
}
