// Which code page is in force: the values the user gives, the locale's, the console's.
#include "text/code_page_choice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tail expected after the first line of each '--codepage' error. The message for QV_CODEPAGE
// says "values" where this says "arguments", so its test spells the text out in full. A change to
// the pages offered has to be made in both places.
const char kValidArguments[] =
    "Valid arguments are:\n"
    "  - '437', '720', '737', '775', '850', '852', '855', '857', '858', '860',\n"
    "    '861', '862', '863', '865', '866', '869', '1125'\n"
    "  - 'cpN' or 'ibmN' for each N above ('cp866', 'IBM866')\n"
    "  - 'auto'\n";

// A page of 0 with an empty error means that the value is valid but makes no choice, as with
// "auto" and "". Refused values also give page 0, so the error has to be checked along with the
// page.
TEST(CodePageChoice, ReadsTheSpellingsOfAPage) {
    struct Case {
        const char* value;
        int page;
    } cases[] = {
        {"866", 866},    {"cp866", 866}, {"CP866", 866}, {"IBM866", 866}, {"ibm866", 866},
        {"Ibm852", 852}, {"437", 437},   {"1125", 1125}, {"cp720", 720},  {"CP1125", 1125},
        {"auto", 0},     {"AUTO", 0},    {"", 0},  // the next rule chooses
    };
    for (const Case& c : cases) {
        const CodePageChoice read = read_code_page(c.value, "--codepage");
        EXPECT_EQ(c.page, read.page) << c.value;
        EXPECT_EQ("", read.error) << c.value;
    }
}

TEST(CodePageChoice, RefusesWhatIsNoPageOffered) {
    // The values are near misses as well as real code pages that are not offered. A lenient number
    // parser would take "0866", " 866" and "866x" as 866, so the whole string has to match a known
    // spelling: no blanks, sign, leading zero, separator or doubled prefix. "automatic" shows that
    // "auto" is not matched as a prefix either.
    const char* const wrong[] = {"864",    "874",  "cp874",    "1252",      "65001", "abc",
                                 "cp",     "ibm",  "0866",     "866 ",      " 866",  "-866",
                                 "cp-866", "866x", "ibmcp866", "automatic", "8",     "cp 866"};
    for (const char* value : wrong) {
        const CodePageChoice read = read_code_page(value, "--codepage");
        EXPECT_EQ(0, read.page) << value;
        EXPECT_EQ(std::string("qv: invalid argument '") + value + "' for '--codepage'\n" +
                      kValidArguments,
                  read.error);
    }
}

