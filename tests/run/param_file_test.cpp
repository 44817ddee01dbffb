// The parameter-file reader: every rule of the format, on whole files.
#include "run/param_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A complete, valid file: value k (1-based) on line k, integers where the table has them.
std::string lines_of(const std::string (&values)[23]) {
    // Each value is followed by "\n", so the last line ends with a line end too; 23 values give
    // exactly 23 lines.
    std::string text;
    for (const std::string& v : values) text += v + "\n";
    return text;
}

// Value k sits at index k - 1 and is read from line k: "7" at index 1 is function_id, "0.2" at
// index 17 is grid_step and "600" at index 22 is window_height, as the first test checks.
const std::string good[23] = {"1",  "7", "1", "0",  "1",  "0",  "0", "0", "2",    "-2", "2", "-2",
                              "2",  "0", "0", "1",  "3",  "0.2", "0.05", "0", "1280", "50", "600"};

// The three results of one parse_params call, kept together so a test can check the outcome, the
// fields filled and the failure report.
struct Parsed {
    ParseOutcome outcome;
    ParamSet params;
    ParseFailure why;
};

// The text is read through a read-only memory stream. An empty text is read from a fresh empty
// temporary file instead, so the parser sees a stream with no bytes at all.
Parsed parse_text(const std::string& text) {
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (text.empty()) f = std::tmpfile();
    // Value-initialised, so any field the parser leaves untouched reads as 0.
    Parsed r{};
    r.outcome = parse_params(f, r.params, r.why);
    std::fclose(f);
    return r;
}

// Copies the valid file and replaces the 1-based line; with_line(5, "abc") puts "abc" at index 4,
// the coef_b real part.
std::string with_line(int line, const std::string& value) {
    std::string values[23];
    for (int i = 0; i < 23; ++i) values[i] = good[i];
    values[line - 1] = value;
    return lines_of(values);
}

TEST(ParamFileTest, ReadsACompleteFileIntoEveryField) {
    const Parsed r = parse_text(lines_of(good));
    ASSERT_EQ(r.outcome, ParseOutcome::complete);
    const ParamSet& p = r.params;
    EXPECT_EQ(p.keep_running, 1);
    EXPECT_EQ(p.function_id, 7);
    EXPECT_EQ(p.coef_a.re, 1.0f);
    EXPECT_EQ(p.coef_b.re, 1.0f);
    EXPECT_EQ(p.power_n, 2);
    EXPECT_EQ(p.x_min, -2.0f);
    EXPECT_EQ(p.y_max, 2.0f);
    EXPECT_EQ(p.sampling_mode, 1);
    EXPECT_EQ(p.representation, 3);
    EXPECT_EQ(p.grid_step, 0.2f);
    EXPECT_EQ(p.dot_radius, 0.05f);
    EXPECT_EQ(p.screen_width, 1280);
    EXPECT_EQ(p.window_top, 50);
    EXPECT_EQ(p.window_height, 600);
}

// One line of the file replaced; the row says what the field then holds, or that the read fails.
struct ValueRow {
    // Shown by SCOPED_TRACE, so a failing row can be told apart from the others in the table.
    const char* id;
    // 1-based line replaced; for a failing row it is also the line the failure must name.
    int line;
    // A std::string built with an explicit length, so a row can carry NUL bytes inside the value.
    std::string text;
    bool ok;
    double expected;  // the field's value when ok
};

