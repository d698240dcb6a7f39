#pragma once
// Which code page is in force: the one the user asked for, else the locale's
// or the console's, else 437. The callers read the environment and the
// console; these functions only decide.

#include <string>

/// A page chosen, or why none could be.
struct CodePageChoice {
    int page = 0;        ///< a page of kCodePageNumbers; 0 where a value was wrong or none chosen
    std::string error;   ///< where a value was wrong, the message to print (lines ending in '\n')
    bool asked = false;  ///< the option or the variable chose it
};

/// The page that the value of `name` ("--codepage" or "QV_CODEPAGE") asks
/// for: "N", "cpN" or "ibmN" (in any case) for a page of kCodePageNumbers;
/// page 0 and no error for "auto" or "" (the next rule chooses); for anything
/// else an error that names the value (cut to 64 bytes) and the valid pages.
CodePageChoice read_code_page(const std::string& value, const char* name);

/// The page a POSIX locale name gives, language[_TERRITORY][.codeset][@modifier]:
/// the DOS page of its language (and territory, and modifier), 437 for C,
/// POSIX, English but en_GB, en_IE, en_AU, en_NZ and en_CA, a language
/// without one, and any codeset but UTF-8.
int code_page_of_locale(const std::string& locale);

/// The page on POSIX, from the value of --codepage, QV_CODEPAGE, LC_ALL,
/// LC_CTYPE and LANG (each null where it is not given): the option's, else
/// the variable's, else the locale's of the first of the last three that is
/// not empty, else 437. A wrong option or variable value gives its error.
CodePageChoice choose_code_page(const char* option, const char* variable, const char* lc_all,
                                const char* lc_ctype, const char* lang);

/// The page from the value of --codepage and QV_CODEPAGE (null where not
/// given), else `native_page`, the platform's own choice.
CodePageChoice choose_code_page(const char* option, const char* variable, int native_page);

/// The page on Windows, from the value of --codepage and QV_CODEPAGE (null
/// where not given) and the console's output page and the OEM page (0 where
/// there is none): the option's, else the variable's, else the console's if
/// it is offered, else the OEM page if it is offered, else 437.
CodePageChoice choose_code_page_windows(const char* option, const char* variable,
                                        unsigned console_page, unsigned oem_page);
