// Every line on standard error goes through report(), which writes what it quotes escaped: no
// text from outside can split the line, fake another, or send the terminal a control sequence.
#include "notes_app.hpp"
#include "printable.hpp"
#include "runtime/report.hpp"
#include "runtime/thread_name.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace runtime {
namespace {

using namespace std::string_literals;

TEST(Printable, EscapesEveryControlCharacterAndEveryStrayByte) {
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"plain text and the rest of Unicode stay", "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D",
         "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"a no-break space is no control",
         "a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},
        {"four-byte characters stay whole", "\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},
        {"line breaks and tabs by their names", "one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
        {"a backslash, so that an escape always stands for what it names", "C:\\n", "C:\\\\n"},
        {"the other C0 controls and DEL", "nul\0esc\x1b[2Jdel\x7f"s, "nul\\x00esc\\x1b[2Jdel\\x7f"},
        {"the C1 controls: next line and the control sequence introducer",
         "a\xC2\x85"
         "b\xC2\x9B"
         "2Jc\xC2\x80\xC2\x9F",
         "a\\u0085b\\u009b2Jc\\u0080\\u009f"},
        {"a byte that starts nothing",
         "a\xFF"
         "b\x80",
         "a\\xffb\\x80"},
        {"a sequence cut short, also at the end",
         "a\xC3"
         "b\xE2\x80",
         "a\\xc3b\\xe2\\x80"},
        {"an overlong form and a surrogate", "\xC0\xAF\xED\xA0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
        {"a cut C1 control is a stray byte", "\xC2", "\\xc2"},
        // A reader that shows Unicode ends a line at these, as at a line feed.
        {"the line and paragraph separators",
         "one\xE2\x80\xA8"
         "two\xE2\x80\xA9"
         "three",
         "one\\u2028two\\u2029three"},
        // After the right-to-left override, "exe.txt" shows as "txt.exe": a name that reads as
        // another.
        {"the bidirectional embeddings, overrides and their end",
         "\xE2\x80\xAA"
         "a\xE2\x80\xAB"
         "b\xE2\x80\xAC"
         "c\xE2\x80\xAD"
         "d\xE2\x80\xAE"
         "exe.txt",
         "\\u202aa\\u202bb\\u202cc\\u202dd\\u202eexe.txt"},
        {"the bidirectional isolates",
         "\xE2\x81\xA6"
         "a\xE2\x81\xA7"
         "b\xE2\x81\xA8"
         "c\xE2\x81\xA9",
         "\\u2066a\\u2067b\\u2068c\\u2069"},
        // Each mark is an invisible letter of its direction: after a right-to-left mark the
        // digits and dots around it reorder as they do inside right-to-left text.
        {"the left-to-right, right-to-left and Arabic letter marks",
         "1.\xE2\x80\x8E"
         "2.\xE2\x80\x8F"
         "3.\xD8\x9C"
         "4",
         "1.\\u200e2.\\u200f3.\\u061c4"},
        // Only those: the characters on either side of each range and mark are ordinary text.
        {"their neighbours stay",
         "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xE2\x80\x8D\xE2\x80\x90\xD8\x9B\xD8\x9D",
         "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA\xE2\x80\x8D\xE2\x80\x90\xD8\x9B\xD8"
         "\x9D"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.text), c.line) << c.name;
    }
}

TEST(Report, WritesEachLineEscapedAndWhole) {
    use_for_reports(notes_program());
    ::testing::internal::CaptureStderr();
    report("bus \"unix:path=/run/a\x7f\xC2\x9B"
           "2J\nfaked: line\xFF\xE2\x80\xA8"
           "faked too\xE2\x80\xAE\"");
    // A thread's name is quoted too.
    std::thread([] {
        name_this_thread("worker\x1b");
        report_fatal_error("gone\r");
    }).join();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "notes: bus \"unix:path=/run/a\\x7f\\u009b2J\\nfaked: "
                       "line\\xff\\u2028faked too\\u202e\"\n"
                       "notes: fatal error on thread 'worker\\x1b': gone\\r\n");
    use_for_reports({});
}

} // namespace
} // namespace runtime