TEST(ParamFileTest, ValueSyntax) {
    const ValueRow rows[] = {
        {"trailing word after integer", 2, "3 word", true, 3},
        {"trailing comma and word", 2, "3,word", true, 3},
        {"tab ends the value", 2, "3\tfoo", true, 3},
        {"leading blanks and tabs", 2, " \t 3", true, 3},
        {"CRLF line end", 2, "3\r", true, 3},
        {"explicit plus sign", 2, "+3", true, 3},
        {"negative integer", 9, "-7", true, -7},
        {"largest 32-bit integer", 9, "2147483647", true, 2147483647.0},
        {"smallest 32-bit integer", 9, "-2147483648", true, -2147483648.0},
        {"integer above 32 bits", 9, "2147483648", false, 0},
        {"integer below 32 bits", 9, "-2147483649", false, 0},
        {"decimal point in an integer field", 2, "3.0", false, 0},
        {"exponent in an integer field", 2, "3E0", false, 0},
        {"integer running into text", 2, "3abc", false, 0},
        {"sign alone", 2, "-", false, 0},
        {"comma alone", 2, ",", false, 0},
        {"integer in a real field", 3, "2", true, 2},
        {"D exponent", 3, "1.5D0", true, 1.5},
        {"lower-case d exponent", 3, "15d-1", true, 1.5},
        {"E exponent with sign", 3, "-2.5E+2", true, -250},
        {"comma ends a real", 3, "1,5", true, 1},
        {"leading point", 3, ".5", true, 0.5},
        {"trailing point", 3, "5.", true, 5},
        {"point alone", 3, ".", false, 0},
        {"exponent without digits", 3, "1.5E", false, 0},
        {"real running into text", 3, "1.5x", false, 0},
        {"two points", 3, "1.2.3", false, 0},
        {"beyond the 32-bit real range is infinite", 3, "1e39", true, HUGE_VAL},
        {"negative beyond the range", 18, "-3.5D38", true, -HUGE_VAL},
        {"below the 32-bit real range becomes 0", 3, "1e-50", true, 0},
        {"NUL after the digits is no exponent marker", 18, std::string("0.2\0" "1", 5), false, 0},
        {"NUL inside an integer", 2, std::string("7\0" "1", 3), false, 0},
        {"written infinity is not a number", 3, "inf", false, 0},
        {"written NaN is not a number", 3, "nan", false, 0},
        {"repeat count", 3, "2*5", false, 0},
        {"hexadecimal", 3, "0x10", false, 0},
        {"long but ordinary value", 3, "0." + std::string(100, '5'), true, 5.0 / 9.0},
        {"enormous value", 3, std::string(100000, '1'), false, 0},
    };
    // Each row changes one line of the otherwise valid file and parses the whole file again.
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.id);
        const Parsed r = parse_text(with_line(row.line, row.text));
        // For a failing row only the outcome and the reported line are checked, not the fields.
        if (!row.ok) {
            EXPECT_EQ(r.outcome, ParseOutcome::failed);
            EXPECT_EQ(r.why.line, row.line);
            continue;
        }
        // describe(r.why) is printed only if the row unexpectedly fails.
        ASSERT_EQ(r.outcome, ParseOutcome::complete) << describe(r.why);
        const std::size_t index = static_cast<std::size_t>(row.line - 1);
        // The field table decides which accessor reads the field, so one row layout serves both
        // integer and real fields.
        const double got = param_fields[index].kind == FieldKind::integer ? param_int(r.params, index)
                                                                          : param_real(r.params, index);
        // The expected value is rounded through float first, so a real row compares at 32-bit
        // precision: 5.0 / 9.0 becomes the nearest float, and HUGE_VAL becomes float infinity.
        EXPECT_EQ(got, static_cast<double>(static_cast<float>(row.expected)));
    }
}

TEST(ParamFileTest, FileShapes) {
    struct Row {
        const char* id;
        std::string text;
        ParseOutcome outcome;
        int failure_line;
    };
    std::string twenty_two;
    for (int i = 0; i < 22; ++i) twenty_two += good[i] + "\n";
    const Row rows[] = {
        {"only line is 0", "0\n", ParseOutcome::stop, 0},
        {"0 without a line end", "0", ParseOutcome::stop, 0},
        {"full file whose first value is 0", with_line(1, "0"), ParseOutcome::stop, 0},
        {"-0 stops too", "-0\n", ParseOutcome::stop, 0},
        {"first value 2 continues", with_line(1, "2"), ParseOutcome::complete, 0},
        {"first value -1 continues", with_line(1, "-1"), ParseOutcome::complete, 0},
        {"blank lines before values", "\n  \n\t\n" + lines_of(good), ParseOutcome::complete, 0},
        {"lines after the 23rd are ignored", lines_of(good) + "junk\nmore junk\n", ParseOutcome::complete, 0},
        {"no line end after the last value", lines_of(good).substr(0, lines_of(good).size() - 1),
         ParseOutcome::complete, 0},
        {"22 values", twenty_two, ParseOutcome::failed, 23},
        {"empty file", "", ParseOutcome::failed, 1},
        {"1 alone", "1\n", ParseOutcome::failed, 2},
    };
    // failure_line is only compared for rows whose outcome is failed; the other rows carry 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const Parsed r = parse_text(row.text);
        EXPECT_EQ(r.outcome, row.outcome) << describe(r.why);
        if (row.outcome == ParseOutcome::failed) {
            EXPECT_EQ(r.why.line, row.failure_line) << describe(r.why);
        }
    }
}

