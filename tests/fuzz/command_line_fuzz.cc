// read_command_line on argument vectors made from the input: its value is
// what a plain reading of the options gives (the action, the options, the
// clears, the filespecs, the error), and it holds the command line's
// properties: the last --color before "--" wins, "--" makes every later
// argument a filespec, and options other than /C and /? give the same
// options wherever they stand among the filespecs. The run's start on that
// value writes the line ends of each option C, then the usage text or the
// version (status 0), the error (status 1), or "Invalid path\n" (status 1),
// or resolves the one filespec.
// The filespec it should resolve comes from a model of the rules for paths
// and for code page 437 of its own, not from the code under test.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/version.h"
#include "core/records.h"
#include "display/display.h"
#include "doubles/memory_disk.h"
#include "fuzz_support.h"
#include "platform/memory_screen.h"
#include "text/cp437.h"

namespace {

constexpr std::size_t kPathCapacity = FULL_PATH_CAPACITY;
constexpr std::size_t kMostArguments = 64;

// What message_stream received, through a stream in memory.
class Capture {
public:
    Capture() : stream_(open_memstream(&buffer_, &size_)) {}
    ~Capture() {
        if (stream_) std::fclose(stream_);
        std::free(buffer_);
    }
    std::FILE* stream() const { return stream_; }
    std::string text() {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

const std::string& usage_text() {
    static const std::string text = [] {
        Capture capture;
        std::FILE* saved = message_stream;
        message_stream = capture.stream();
        print_usage();
        message_stream = saved;
        return capture.text();
    }();
    return text;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The length of the valid UTF-8 sequence at `at`, or 0 (the well-formed
// byte sequences of the Unicode standard: no overlong form, no half of a
// UTF-16 pair, nothing past U+10FFFF).
std::size_t utf8_length(const std::string& text, std::size_t at, char32_t* cp) {
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    *cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) *cp = *cp << 6 | (byte(i) & 0x3F);
    return length;
}

// An argument in code page 437 as the rules for names have it: ASCII stays,
// a character that is the screen glyph of a byte becomes that byte, and
// line feed, carriage return and their glyphs, any other character and
// each byte that is not valid UTF-8 become '?'. Only the glyph table is the
// code's (the text tests hold it to the published one).
std::string model_cp437(const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        char byte = '?';
        std::size_t length = 1;
        char32_t cp = 0;
        if (c < 0x80) {
            if (c != '\n' && c != '\r') byte = static_cast<char>(c);
        } else if ((length = utf8_length(text, at, &cp)) == 0) {
            length = 1;
        } else {
            for (int b = 1; b < 256; ++b)
                if (b != '\n' && b != '\r' && cp437_glyph(static_cast<unsigned char>(b)) == cp) {
                    byte = static_cast<char>(b);
                    break;
                }
        }
        out += byte;
        at += length;
    }
    return out;
}

// The full path of `source` by the rules of the command line's tests, on a
// disk whose current drive is C: with the current directory `current_dir`
// and where no other drive has one; false where it must fail.
bool model_full_path(const std::string& source, const std::string& current_dir,
                     std::string* result) {
    std::string root;
    std::vector<std::string> segments;
    std::size_t rest = 0;
    const auto split = [](const std::string& text, char separator_a, char separator_b) {
        std::vector<std::string> pieces(1);
        for (char c : text) {
            if (c == separator_a || c == separator_b)
                pieces.emplace_back();
            else
                pieces.back() += c;
        }
        return pieces;
    };
    const bool drive_letter = source.size() >= 2 && is_ascii_letter(source[0]) && source[1] == ':';
    if (source.size() >= 2 && is_separator(source[0]) && is_separator(source[1])) {
        // A network name: its root is the fourth separator, or one put at
        // the end of a shorter one that does not end in its third.
        int separators = 0;
        for (; rest < source.size() && separators < 4; ++rest) {
            const bool separator = is_separator(source[rest]);
            separators += separator;
            root += separator ? '\\' : source[rest];
        }
        if (separators < 4 && !(separators == 3 && root.back() == '\\')) root += '\\';
    } else if (drive_letter && source.size() >= 3 && is_separator(source[2])) {
        root = source.substr(0, 2) + "\\";  // the letter as written
        rest = 3;
    } else if (!source.empty() && is_separator(source[0])) {
        root = "C:\\";
        rest = 1;
    } else {
        // Relative: to the current directory of C: (however written), the
        // only drive that has one.
        if (drive_letter && upper_ascii(source[0]) != 'C') return false;
        rest = drive_letter ? 2 : 0;
        root = "C:\\";
        if (!current_dir.empty()) segments = split(current_dir, '\\', '\\');
    }
    if (rest < source.size()) {
        for (const std::string& segment : split(source.substr(rest), '\\', '/')) {
            if (segment == "..") {
                if (segments.empty()) return false;
                segments.pop_back();
            } else if (segment != ".") {
                segments.push_back(segment);  // an empty one too: repeats are kept
            }
        }
    }
    std::string path = root;
    for (std::size_t i = 0; i < segments.size(); ++i) path += (i ? "\\" : "") + segments[i];
    // Every separator at the end goes, down to the root.
    while (path.size() > root.size() && path.back() == '\\') path.pop_back();
    if (path.size() > kPathCapacity - 1) return false;
    *result = path;
    return true;
}

// What --help adds: the port's notes, as written.
const std::string& help_notes() {
    static const std::string text = [] {
        Capture capture;
        std::FILE* saved = message_stream;
        message_stream = capture.stream();
        print_port_notes();
        message_stream = saved;
        return capture.text();
    }();
    return text;
}

// Whether `arg` is option letters only, each run of them after a '/' or '-'.
bool only_option_letters(const std::string& arg) {
    const std::string letters = "1246cdfknsCDFKNS?";
    if (arg.size() < 2) return false;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        const bool introducer = arg[i] == '/' || arg[i] == '-';
        const bool after_introducer = i > 0 && (arg[i - 1] == '/' || arg[i - 1] == '-');
        if (introducer ? after_introducer : letters.find(arg[i]) == std::string::npos) return false;
        if (i == 0 && !introducer) return false;
    }
    return arg.back() != '/' && arg.back() != '-';
}

// Whether an argument that begins with '/' is a path: every one that is not
// option letters only, where paths begin with '/' at all.
bool names_path(const MemoryDisk& disk, const std::string& arg) {
    return disk.slash_paths && !arg.empty() && arg[0] == '/' && !only_option_letters(arg);
}

// A value as a message quotes it: past 64 bytes cut before the byte that
// would split a character, then "..."; control bytes as '?', and each C1
// control (C2 80 to C2 9F) as one '?'.
std::string quoted(const std::string& value) {
    std::string shown = value;
    if (shown.size() > 64) {
        std::size_t end = 64;
        while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) --end;
        shown = shown.substr(0, end) + "...";
    }
    std::string out;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        const auto next = i + 1 < shown.size() ? static_cast<unsigned char>(shown[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += '?';
            ++i;
        } else {
            out += c < 0x20 || c == 0x7F ? '?' : shown[i];
        }
    }
    return out;
}

// Whether `value` names a page offered, in any case, as N, cpN or ibmN, or is "auto" or empty.
bool page_value_known(const std::string& value) {
    std::string v;
    for (char c : value) v += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (v.empty() || v == "auto") return true;
    for (const char* prefix : {"", "cp", "ibm"}) {
        for (const char* page : {"437", "720", "737", "775", "850", "852", "855", "857", "858",
                                 "860", "861", "862", "863", "865", "866", "869", "1125"})
            if (v == std::string(prefix) + page) return true;
    }
    return false;
}

// What a long option "--name[=value]" does: the names cut to any prefix,
// but --codepage from "--cod" on.
enum class Long { help, version, color, codepage, limit, long_names, short_names, bad };

Long long_option(const std::string& arg, std::string* error, std::uint32_t* limit,
                 ColorWhen* color) {
    const std::size_t equals = arg.find('=');
    const std::string name =
        arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const bool has_value = equals != std::string::npos;
    const std::string try_help = "Try 'qv --help' for more information.\n";
    for (const char* full :
         {"help", "version", "color", "codepage", "limit", "long-names", "short-names"}) {
        if (name.empty() || std::string(full).compare(0, name.size(), name) != 0) continue;
        // --long-names from "--lo" on: "--l" is --limit.
        if (full[1] == 'o' && full[0] == 'l' && name.size() < 2) continue;
        if (full[0] == 'l' && full[1] == 'o') {
            if (!has_value) return Long::long_names;
            *error = "qv: option '--long-names' doesn't allow an argument\n" + try_help;
            return Long::bad;
        }
        if (full[0] == 's') {
            if (!has_value) return Long::short_names;
            *error = "qv: option '--short-names' doesn't allow an argument\n" + try_help;
            return Long::bad;
        }
        if (full[0] == 'l') {
            const std::string value =
                arg.substr(equals == std::string::npos ? arg.size() : equals + 1);
            if (!has_value) {
                *error = "qv: option '--limit' requires an argument\n" + try_help;
                return Long::bad;
            }
            unsigned long long n = 0;
            bool digits = !value.empty() && value.size() <= 10;
            for (char c : value) {
                digits = digits && c >= '0' && c <= '9';
                if (digits) n = n * 10 + static_cast<unsigned>(c - '0');
            }
            if (digits && n <= 0xFFFFFFFFull) {
                *limit = static_cast<std::uint32_t>(n);
                return Long::limit;
            }
            *error = "qv: invalid argument '" + quoted(value) +
                     "' for '--limit'\nValid arguments are a count of entries, 0 for no limit.\n" +
                     try_help;
            return Long::bad;
        }
        if (full[2] == 'd') {
            if (name.size() < 3) continue;
            if (!has_value) {
                *error = "qv: option '--codepage' requires an argument\n" + try_help;
                return Long::bad;
            }
            const std::string value = arg.substr(equals + 1);
            if (page_value_known(value)) return Long::codepage;
            *error = "qv: invalid argument '" + quoted(value) +
                     "' for '--codepage'\nValid arguments are:\n"
                     "  - '437', '720', '737', '775', '850', '852', '855', '857', '858', '860',\n"
                     "    '861', '862', '863', '865', '866', '869', '1125'\n"
                     "  - 'cpN' or 'ibmN' for each N above ('cp866', 'IBM866')\n"
                     "  - 'auto'\n" +
                     try_help;
            return Long::bad;
        }
        if (full[0] != 'c') {
            if (!has_value) return full[0] == 'h' ? Long::help : Long::version;
            *error =
                "qv: option '--" + std::string(full) + "' doesn't allow an argument\n" + try_help;
            return Long::bad;
        }
        const std::string value = has_value ? arg.substr(equals + 1) : "always";
        int meanings = 0;  // a bit for each meaning that a word `value` begins has
        int exact = -1;
        const char* const kWords[] = {"always", "yes",  "force", "never", "no",
                                      "none",   "auto", "tty",   "if-tty"};
        for (int i = 0; i < 9; ++i) {
            if (value == kWords[i]) exact = i / 3;
            if (!value.empty() && std::string(kWords[i]).compare(0, value.size(), value) == 0)
                meanings |= 1 << (i / 3);
        }
        const ColorWhen kMeanings[] = {ColorWhen::always, ColorWhen::never, ColorWhen::automatic};
        if (exact >= 0 || meanings == 1 || meanings == 2 || meanings == 4) {
            *color = kMeanings[exact >= 0 ? exact : meanings == 1 ? 0 : meanings == 2 ? 1 : 2];
            return Long::color;
        }
        *error = "qv: " + std::string(meanings ? "ambiguous" : "invalid") + " argument '" +
                 quoted(value) +
                 "' for '--color'\nValid arguments are:\n  - 'always', 'yes', 'force'\n"
                 "  - 'never', 'no', 'none'\n  - 'auto', 'tty', 'if-tty'\n" +
                 try_help;
        return Long::bad;
    }
    *error = "qv: unrecognized option '" + quoted(arg) + "'\n" + try_help;
    return Long::bad;
}

// The options read plainly: each letter after the '/' or '-' acts in turn;
// '?', "--help", "--version" or a long option not known stops everything;
// after "--", and where it is a path, an argument is a filespec; all are kept.
struct Expected {
    RunOptions options;
    int clears = 0;
    bool usage = false;
    bool help = false;
    bool version = false;
    std::string error;  // on standard error, status 1
    std::vector<std::string> filespecs;
};

// Whether `arg` is --limit or --codepage (as their names may be cut) with
// no "=": its value is the next argument.
bool takes_next_argument(const std::string& arg) {
    if (arg.size() <= 2 || arg[0] != '-' || arg[1] != '-' || arg.find('=') != std::string::npos)
        return false;
    const std::string name = arg.substr(2);
    return std::string("limit").compare(0, name.size(), name) == 0 ||
           (name.size() >= 3 && std::string("codepage").compare(0, name.size(), name) == 0);
}

// The arguments with each value that follows its option joined to it by
// "=", as getopt_long reads a required value, up to "--".
std::vector<std::string> values_joined(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--") options_ended = true;
        if (!options_ended && takes_next_argument(arguments[i]) && i + 1 < arguments.size()) {
            words.push_back(arguments[i] + "=" + arguments[i + 1]);
            ++i;
        } else {
            words.push_back(arguments[i]);
        }
    }
    return words;
}