// The name passed as second argument selects the wording as well as being quoted: "--codepage"
// gives "invalid argument", "QV_CODEPAGE" gives "invalid value".
TEST(CodePageChoice, MessageNamesTheVariableAndShowsTheValueSafely) {
    EXPECT_EQ(
        "qv: invalid value '874' for 'QV_CODEPAGE'\n"
        "Valid values are:\n"
        "  - '437', '720', '737', '775', '850', '852', '855', '857', '858', '860',\n"
        "    '861', '862', '863', '865', '866', '869', '1125'\n"
        "  - 'cpN' or 'ibmN' for each N above ('cp866', 'IBM866')\n"
        "  - 'auto'\n",
        read_code_page("874", "QV_CODEPAGE").error);
    // The echoed value is limited to 64 bytes, with "..." added only when something was cut: 64
    // x's are shown unchanged, 100 become 64 and the dots. In the third case the two-byte
    // character fills bytes 64 and 65, so the cut moves back to 63 rather than leave half of it.
    // Each control byte becomes one '?', while bytes of a UTF-8 character pass through.
    struct Case {
        std::string value;
        std::string shown;
    } cases[] = {
        {std::string(100, 'x'), std::string(64, 'x') + "..."},
        {std::string(64, 'x'), std::string(64, 'x')},
        // A character that the cut would split goes whole.
        {std::string(63, 'x') + "\xD0\x96"
                                "y",
         std::string(63, 'x') + "..."},
        {"\x1b[31mred", "?[31mred"},  // the terminal would act on a control byte
        {"a\nb\x7F", "a?b?"},
        {"\xD0\x96", "\xD0\x96"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ("qv: invalid argument '" + c.shown + "' for '--codepage'\n" + kValidArguments,
                  read_code_page(c.value, "--codepage").error);
    }
}

// The language alone is often enough, but the territory decides for English (en_US 437, en_GB 850)
// and the modifier for Serbian and Uzbek (sr_RS 855, sr_RS@latin 852). A missing codeset is
// treated like UTF-8. The language must match as a whole, so "russian" does not count as "ru", and
// whatever is not recognised gets 437 rather than an error.
TEST(CodePageChoice, LocaleGivesItsDosPage) {
    struct Case {
        const char* locale;
        int page;
    } cases[] = {
        {"ru_RU.UTF-8", 866},
        {"ru_RU.utf8", 866},
        {"ru_UA.UTF-8", 866},
        {"ru", 866},
        {"be_BY.UTF-8", 866},
        {"bg_BG.UTF-8", 866},
        {"uz_UZ.UTF-8", 857},
        {"uz_UZ.UTF-8@cyrillic", 866},
        {"uz_UZ@cyrillic", 866},
        {"sr_RS", 855},
        {"sr_RS.UTF-8", 855},
        {"sr_RS@latin", 852},
        {"sr_RS.UTF-8@latin", 852},
        {"sr_ME.UTF-8", 855},
        {"mk_MK.UTF-8", 855},
        {"uk_UA", 1125},
        {"uk_UA.UTF-8", 1125},
        {"en_US", 437},
        {"en_US.UTF-8", 437},
        {"en", 437},
        {"en_GB", 850},
        {"en_GB.UTF-8", 850},
        {"en_IE.UTF-8", 850},
        {"en_AU.UTF-8", 850},
        {"en_NZ.UTF-8", 850},
        {"en_CA.UTF-8", 850},
        {"en_IN.UTF-8", 437},
        {"de_DE.UTF-8", 850},
        {"de_AT", 850},
        {"fr_CA.UTF-8", 850},
        {"pt_BR.UTF-8", 850},
        {"ca_ES.UTF-8@valencia", 850},
        {"nb_NO.UTF-8", 850},
        {"el_GR", 737},
        {"el_GR.UTF-8", 737},
        {"tr_TR", 857},
        {"tr_TR.UTF-8", 857},
        {"az_AZ.UTF-8", 857},
        {"pl_PL", 852},
        {"cs_CZ.UTF-8", 852},
        {"hu_HU.UTF-8", 852},
        {"et_EE.UTF-8", 775},
        {"lt_LT.UTF-8", 775},
        {"lv_LV.UTF-8", 775},
        {"he_IL.UTF-8", 862},
        {"ar_EG.UTF-8", 720},
        {"fa_IR.UTF-8", 720},
        {"ckb_IQ.UTF-8", 720},
        {"ja_JP", 437},
        {"ja_JP.UTF-8", 437},
        {"zh_CN.UTF-8", 437},
        // A codeset other than UTF-8: names are not UTF-8, nor is the terminal.
        {"ru_RU.KOI8-R", 437},
        {"ru_RU.CP1251", 437},
        {"de_DE.ISO-8859-1", 437},
        {"de_DE.ISO-8859-15@euro", 437},
        {"uk_UA.KOI8-U", 437},
        {"el_GR.ISO-8859-7", 437},
        {"C", 437},
        {"POSIX", 437},
        {"C.UTF-8", 437},
        {"C.utf8", 437},
        {"", 437},
        {"_RU", 437},
        {"@latin", 437},
        {"russian", 437},
        {"RU_ru.UTF-8", 866},  // names are read case-blind
        {"/usr/lib/locale/ru_RU", 437},
    };
    for (const Case& c : cases) EXPECT_EQ(c.page, code_page_of_locale(c.locale)) << c.locale;
}

// The settings are passed in as arguments, so no case has to change the process environment. They
// are consulted in the order of the fields: option, variable, LC_ALL, LC_CTYPE, LANG. The first
// non-empty locale settles the matter even when it is "C": LC_ALL "C" with LANG "ru_RU.UTF-8"
// gives 437, not 866.
TEST(CodePageChoice, OnPosix) {
    // A null pointer stands for a setting that is not given. An empty string has the same effect,
    // so {"", "852"} moves on from the option and takes 852 from the variable.
    struct Case {
        const char* option;
        const char* variable;
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        int page;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, nullptr, 437},
        {nullptr, nullptr, nullptr, nullptr, "ru_RU.UTF-8", 866},
        {nullptr, nullptr, "C", nullptr, "ru_RU.UTF-8", 437},
        {nullptr, nullptr, "", nullptr, "ru_RU.UTF-8", 866},  // empty: the next variable
        {nullptr, nullptr, "", "", "", 437},
        {nullptr, nullptr, nullptr, "el_GR.UTF-8", "ru_RU.UTF-8", 737},
        {nullptr, nullptr, "pl_PL.UTF-8", "el_GR.UTF-8", "ru_RU.UTF-8", 852},
        {nullptr, nullptr, nullptr, "C.UTF-8", "ru_RU.UTF-8", 437},
        {nullptr, "852", nullptr, nullptr, "ru_RU.UTF-8", 852},
        {nullptr, "cp852", "ru_RU.UTF-8", nullptr, nullptr, 852},
        {nullptr, "auto", nullptr, nullptr, "ru_RU.UTF-8", 866},
        {nullptr, "", nullptr, nullptr, "ru_RU.UTF-8", 866},
        {"850", "852", nullptr, nullptr, "ru_RU.UTF-8", 850},
        {"IBM866", nullptr, nullptr, nullptr, "C", 866},
        {"auto", "852", nullptr, nullptr, "ru_RU.UTF-8", 852},
        {"", "852", nullptr, nullptr, "ru_RU.UTF-8", 852},
        {"auto", "auto", nullptr, nullptr, "ru_RU.UTF-8", 866},
        {"437", nullptr, nullptr, nullptr, "ru_RU.UTF-8", 437},
        // The variable is not read once the option has chosen.
        {"850", "874", nullptr, nullptr, nullptr, 850},
    };
    for (const Case& c : cases) {
        const CodePageChoice chosen =
            choose_code_page(c.option, c.variable, c.lc_all, c.lc_ctype, c.lang);
        // A dash in the failure message marks an unset value, to tell it from an empty one.
        EXPECT_EQ(c.page, chosen.page)
            << (c.option ? c.option : "-") << " " << (c.variable ? c.variable : "-");
        EXPECT_EQ("", chosen.error);
    }
}

