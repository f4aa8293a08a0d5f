// Rules of the shell calls and the file dialogs: show codes, quotes, filters, owners, command lines.
#include "util/shell_dialogs.h"

#include <gtest/gtest.h>

#include <set>

#include "core/text.h"

namespace tav::shell {
namespace {

// Checks the functions that prepare arguments for shell calls and file dialogs, with plain values
// in place of windows and disk files. Window states map to show codes, and states outside 0 to 2
// give the maximized code 3. Filter strings separated by bars become null-separated lists, and
// command lines are split into program and arguments by asking a caller-supplied existence test.
// The table tests name each row, while the simple rules are checked directly.
TEST(ShellRules, WindowStatesGiveMinimizedNormalOrMaximized) {
    EXPECT_EQ(show_code(0), 2);
    EXPECT_EQ(show_code(1), 1);
    EXPECT_EQ(show_code(2), 3);
    EXPECT_EQ(show_code(-1), 3);
    EXPECT_EQ(show_code(99), 3);
}

// Quotes are dropped inside the text and when doubled, not just as an enclosing pair, and blanks
// stay.
TEST(ShellRules, QuotesAreRemovedEverywhere) {
    EXPECT_EQ(without_quotes(u"\"C:\\My Data\\a b.txt\""), u"C:\\My Data\\a b.txt");
    EXPECT_EQ(without_quotes(u"a\"b\"\"c"), u"abc");
    EXPECT_EQ(without_quotes(u""), u"");
}

// The default replaces a missing argument only. An empty text was passed on purpose and stays
// empty, and a number is turned into its text.
TEST(ShellRules, OmittedTextArgumentsTakeTheirDefaults) {
    EXPECT_EQ(text_or_default(Value::missing(), kOpenFilter), u"AutoCAD図面 (*.dwg)|*.dwg");
    EXPECT_EQ(text_or_default(Value::text(u""), kOpenTitle), u"");
    EXPECT_EQ(text_or_default(Value::int32(12), kOpenTitle), u"12");
}

struct FilterCase {
    const char* name;
    const char16_t* filter;
    // A std::u16string because the list contains null characters; a plain pointer would compare
    // only up to the first one.
    std::u16string list;
};

class ShellFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(ShellFilter, BecomesTheSystemsList) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(filter_list(c.filter), c.list) << u16_to_utf8(c.filter);
}

using namespace std::string_literals;

// Each description and each pattern ends with a null, and one more null closes the list. The s
// suffix keeps these nulls in the expected strings. A description without a pattern gets *.*, and
// a pattern without a description serves as both, so "|*.dwg" lists *.dwg twice. An empty filter
// gives an empty string without any terminator.
INSTANTIATE_TEST_SUITE_P(
    Table, ShellFilter,
    ::testing::Values(
        FilterCase{"default_open", kOpenFilter, u"AutoCAD図面 (*.dwg)\0*.dwg\0\0"s},
        FilterCase{"two_pairs", u"DXF (*.dxf)|*.dxf|すべて (*.*)|*.*", u"DXF (*.dxf)\0*.dxf\0すべて (*.*)\0*.*\0\0"s},
        FilterCase{"several_patterns", u"図面|*.dwg;*.dxf", u"図面\0*.dwg;*.dxf\0\0"s},
        FilterCase{"description_without_pattern", u"テキスト", u"テキスト\0*.*\0\0"s},
        FilterCase{"pattern_alone", u"*.txt", u"*.txt\0*.txt\0\0"s},
        FilterCase{"last_pair_incomplete", u"DXF|*.dxf|テキスト", u"DXF\0*.dxf\0テキスト\0*.*\0\0"s},
        FilterCase{"empty_description", u"|*.dwg", u"*.dwg\0*.dwg\0\0"s},
        FilterCase{"empty_pattern", u"図面|", u"図面\0*.*\0\0"s}, FilterCase{"empty", u"", u""s}),
    [](const ::testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

// The builder form's handle 10 wins even when the application is available too. Without the form
// the application's 20 is taken, and 30 is the last resort.
TEST(ShellRules, OwnerIsTheBuilderFormThenTheApplicationThenTheDesktop) {
    EXPECT_EQ(dialog_owner(true, 10, true, 20, 30), 10u);
    EXPECT_EQ(dialog_owner(true, 10, false, 20, 30), 10u);
    EXPECT_EQ(dialog_owner(false, 10, true, 20, 30), 20u);
    EXPECT_EQ(dialog_owner(false, 0, false, 20, 30), 30u);
    // A loaded form whose window is not known yet leaves the choice to the next rule.
    EXPECT_EQ(dialog_owner(true, 0, true, 20, 30), 20u);
}

struct LineCase {
    const char* name;
    const char16_t* text;
    // Holds no value when the command line is left alone; the expected line then equals the input
    // text.
    std::optional<std::u16string> program;
    std::u16string line;
};

class ShellCommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ShellCommandLine, TakesTheLongestExistingProgram) {
    // Plays the part of the disk. C:\Program.exe is there to tempt a search that stops at the
    // first blank of "C:\Program Files", and the entry ending in "tool.exe data" exists as a file
    // without being a program.
    const std::set<std::u16string> files = {u"C:\\Program.exe", u"C:\\Program Files\\Tool\\tool.exe",
                                            u"C:\\Program Files\\Tool\\tool.exe data", u"C:\\My Tools\\run.bat",
                                            u"C:\\My Tools\\conv.exe"};
    const LineCase& c = GetParam();
    // The lookup matches the exact path including case, so the resolver must ask for precisely
    // these spellings.
    const CommandLine got = resolve_command_line(c.text, [&](const std::u16string& p) { return files.count(p) > 0; });
    EXPECT_EQ(got.program, c.program) << c.name;
    EXPECT_EQ(got.line, c.line) << c.name;
}

// The program found is put in quotes so that blanks in its path no longer separate arguments, and
// the rest follows unchanged. For "C:\My Tools\conv in.txt" the part before the last blank names
// no file until .exe is added, which gives conv.exe with the argument in.txt. Lines that are
// already quoted, contain no blank, start without a full path or match no file come back as they
// were.
INSTANTIATE_TEST_SUITE_P(
    Table, ShellCommandLine,
    ::testing::Values(
        LineCase{"blank_in_path", u"C:\\Program Files\\Tool\\tool.exe", u"C:\\Program Files\\Tool\\tool.exe",
                 u"\"C:\\Program Files\\Tool\\tool.exe\""},
        LineCase{"blank_in_path_with_arguments", u"C:\\Program Files\\Tool\\tool.exe /a b.txt",
                 u"C:\\Program Files\\Tool\\tool.exe", u"\"C:\\Program Files\\Tool\\tool.exe\" /a b.txt"},
        LineCase{"a_document_is_no_program", u"C:\\Program Files\\Tool\\tool.exe data x",
                 u"C:\\Program Files\\Tool\\tool.exe", u"\"C:\\Program Files\\Tool\\tool.exe\" data x"},
        LineCase{"extension_added", u"C:\\My Tools\\conv in.txt", u"C:\\My Tools\\conv.exe",
                 u"\"C:\\My Tools\\conv.exe\" in.txt"},
        LineCase{"batch_file", u"C:\\My Tools\\run.bat 1 2", u"C:\\My Tools\\run.bat", u"\"C:\\My Tools\\run.bat\" 1 2"},
        LineCase{"quoted_is_left_alone", u"\"C:\\Program Files\\Tool\\tool.exe\" x", std::nullopt,
                 u"\"C:\\Program Files\\Tool\\tool.exe\" x"},
        LineCase{"no_blank_is_left_alone", u"C:\\Program.exe", std::nullopt, u"C:\\Program.exe"},
        LineCase{"search_path_is_left_alone", u"notepad.exe C:\\a b.txt", std::nullopt, u"notepad.exe C:\\a b.txt"},
        LineCase{"unknown_program_is_left_alone", u"C:\\Nowhere Else\\x.exe 1", std::nullopt,
                 u"C:\\Nowhere Else\\x.exe 1"},
        LineCase{"empty", u"", std::nullopt, u""}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tav::shell