TEST(ParamFileTest, ABlankLineBetweenValuesDoesNotShiftTheFields) {
    std::string text = lines_of(good);
    text.insert(text.find("\n") + 1, "\n   \n");  // after line 1
    const Parsed r = parse_text(text);
    ASSERT_EQ(r.outcome, ParseOutcome::complete);
    EXPECT_EQ(r.params.function_id, 7);
    EXPECT_EQ(r.params.window_height, 600);
}

// function_id is preset to 5. The second line is not a number and would fail if it were read, so
// an unchanged 5 and a stop outcome show that parsing ended after the first value.
TEST(ParamFileTest, StopReadsNothingBeyondTheFirstValue) {
    ParamSet p{};
    p.function_id = 5;
    std::string text = "0\nnot a number\n";
    std::FILE* f = fmemopen(text.data(), text.size(), "r");
    ParseFailure why;
    EXPECT_EQ(parse_params(f, p, why), ParseOutcome::stop);
    std::fclose(f);
    EXPECT_EQ(p.keep_running, 0);
    EXPECT_EQ(p.function_id, 5);
}

TEST(ParamFileTest, DiagnosticNamesLineValueAndField) {
    const Parsed r = parse_text(with_line(5, "abc"));
    ASSERT_EQ(r.outcome, ParseOutcome::failed);
    EXPECT_EQ(describe(r.why), "line 5: 'abc' is not a 32-bit real number (coef_b real part)");
    std::string twenty_two;
    for (int i = 0; i < 22; ++i) twenty_two += good[i] + "\n";
    EXPECT_EQ(describe(parse_text(twenty_two).why),
              "line 23: the file ends before window_height, value 23 of 23");
    // Bytes that are not printable text are shown escaped, so the line is neither cut at a NUL
    // nor able to drive a terminal.
    EXPECT_EQ(describe(parse_text(with_line(2, std::string("7\0\x1b[2J\\", 7))).why),
              "line 2: '7\\x00\\x1b[2J\\\\' is not a 32-bit integer (function_id)");
}

// The values reach the edges of float: the largest finite magnitude, the smallest normal number, a
// denormal, both infinities, INT32_MIN and 1/3, which has no short exact decimal form.
TEST(ParamFileTest, WrittenFileReadsBackToTheSameBits) {
    ParamSet p{};
    p.keep_running = 1;
    p.function_id = 11;
    p.coef_a = {0.1f, -3.4028235e38f};
    p.coef_b = {1.17549435e-38f, 1e-45f};
    p.shift = {HUGE_VALF, -HUGE_VALF};
    p.power_n = INT32_MIN;
    p.x_min = -2.3f;
    p.x_max = 2.3f;
    p.grid_step = 1.0f / 3.0f;
    p.window_height = 333;
    const std::string text = format_params(p);
    const Parsed r = parse_text(text);
    ASSERT_EQ(r.outcome, ParseOutcome::complete) << describe(r.why);
    // Every field, the reals included, is compared through param_int, so the check is on the
    // stored 32 bits rather than on float equality.
    for (std::size_t i = 0; i < param_count; ++i) {
        SCOPED_TRACE(param_fields[i].name);
        EXPECT_EQ(param_int(r.params, i), param_int(p, i));  // the same 32 bits
    }
}

}  // namespace