// A refused value ends the search instead of falling through. Option "864" fails although the
// variable holds a valid "852"; "auto" does pass on, so the error then names the variable.
TEST(CodePageChoice, WrongValueIsAnError) {
    struct Case {
        const char* option;
        const char* variable;
        const char* first_line;
    } cases[] = {
        {"874", nullptr, "qv: invalid argument '874' for '--codepage'\n"},
        {"864", "852", "qv: invalid argument '864' for '--codepage'\n"},
        {nullptr, "abc", "qv: invalid value 'abc' for 'QV_CODEPAGE'\n"},
        {"auto", "1252", "qv: invalid value '1252' for 'QV_CODEPAGE'\n"},
    };
    for (const Case& c : cases) {
        // The option and the variable obey the same rules on both platforms. The locale and the
        // console page given here would each yield a page, so a result of 0 shows that neither was
        // used as a fallback.
        for (bool windows : {false, true}) {
            const CodePageChoice chosen =
                windows ? choose_code_page_windows(c.option, c.variable, 866, 850)
                        : choose_code_page(c.option, c.variable, nullptr, nullptr, "ru_RU.UTF-8");
            EXPECT_EQ(0, chosen.page);
            // Keeps the first line with its line end. If the error were empty, find would return
            // npos, adding 1 would wrap to 0, and the comparison would fail against an empty
            // string.
            EXPECT_EQ(c.first_line, chosen.error.substr(0, chosen.error.find('\n') + 1));
        }
    }
}

// Asked: chosen by the option or the variable, not by the locale or the console.
TEST(CodePageChoice, SaysWhetherTheUserAskedForThePage) {
    struct Case {
        const char* option;
        const char* variable;
        bool asked;
    } cases[] = {
        {"866", nullptr, true},   {nullptr, "cp850", true}, {"auto", "852", true},
        {"auto", nullptr, false}, {nullptr, "", false},     {nullptr, nullptr, false},
        {"", "auto", false},
    };
    // Both choosers have a usable fallback here, 866 from the locale or from the console, so asked
    // must reflect where the page came from and not merely that one was found.
    for (const Case& c : cases) {
        EXPECT_EQ(c.asked,
                  choose_code_page(c.option, c.variable, nullptr, nullptr, "ru_RU.UTF-8").asked)
            << (c.option ? c.option : "-") << " " << (c.variable ? c.variable : "-");
        EXPECT_EQ(c.asked, choose_code_page_windows(c.option, c.variable, 866, 850).asked)
            << (c.option ? c.option : "-") << " " << (c.variable ? c.variable : "-");
    }
    // Since asked is false here too, it cannot tell a refused value from one that was not given;
    // the error does that.
    EXPECT_FALSE(choose_code_page(nullptr, "874", nullptr, nullptr, nullptr).asked);  // refused
}

// The console and OEM pages are plain numbers, so these cases run on any platform. After the
// option and the variable, the console page is tried, then the OEM page, then 437. A page that is
// not offered is passed over: console 864 with OEM 720 gives 720, and 932 for both gives 437. The
// largest unsigned value checks that an out-of-range number is passed over as well.
TEST(CodePageChoice, OnWindows) {
    struct Case {
        const char* option;
        const char* variable;
        unsigned console_page;
        unsigned oem_page;
        int page;
    } cases[] = {
        {nullptr, nullptr, 866, 437, 866},    // the console's
        {nullptr, nullptr, 0, 852, 852},      // no console: the OEM page
        {nullptr, nullptr, 65001, 850, 850},  // UTF-8 is no DOS page
        {nullptr, nullptr, 1252, 737, 737},   // nor a Windows page
        {nullptr, nullptr, 864, 720, 720},    // nor one without the frame
        {nullptr, nullptr, 874, 874, 437},   {nullptr, nullptr, 0, 0, 437},
        {nullptr, nullptr, 932, 932, 437},   {nullptr, nullptr, 4294967295u, 866, 866},
        {"850", nullptr, 866, 866, 850},      // the option
        {nullptr, "cp1125", 866, 866, 1125},  // the variable
        {"852", "1125", 866, 866, 852},       // the option over the variable
        {"auto", nullptr, 866, 437, 866},    {nullptr, "", 0, 862, 862},
    };
    for (const Case& c : cases) {
        const CodePageChoice chosen =
            choose_code_page_windows(c.option, c.variable, c.console_page, c.oem_page);
        EXPECT_EQ(c.page, chosen.page) << c.console_page << " " << c.oem_page;
        // An unsuitable system page is not an error, unlike the same number given by the user: 874
        // from the console ends in 437, while "874" as the option is refused.
        EXPECT_EQ("", chosen.error);
    }
}

}  // namespace
