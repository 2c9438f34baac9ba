// Decimal numbers read and written the same under a user locale with a decimal comma.
#include <gtest/gtest.h>
#include <locale.h>
#include <math.h>

#include <string>

#include "platform/numeric.h"

namespace {

class NumericTest : public ::testing::Test {
   protected:
    void SetUp() override
    {
        // tools/setup.sh generates this locale on Linux; Windows' C runtime names it its own way.
        ASSERT_TRUE(setlocale(LC_ALL, "de_DE.UTF-8") || setlocale(LC_ALL, "German_Germany.1252"))
            << "the de_DE.UTF-8 locale is missing";
        // Proves that the comma is really in force; under a locale with a decimal point the tests
        // below would pass without showing anything.
        ASSERT_STREQ(localeconv()->decimal_point, ",");
    }
    // The locale belongs to the whole process, so it must go back to "C" before other tests run.
    void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_F(NumericTest, ParseTable)
{
    struct Case {
        const char *bytes;
        size_t length;
        int ok;
        double value;
    } cases[] = {
        {"0.25", 4, 1, 0.25}, {"0.25", 3, 1, 0.2}, {"1,5", 3, 0, 0}, {"0.25", 0, 0, 0}, {"1e999", 5, 0, 0},
        {"  2.5", 5, 1, 2.5}, {"2.5 ", 4, 0, 0},   {"-7", 2, 1, -7}, {"12x", 3, 0, 0},
    };
    // The length decides where the text ends, not the terminator: "0.25" with length 3 reads as
    // 0.2. Leading blanks are accepted, while trailing characters, even a blank, refuse the whole
    // text.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.bytes, c.length));
        double value = -123.0;
        EXPECT_EQ(Kelvo_ParseAsciiDouble(c.bytes, c.length, &value), c.ok);
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : -123.0) << "the value is written only on success";
    }
}

TEST_F(NumericTest, ParseLongTextAndBadArguments)
{
    std::string long_text = "1." + std::string(300, '5');
    double value = 0;
    // 302 characters, so a long number must be neither refused nor cut to a wrong value.
    EXPECT_EQ(Kelvo_ParseAsciiDouble(long_text.data(), long_text.size(), &value), 1);
    EXPECT_NEAR(value, 1.5555555, 1e-6);
    EXPECT_EQ(Kelvo_ParseAsciiDouble(nullptr, 3, &value), 0);
    EXPECT_EQ(Kelvo_ParseAsciiDouble("1.0", 3, nullptr), 0);
    // Adding one byte for a terminator to this length would wrap to 0, so it has to be refused
    // before any copy.
    EXPECT_EQ(Kelvo_ParseAsciiDouble("1.0", SIZE_MAX, &value), 0);
}

TEST_F(NumericTest, FormatTable)
{
    char buf[64];
    // 17 significant digits are the most accepted; 0 and 18 are refused below.
    ASSERT_EQ(Kelvo_FormatAsciiDouble(buf, sizeof buf, 0.1, 17), 1);
    EXPECT_STREQ(buf, "0.10000000000000001");
    ASSERT_EQ(Kelvo_FormatAsciiDouble(buf, sizeof buf, 2.5, 6), 1);
    EXPECT_STREQ(buf, "2.5");

    strcpy(buf, "keep");
    EXPECT_EQ(Kelvo_FormatAsciiDouble(buf, sizeof buf, 1.0, 0), 0);
    EXPECT_EQ(Kelvo_FormatAsciiDouble(buf, sizeof buf, 1.0, 18), 0);
    EXPECT_EQ(Kelvo_FormatAsciiDouble(buf, sizeof buf, INFINITY, 6), 0);
    EXPECT_EQ(Kelvo_FormatAsciiDouble(buf, sizeof buf, NAN, 6), 0);
    EXPECT_STREQ(buf, "keep") << "refused arguments leave the buffer as it was";

    char small[4];
    // "0.125" needs six bytes with its terminator and only four are there.
    EXPECT_EQ(Kelvo_FormatAsciiDouble(small, sizeof small, 0.125, 6), 0);
    EXPECT_STREQ(small, "") << "a result that does not fit empties the buffer";
}

}  // namespace
