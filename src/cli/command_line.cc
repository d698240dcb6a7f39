// The command line and the usage text.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/version.h"
#include "core/records.h"
#include "display/display.h"
#include "platform/filesys.h"
#include "platform/native.h"
#include "platform/process.h"
#include "platform/video.h"
#include "text/code_page_choice.h"
#include "text/message_value.h"
#include "text/real_text.h"

std::FILE* error_stream = stderr;

namespace {

// Each option character acts at once, so /C? clears first and /?C does not.
void act_on_option(char letter, Console& console) {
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
            console.clear_screen();
            std::fputs("\n\n", message_stream);
            std::fflush(message_stream);
            break;
        case '?':
            print_usage();
            end_program(0);
        default:
            break;  // unknown letters, 3 and 5 are ignored
    }
}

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

// Where paths begin with '/', whether an argument beginning with '/' is
// one: every one but those made only of option letters ("/1", "/DN",
// "/?"), so that a mistyped path is said, not read as letters. Elsewhere
// '/' always starts options.
bool slash_argument_is_path(FileSystem& files, const std::string& arg) {
    return files.paths_begin_with_slash() && !only_option_letters(arg);
}

// The long options, as GNU programs read them: a name may be shortened to
// any prefix no other name shares, and so may the value of --color.
enum class LongOption { help, version, color, codepage, limit };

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

[[noreturn]] void end_with_usage_error() {
    std::fputs("Try 'qv --help' for more information.\n", error_stream);
    end_program(1);
}

// A long option read from "--name" or "--name=value".
struct LongArgument {
    Match match = Match::none;
    LongOption option = LongOption::help;
    bool has_value = false;
    std::string value;
};

LongArgument read_long_argument(const std::string& arg) {
    LongArgument read;
    const std::size_t equals = arg.find('=');
    read.has_value = equals != std::string::npos;
    if (read.has_value) read.value = arg.substr(equals + 1);
    int meaning = 0;
    read.match = match_word(arg.substr(2, equals - 2), kLongOptions, &meaning);
    read.option = static_cast<LongOption>(meaning);
    return read;
}

// The value of --color in `read`, or where it is wrong, with a message when
// `report` is set, nothing.
bool color_value(const LongArgument& read, bool report, ColorWhen* when) {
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
    if (report) {
        std::fprintf(error_stream, "qv: %s argument '%s' for '--color'\n",
                     match == Match::ambiguous ? "ambiguous" : "invalid",
                     value_in_message(read.value).c_str());
        std::fputs(
            "Valid arguments are:\n"
            "  - 'always', 'yes', 'force'\n"
            "  - 'never', 'no', 'none'\n"
            "  - 'auto', 'tty', 'if-tty'\n",
            error_stream);
    }
    return false;
}

// The value of --limit in `read`: a count of entries in decimal, 0 for
// none; where it is wrong, a message.
bool limit_value(const LongArgument& read, std::uint32_t* limit) {
    if (!read.has_value) {
        std::fputs("qv: option '--limit' requires an argument\n", error_stream);
        return false;
    }
    std::uint64_t value = 0;
    bool valid = !read.value.empty() && read.value.size() <= 10;
    for (const char c : read.value) {
        valid = valid && c >= '0' && c <= '9';
        if (valid) value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!valid || value > 0xFFFFFFFFu) {
        std::fprintf(error_stream, "qv: invalid argument '%s' for '--limit'\n",
                     value_in_message(read.value).c_str());
        std::fputs("Valid arguments are a count of entries, 0 for no limit.\n", error_stream);
        return false;
    }
    *limit = static_cast<std::uint32_t>(value);
    return true;
}