Expected read_plainly(MemoryDisk& disk, const std::vector<std::string>& given) {
    Expected e;
    bool options_ended = false;
    for (const std::string& arg : values_joined(given)) {
        if (!options_ended && arg == "--") {
            options_ended = true;
            continue;
        }
        if (!options_ended && arg.size() > 2 && arg[0] == '-' && arg[1] == '-') {
            ColorWhen color;
            switch (long_option(arg, &e.error, &e.options.entry_limit, &color)) {
                case Long::help:
                    e.help = true;
                    return e;
                case Long::version:
                    e.version = true;
                    return e;
                case Long::bad:
                    return e;
                case Long::long_names:
                    e.options.long_names = true;
                    continue;
                case Long::short_names:
                    e.options.long_names = false;
                    continue;
                case Long::color:
                case Long::codepage:
                case Long::limit:
                    continue;
            }
        }
        if (options_ended || arg.empty() || (arg[0] != '/' && arg[0] != '-') ||
            names_path(disk, arg)) {
            e.filespecs.push_back(arg);
            continue;
        }
        for (std::size_t i = 1; i < arg.size(); ++i) {
            switch (upper_ascii(arg[i])) {
                case '1':
                    e.options.columns = 1;
                    break;
                case '2':
                    e.options.columns = 2;
                    break;
                case '4':
                    e.options.columns = 4;
                    break;
                case '6':
                    e.options.columns = 6;
                    break;
                case 'D':
                    e.options.sort_key = 'D';
                    break;
                case 'F':
                    e.options.show_filter = 'F';
                    break;
                case 'S':
                    e.options.show_filter = 'S';
                    break;
                case 'K':
                    e.options.size_unit = 'K';
                    break;
                case 'N':
                    e.options.newest_only = 'N';
                    break;
                case 'C':
                    ++e.clears;
                    break;
                case '?':
                    e.usage = true;
                    return e;
                default:
                    break;
            }
        }
    }
    return e;
}

