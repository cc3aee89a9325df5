// Output formats: the value change dump, JSON text and the status line cut to the screen's width.
#include <gtest/gtest.h>

#include <sstream>

#include "sim/frontends/fit_width.h"
#include "sim/frontends/vcd_writer.h"
#include "sim/json/json.h"

namespace sim::front {
namespace {

TEST(VcdWriter, HeaderInitialValuesAndChangedPinsOnly) {
    std::ostringstream out;
    // In each port's string the character at index n is pin n, so 1000100z sets PF0 and PF4 high
    // and leaves PF7 at z. Identifiers are single characters counted up from '!' (33) across the
    // ports in order: PA7 is 33 + 7, '(', and PF1 is 33 + 8 + 1, '*'.
    VcdWriter vcd(out, {{'A', "0000000z"}, {'F', "1000100z"}});
    vcd.change(microseconds(1), 'F', 1, '1');         // PF1 rises at 1000 ns
    vcd.change(microseconds(1), 'A', 0, '0');         // no change: nothing written
    // Times are cut to whole nanoseconds, not rounded: 1062.5 becomes 1062 and, further down,
    // 2500.999 becomes 2500.
    vcd.change(picoseconds(1'062'500), 'A', 7, '1');  // PA7 driven high at 1062 ns
    vcd.change(microseconds(2), 'F', 1, '0');         // PF1 and PF4 fall at 2000 ns
    // A second change at the same time goes under the #2000 already written, without another time
    // line.
    vcd.change(microseconds(2), 'F', 4, '0');
    vcd.change(picoseconds(2'500'999), 'F', 4, 'z');  // and PF4 is let go of
    const std::string text = out.str();
    EXPECT_NE(text.find("$timescale 1 ns $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 ! PA0 $end"), std::string::npos);
    EXPECT_NE(text.find("$var wire 1 0 PF7 $end"), std::string::npos);  // '!' + 8 + 7
    // The variable declarations are left out of the exact comparison, so only the dump from here
    // on is pinned down byte by byte.
    const std::string body = text.substr(text.find("$enddefinitions"));
    EXPECT_EQ(body,
              "$enddefinitions $end\n#0\n$dumpvars\n"
              "0!\n0\"\n0#\n0$\n0%\n0&\n0'\nz(\n"
              "1)\n0*\n0+\n0,\n1-\n0.\n0/\nz0\n"
              "$end\n"
              "#1000\n1*\n"
              "#1062\n1(\n"
              "#2000\n0*\n0-\n"
              "#2500\nz-\n");
}

TEST(VcdWriter, TimesStayExactInLongRuns) {
    std::ostringstream out;
    VcdWriter vcd(out, {{'F', "00000000"}});
    const Time hour = seconds(3600);
    vcd.change(hour + picoseconds(62'500), 'F', 1, '1');
    // One hour is 3'600'000'000'000 ns; a double printed with a stream's default six digits would
    // lose the final 62. With F the only port, PF1 has the second identifier, the double quote.
    EXPECT_NE(out.str().find("\n#3600000000062\n1\"\n"), std::string::npos) << out.str();
    EXPECT_EQ(toNanoseconds(seconds(1'000'000)), 1'000'000'000'000'000u);
}

TEST(Json, ObjectsAndEscapedStrings) {
    json::Object inner;
    inner.add("code", 1).add("name", "green");
    json::Object o;
    o.add("text", "a\"b\\c\n\x01\x7f\xff")
        .add("yes", true)
        .add("n", std::uint64_t{42})
        .add("t", 2.5)
        .null("none")
        .raw("led", inner.str());
    EXPECT_EQ(o.str(), R"({"text":"a\"b\\c\n\u0001\u007f\u00ff","yes":true,"n":42,"t":2.5,"none":null,)"
                       R"("led":{"code":1,"name":"green"}})");
    EXPECT_EQ(json::hex(0x200001F0), "0x200001F0");
    EXPECT_EQ(json::Object().str(), "{}");
}

// The sample has 14 printable characters: 4 for "LED ", 4 coloured spaces and 6 for " green". At
// 13 columns only the n is lost. At 0 columns both sequences remain, because dropping the reset
// would colour whatever is printed next.
TEST(FitWidth, CountsOnlyPrintableCharactersAndKeepsEveryControlSequence) {
    const std::string led = "LED \033[42m    \033[0m green";
    const struct {
        int columns;
        std::string shown;
    } cases[] = {
        {100, led},
        {14, led},
        {13, "LED \033[42m    \033[0m gree"},
        {6, "LED \033[42m  \033[0m"},  // the colour is still reset
        {0, "\033[42m\033[0m"},
    };
    for (const auto& c : cases) EXPECT_EQ(fitWidth(led, c.columns), c.shown) << c.columns << " columns";
    EXPECT_EQ(fitWidth("cut \033[", 3), "cut\033[") << "a sequence cut short at the end";
}

TEST(WrapWidth, BreaksAfterTheLastSpaceOfEachRowAndCutsTheLastRow) {
    // A space at the break needs no column: "one two" fills 7 columns exactly and the space after
    // it is dropped. With 2 rows of 2 columns, cc and dd are lost. The reset sequence takes no
    // width either, so it stays on the full first row.
    const struct {
        std::string text;
        int columns;
        int maxRows;
        std::vector<std::string> rows;
    } cases[] = {
        {"short", 10, 3, {"short"}},
        {"one two three", 8, 3, {"one two", "three"}},
        {"one two three", 7, 3, {"one two", "three"}},
        {"one  two", 4, 3, {"one", "two"}},                                         // spaces at a break are dropped
        {"abcdefghij", 4, 5, {"abcd", "efgh", "ij"}},                               // a long word is cut
        {"aa bb cc dd", 2, 2, {"aa", "bb"}},                                        // the last row allowed is cut
        {"LED \033[42m  \033[0m green", 6, 3, {"LED \033[42m  \033[0m", "green"}},  // colours stay whole
    };
    for (const auto& c : cases) EXPECT_EQ(wrapWidth(c.text, c.columns, c.maxRows), c.rows) << c.text;
}

}  // namespace
}  // namespace sim::front