// Acts on one long option at once, as on '?': the help and the version end
// the program, and so does an option that is not known.
void act_on_long_option(const std::string& arg) {
    const LongArgument read = read_long_argument(arg);
    if (read.match != Match::found) {
        // Names of different first letters, --color and --codepage apart
        // from their third: never ambiguous.
        std::fprintf(error_stream, "qv: unrecognized option '%s'\n", value_in_message(arg).c_str());
        end_with_usage_error();
    }
    const char* name = kLongOptions[static_cast<int>(read.option)].text;
    const bool takes_value = read.option == LongOption::color ||
                             read.option == LongOption::codepage ||
                             read.option == LongOption::limit;
    if (!takes_value && read.has_value) {
        std::fprintf(error_stream, "qv: option '--%s' doesn't allow an argument\n", name);
        end_with_usage_error();
    }
    if (read.option == LongOption::codepage && !read.has_value) {
        std::fprintf(error_stream, "qv: option '--%s' requires an argument\n", name);
        end_with_usage_error();
    }
    ColorWhen when = ColorWhen::unasked;
    switch (read.option) {
        case LongOption::help:
            print_usage();
            print_port_notes();
            end_program(0);
        case LongOption::version:
            std::fputs("qv " QV_VERSION "\n", message_stream);
            end_program(0);
        case LongOption::color:
            // Taken before the console was used; only a wrong value is left.
            if (!color_value(read, true, &when)) end_with_usage_error();
            break;
        case LongOption::codepage: {
            // Taken before the console was used too; only a wrong value is left.
            const CodePageChoice chosen = read_code_page(read.value, "--codepage");
            if (!chosen.error.empty()) {
                std::fputs(chosen.error.c_str(), error_stream);
                end_with_usage_error();
            }
            break;
        }
        case LongOption::limit:
            if (!limit_value(read, &options.entry_limit)) end_with_usage_error();
            break;
    }
}

bool is_long_option(const std::string& arg) {
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
}

}  // namespace

ColorWhen ask_for_colors(int argc, char** argv) {
    ColorWhen asked = ColorWhen::unasked;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (!is_long_option(arg)) continue;
        const LongArgument read = read_long_argument(arg);
        ColorWhen when;
        if (read.match == Match::found && read.option == LongOption::color &&
            color_value(read, false, &when))
            asked = when;
    }
    return asked;
}

CodePageChoice ask_for_code_page(int argc, char** argv) {
    const char* asked = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") break;
        if (!is_long_option(arg)) continue;
        const LongArgument read = read_long_argument(arg);
        if (read.match == Match::found && read.option == LongOption::codepage && read.has_value &&
            read_code_page(read.value, "--codepage").error.empty())
            asked = std::strchr(argv[i], '=') + 1;
    }
    CodePageChoice chosen = choose_native_code_page(asked);
    if (!chosen.error.empty()) {
        // The variable's: it holds for every run, so nothing runs before it is mended.
        std::fputs(chosen.error.c_str(), error_stream);
        end_with_usage_error();
    }
    return chosen;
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

void print_port_notes() {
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
        "Several filespecs are all listed: the names of one directory in one\n"
        "listing, then each directory named. On Linux C: is the root directory /,\n"
        "and an argument such as /usr/lib is a path (only /1, /DN and the like are\n"
        "options); on Windows the drives are Windows' own and '/' starts options.\n"
        "The manual: ",
        message_stream);
    std::fputs(manual_hint(), message_stream);
    std::fputs("\n", message_stream);
}

std::uint16_t drive_number(const char* filespec) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(upper_ascii(filespec[0])) - 64);
}

std::vector<std::string> parse_command_line(int argc, char** argv, Console& console,
                                            FileSystem& files) {
    std::vector<std::string> filespecs;  // as given, UTF-8
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool is_filespec = options_ended || (arg[0] != '/' && arg[0] != '-');
        if (!options_ended) {
            if (arg == "--") {
                options_ended = true;
                continue;
            }
            if (is_long_option(arg)) {
                act_on_long_option(arg);
                continue;
            }
            if (arg[0] == '/') is_filespec = slash_argument_is_path(files, arg);
        }
        if (is_filespec) {
            filespecs.push_back(arg);
        } else {
            for (std::size_t k = 1; k < arg.size(); ++k) act_on_option(arg[k], console);
        }
    }
    if (filespecs.size() <= 1) resolve_filespec(files, filespecs.empty() ? "" : filespecs[0]);
    return filespecs;
}

bool resolve_argument(FileSystem& files, const std::string& argument, RealText* resolved) {
    // Resolved over its real text: the filespec is its form in the code
    // page, as names and paths inside the program are, and the search
    // reaches what the real text names.
    return resolve_full_path(files, real_text_of(files.code_page(), argument, false),
                             FULL_PATH_CAPACITY, resolved);
}

void set_filespec(const RealText& resolved) {
    const std::string shown = shown_form(resolved);
    std::memcpy(catalog.filespec, shown.c_str(), shown.size() + 1);
    catalog.real_filespec = resolved;
    catalog.drive_number = drive_number(catalog.filespec);
}

void resolve_filespec(FileSystem& files, const std::string& argument) {
    RealText resolved;
    if (!resolve_argument(files, argument, &resolved)) {
        std::fputs("Invalid path\n", message_stream);
        end_program(1);
    }
    set_filespec(resolved);
}
