// A value from the command line or the environment as a message quotes it:
// nothing the terminal would act on, and no more than 64 bytes of it.
#include "text/message_value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ValueInMessage, ControlsAsQuestionMarksAndLongValuesCut) {
    const std::string a63(63, 'a');
    struct Case {
        std::string value;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"--no-color", "--no-color"},
        {"\x1b[31m", "?[31m"},  // C0: ESC
        {"a\tb\nc\rd\x7f", "a?b?c?d?"},
        {"--\xC2\x9B"
         "31m",
         "--?31m"},                                // C1: CSI, one character
        {"\xC2\x80\xC2\x9F\xC2\x85", "???"},       // the first and last C1, and NEL
        {"\xC2\xA0\xC2\xA9", "\xC2\xA0\xC2\xA9"},  // no-break space, ©: no controls
        {"\xC3\x9B\xC4\x9B", "\xC3\x9B\xC4\x9B"},  // Û, ě: 9B after another lead byte
        {"\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82", "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82"},
        {std::string(64, 'x'), std::string(64, 'x')},
        {std::string(65, 'x'), std::string(64, 'x') + "..."},
        {a63 + "\xC3\xA9", a63 + "..."},  // é would be split: cut before it
        {a63 + "\xC2\x9B", a63 + "..."},
        {std::string(62, 'a') + "\xC2\x9B" + "b", std::string(62, 'a') + "?..."},
        {std::string(70, '\x1b'), std::string(64, '?') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, value_in_message(c.value)) << c.value;
}

}  // namespace
