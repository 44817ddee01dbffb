// Numbers as people type them: the spellings of complex numbers, and values written back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front/numbers.h"

namespace {

// The spellings include a bare real, a bare imaginary part, a lone i with or without a sign, e, E
// and D exponents, a leading dot, and spaces around and inside.
TEST(FrontNumbers, SpellingsOfComplexNumbers) {
    const struct {
        const char* text;
        float re, im;
    } good[] = {
        {"3", 3, 0},          {"-2.5", -2.5f, 0},     {"-0.5i", 0, -0.5f},     {"1+2i", 1, 2},
        {"2-i", 2, -1},       {"i", 0, 1},            {"-i", 0, -1},           {"+i", 0, 1},
        {"1e-3+2E+1i", 0.001f, 20}, {"1e-3i", 0, 0.001f}, {"-1e+2-3e-2i", -100, -0.03f},
        {" 1 + 2i ", 1, 2},   {"1.5D0", 1.5f, 0},     {".5-.25i", 0.5f, -0.25f},
    };
    for (const auto& row : good) {
        SCOPED_TRACE(row.text);
        // Both parts start at 99, so a part left unwritten would show.
        ComplexParam z{99, 99};
        ASSERT_EQ(parse_complex(row.text, z), "");
        // The comparison is exact: the result must be the nearest float to the text, as 0.001f is.
        EXPECT_EQ(z.re, row.re);
        EXPECT_EQ(z.im, row.im);
    }
    // Refused: a second term without i, i before digits, three terms, doubled signs, j, an
    // exponent missing its digits, and inf.
    const char* bad[] = {"", "1+2", "i2", "1+2i+3", "ii", "1++2i", "abc", "2*i", "1+2j", "e5i", "1e+i", "inf"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        ComplexParam z{99, 99};
        EXPECT_NE(parse_complex(text, z), "");
        EXPECT_EQ(z.re, 99) << "nothing is written on failure";
    }
    ComplexParam z{};
    // 1e39 is beyond the largest float, about 3.4e38, so the real part is reported as too large.
    EXPECT_NE(parse_complex("1e39+1i", z).find("real part is too large"), std::string::npos);
}

TEST(FrontNumbers, FormattedValuesReadBackToTheSameBits) {
    const ComplexParam values[] = {{0.16f, 0},   {0.1f, 0.2f}, {-1, -1},      {0, -0.5f},  {1e-30f, 3.4e38f},
                                   {0, 1},       {0, 0},       {2, -1},       {-0.0f, 0},  {123456.789f, -7e-8f}};
    for (const ComplexParam& v : values) {
        const std::string text = format_complex(v);
        SCOPED_TRACE(text);
        ComplexParam back{};
        ASSERT_EQ(parse_complex(text, back), "");
        // memcmp is used on the real part because EXPECT_EQ counts -0.0f equal to 0 and could not
        // show that the sign bit was kept.
        EXPECT_EQ(std::memcmp(&back.re, &v.re, 4), 0);
        EXPECT_EQ(back.im, v.im);
    }
    // 0.16f is not exactly 0.16, but "0.16" already reads back to the same float, so no more
    // digits are written.
    EXPECT_EQ(format_complex({0.16f, 0}), "0.16") << "the shortest spelling";
    EXPECT_EQ(format_complex({2, -1}), "2-i");
    EXPECT_EQ(format_complex({0, -0.5f}), "-0.5i");
}

}  // namespace
