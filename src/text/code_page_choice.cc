// Which code page is in force, from values the caller has read.
#include "text/code_page_choice.h"

#include <cstddef>
#include <cstring>

#include "text/code_pages.h"
#include "text/message_value.h"

namespace {

// Windows' OEM page of each language (but mk and uk: 866 lacks their
// letters); 437 for a name not here. Each name ends with a space.
struct LocalePages {
    int page;
    const char* names;
};

constexpr LocalePages kLocalePages[] = {
    {850,
     "de fr it es pt nl da nb nn sv fi is ca eu gl ga cy br lb rm af id ms "
     "en_GB en_IE en_AU en_NZ en_CA "},
    {852, "pl cs sk hu ro hr sl sq bs tk sr@latin "},
    {855, "sr mk "},  // sr: Serbian in the Cyrillic script
    {857, "tr az uz "},
    {866, "ru be bg ky tg tt ba mn uz@cyrillic "},
    {1125, "uk "},
    {737, "el "},
    {775, "et lt lv "},
    {862, "he "},
    {720, "ar fa ur ckb ug sd "},
};

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string text) {
    for (char& c : text) c = lower_ascii(c);
    return text;
}

// True when `names` holds `name`, case aside, as one of its words.
bool names_hold(const char* names, const std::string& name) {
    for (const char* word = names; *word != '\0'; word = std::strchr(word, ' ') + 1) {
        std::size_t i = 0;
        while (i < name.size() && word[i] != ' ' && lower_ascii(word[i]) == lower_ascii(name[i]))
            ++i;
        if (i == name.size() && word[i] == ' ') return true;
    }
    return false;
}

int page_named(const std::string& name) {
    for (const LocalePages& entry : kLocalePages)
        if (names_hold(entry.names, name)) return entry.page;
    return 0;
}

// The valid values, in the style of the --color message.
std::string valid_values(const char* noun) {
    std::string text = std::string("Valid ") + noun + "s are:\n  - ";
    std::size_t column = 4;
    for (std::size_t i = 0; i < kCodePageCount; ++i) {
        std::string item = "'" + std::to_string(kCodePageNumbers[i]) + "'";
        if (i + 1 < kCodePageCount) item += ",";
        if (column + 1 + item.size() > 79) {  // within 80 columns
            text += "\n    ";
            column = 4;
        } else if (i > 0) {
            text += " ";
            ++column;
        }
        text += item;
        column += item.size();
    }
    text +=
        "\n"
        "  - 'cpN' or 'ibmN' for each N above ('cp866', 'IBM866')\n"
        "  - 'auto'\n";
    return text;
}

// The option's page, else the variable's; page 0 and no error where neither chooses.
CodePageChoice asked_page(const char* option, const char* variable) {
    CodePageChoice chosen;
    if (option) chosen = read_code_page(option, "--codepage");
    if (chosen.page == 0 && chosen.error.empty() && variable)
        chosen = read_code_page(variable, "QV_CODEPAGE");
    chosen.asked = chosen.page != 0;
    return chosen;
}

bool offered(unsigned page) { return page <= 0xFFFF && find_code_page(static_cast<int>(page)); }

}  // namespace

CodePageChoice read_code_page(const std::string& value, const char* name) {
    const std::string text = lower(value);
    if (text.empty() || text == "auto") return {};
    std::string number = text;
    if (text.compare(0, 2, "cp") == 0)
        number = text.substr(2);
    else if (text.compare(0, 3, "ibm") == 0)
        number = text.substr(3);
    for (int page : kCodePageNumbers)
        if (number == std::to_string(page)) return {page, ""};
    // An option has arguments, a variable a value.
    const char* noun = name[0] == '-' ? "argument" : "value";
    CodePageChoice wrong;
    wrong.error = std::string("qv: invalid ") + noun + " '" + value_in_message(value) + "' for '" +
                  name + "'\n" + valid_values(noun);
    return wrong;
}

int code_page_of_locale(const std::string& locale) {
    std::string language = locale;
    std::string modifier;
    const std::size_t at = language.find('@');
    if (at != std::string::npos) {
        modifier = language.substr(at);  // with its '@'
        language.resize(at);
    }
    const std::size_t dot = language.find('.');
    if (dot != std::string::npos) {
        // Names in another codeset are not UTF-8, nor can its terminal show the page's.
        const std::string codeset = lower(language.substr(dot + 1));
        if (codeset != "utf-8" && codeset != "utf8") return 437;
        language.resize(dot);
    }
    std::string territory;
    const std::size_t underscore = language.find('_');
    if (underscore != std::string::npos) {
        territory = language.substr(underscore);  // with its '_'
        language.resize(underscore);
    }
    const std::string names[] = {language + territory + modifier, language + modifier,
                                 language + territory, language};
    for (const std::string& name : names) {
        const int page = page_named(name);
        if (page != 0) return page;
    }
    return 437;
}

CodePageChoice choose_code_page(const char* option, const char* variable, const char* lc_all,
                                const char* lc_ctype, const char* lang) {
    CodePageChoice chosen = asked_page(option, variable);
    if (chosen.page != 0 || !chosen.error.empty()) return chosen;
    // The first that is set and not empty rules, as in setlocale.
    for (const char* locale : {lc_all, lc_ctype, lang}) {
        if (locale && *locale) {
            chosen.page = code_page_of_locale(locale);
            return chosen;
        }
    }
    chosen.page = 437;
    return chosen;
}

CodePageChoice choose_code_page(const char* option, const char* variable, int native_page) {
    CodePageChoice chosen = asked_page(option, variable);
    if (chosen.page == 0 && chosen.error.empty()) chosen.page = native_page;
    return chosen;
}

CodePageChoice choose_code_page_windows(const char* option, const char* variable,
                                        unsigned console_page, unsigned oem_page) {
    CodePageChoice chosen = asked_page(option, variable);
    if (chosen.page != 0 || !chosen.error.empty()) return chosen;
    chosen.page = offered(console_page) ? static_cast<int>(console_page)
                  : offered(oem_page)   ? static_cast<int>(oem_page)
                                        : 437;
    return chosen;
}