bool same_options(const RunOptions& a, const RunOptions& b) {
    return a.size_unit == b.size_unit && a.show_filter == b.show_filter && a.columns == b.columns &&
           a.newest_only == b.newest_only && a.sort_key == b.sort_key &&
           a.entry_limit == b.entry_limit && a.long_names == b.long_names;
}

// The colours the arguments ask for: the last --color before "--" with a
// value the model knows.
ColorWhen colors_asked(const std::vector<std::string>& arguments) {
    ColorWhen asked = ColorWhen::unasked;
    for (const std::string& arg : values_joined(arguments)) {
        if (arg == "--") break;
        if (arg.size() <= 2 || arg[0] != '-' || arg[1] != '-') continue;
        std::string error;
        std::uint32_t limit = 0;
        ColorWhen color;
        if (long_option(arg, &error, &limit, &color) == Long::color) asked = color;
    }
    return asked;
}

// Whether `arg`, read as options, holds a letter that acts (C or ?).
bool acts(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i)
        if (upper_ascii(arg[i]) == 'C' || arg[i] == '?') return true;
    return false;
}

}  // namespace

// Input: a byte choosing the current directory (and, by its high bit, that
// '/' only starts options), then the arguments after
// the program name, separated by NULs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto& dirs = current_dir_choices();
    std::vector<std::string> arguments = split_at_nul(data + 1, size - 1);
    if (arguments.size() > kMostArguments) arguments.resize(kMostArguments);
    if (size == 1) arguments.clear();  // no arguments at all
    const std::string& usage = usage_text();

    MemoryDisk disk;
    disk.current_dir = dirs[(data[0] & 0x7F) % dirs.size()];
    // Entries named like options: what exists decides nothing.
    disk.add_directory("C:\\", "D");
    disk.add("C:\\", MemoryDisk::Entry{"K"});
    disk.add_directory("C:\\", "1");
    // The high bit of the first byte: '/' only starts options, as on Windows.
    disk.slash_paths = (data[0] & 0x80) == 0;
    FileSystem files(disk, code_page_437());
    MemoryScreen screen(80, 25);
    const BYTE mark_attr = 0x0E;
    screen.write_cells(5, 5, "X", 1, mark_attr);  // option C must wipe it
    Console console(screen);
    Environment env;
    env.slash_starts_paths = disk.slash_paths;

    const CommandLine line = read_command_line(arguments, env);

    Capture capture;
    Capture errors;
    std::FILE* saved_stream = message_stream;
    std::FILE* saved_errors = error_stream;
    message_stream = capture.stream();
    error_stream = errors.stream();
    Catalog catalog;
    const int status = start_run(line, console, files, &catalog);
    const std::string messages = capture.text();
    const std::string error_text = errors.text();
    message_stream = saved_stream;
    error_stream = saved_errors;

    const Expected e = read_plainly(disk, arguments);
    // One filespec (or none) is resolved at once; several are the run's to resolve.
    const bool several = e.filespecs.size() > 1;
    std::string resolved;
    const bool resolves =
        several || model_full_path(model_cp437(e.filespecs.empty() ? "" : e.filespecs[0]),
                                   disk.current_dir, &resolved);

    using Action = CommandLine::Action;
    FUZZ_CHECK(line.clears == static_cast<unsigned>(e.clears));
    FUZZ_CHECK(line.colors == colors_asked(arguments));
    std::string expected_messages;
    for (int i = 0; i < e.clears; ++i) expected_messages += "\n\n";
    if (e.usage || e.help) {
        FUZZ_CHECK(line.action == (e.help ? Action::help : Action::usage));
        expected_messages += usage;
        if (e.help) expected_messages += help_notes();
        FUZZ_CHECK(status == 0);
    } else if (!e.error.empty()) {
        FUZZ_CHECK(line.action == Action::fail);
        FUZZ_CHECK(status == 1);
    } else if (e.version) {
        FUZZ_CHECK(line.action == Action::version);
        expected_messages += "qv " QV_VERSION "\n";
        FUZZ_CHECK(status == 0);
    } else {
        FUZZ_CHECK(line.action == Action::list);
        FUZZ_CHECK(line.filespecs == e.filespecs);
        FUZZ_CHECK(same_options(line.options, e.options));
        if (!resolves) {
            expected_messages += "Invalid path\n";
            FUZZ_CHECK(status == 1);
        } else if (several) {
            FUZZ_CHECK(status == -1);
            FUZZ_CHECK(catalog.filespec[0] == '\0');
        } else {
            FUZZ_CHECK(status == -1);
            const std::string filespec = catalog.filespec;
            FUZZ_CHECK(filespec == resolved);
            FUZZ_CHECK(filespec.size() + 1 <= kPathCapacity);
            FUZZ_CHECK(well_formed_full_path(filespec));
            FUZZ_CHECK(catalog.drive_number == upper_ascii(filespec[0]) - 64);
        }
    }
    FUZZ_CHECK(messages == expected_messages);
    FUZZ_CHECK(error_text == e.error);
    FUZZ_CHECK((screen.char_at(5, 5) == 'X') == (e.clears == 0));

    if (line.action == Action::list) {
        // "--" makes every later argument a filespec: they end the list, in order.
        const auto dashes = std::find(arguments.begin(), arguments.end(), "--");
        if (dashes != arguments.end()) {
            const std::vector<std::string> after(dashes + 1, arguments.end());
            FUZZ_CHECK(line.filespecs.size() >= after.size());
            FUZZ_CHECK(
                std::equal(after.begin(), after.end(),
                           line.filespecs.end() - static_cast<std::ptrdiff_t>(after.size())));
        } else {
            // The options first and the filespecs after them, in their
            // order: the same options and filespecs, where no letter acts.
            std::vector<std::string> options_first, filespecs;
            bool any_acts = false;  // or a value in the next argument, which must stay there
            for (const std::string& arg : arguments) {
                any_acts = any_acts || takes_next_argument(arg);
                const bool filespec = std::find(line.filespecs.begin(), line.filespecs.end(),
                                                arg) != line.filespecs.end();
                (filespec ? filespecs : options_first).push_back(arg);
                any_acts = any_acts || (!filespec && acts(arg));
            }
            if (!any_acts) {
                options_first.insert(options_first.end(), filespecs.begin(), filespecs.end());
                const CommandLine moved = read_command_line(options_first, env);
                FUZZ_CHECK(moved.action == Action::list);
                FUZZ_CHECK(same_options(moved.options, line.options));
                FUZZ_CHECK(moved.filespecs == line.filespecs);
            }
        }
    }
    return 0;
}
