/*
 * Checks how a line is split into items, with SplitCommaText for commas and SplitDelimitedText for
 * any other delimiter. Each test is a table of inputs and expected lists, run by one helper. The
 * cases fix quoting with doubled quotes, empty items at either end, and spaces and control
 * characters acting as breaks between items.
 */
#include "platform/Splitting.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// One input and the list it must split into. The view carries its own length, so a case can hold
// an embedded U+0000.
struct SplitCase {
    std::u16string_view text;
    QStringList expected;
};

// A comma delimiter goes to SplitCommaText and any other to SplitDelimitedText, so this helper
// never runs SplitDelimitedText with a comma.
void checkAll(const std::vector<SplitCase> &cases, QChar delimiter)
{
    for (const SplitCase &c : cases) {
        const QString text = qs(c.text);
        // Tags any failed expectation with the input text, since all cases share one test.
        SCOPED_TRACE(text.toStdString());
        const QStringList got = delimiter == u',' ? SplitCommaText(text) : SplitDelimitedText(text, delimiter);
        EXPECT_EQ(got, c.expected);
    }
}

} // namespace

TEST(Splitting, CommaText)
{
    checkAll({
                 {u"", {}},
                 {u"a", {"a"}},
                 {u"\"JAN\",\"FEB\",\"MAR\"", {"JAN", "FEB", "MAR"}},
                 {u"a,,b", {"a", "", "b"}},
                 {u",a", {"", "a"}},
                 {u"a,", {"a", ""}},
                 {u",", {"", ""}},
                 {u"\"a,b\",c", {"a,b", "c"}},
                 {u"\"say \"\"hi\"\"\"", {"say \"hi\""}},
                 {u"\"a\"b,c", {"a", "b", "c"}},
                 {u"\"unclosed,x", {"unclosed,x"}},
                 {u"\"\"", {""}},
                 // Control characters end an unquoted item and are skipped between items.
                 {u"a\tb", {"a", "b"}},
                 {u"\t\na,\r\nb\x01", {"a", "b"}},
                 {u"a b,c", {"a", "b", "c"}},
                 // U+0000 is skipped like the other control characters.
                 {std::u16string_view(u"a\u0000,b", 4), {"a", "b"}},
                 {std::u16string_view(u"\u0000", 1), {}},
             },
             u',');
}

// Spaces around an item are dropped, and a space inside one also breaks it, as "31 DEC/2018"
// giving three items shows.
TEST(Splitting, DelimitedBySlash)
{
    checkAll({
                 {u"12/31/2018", {"12", "31", "2018"}},
                 {u" 12 / 31 /2018 ", {"12", "31", "2018"}},
                 {u"12//2018", {"12", "", "2018"}},
                 {u"/12", {"", "12"}},
                 {u"12/", {"12", ""}},
                 {u"\"1/2\"/3", {"1/2", "3"}},
                 {u"\"a\"\"b\"/c", {"a\"b", "c"}},
                 {u"31 DEC/2018", {"31", "DEC", "2018"}},
                 {u"a\tb/c", {"a", "b", "c"}},
             },
             u'/');
}

// Unlike the comma, where ",," yields an empty item, a run of blanks here counts as a single
// break, and text of blanks only yields no items.
TEST(Splitting, DelimitedBySpaceTreatsRunsAsOneBreak)
{
    checkAll({
                 {u"a  b", {"a", "b"}},
                 {u"  12 MAR   15 APR  ", {"12", "MAR", "15", "APR"}},
                 {u"a\t \tb", {"a", "b"}},
                 {u"\"a b\" c", {"a b", "c"}},
                 {u"\"a b\"c", {"a b", "c"}},
                 {u"   ", {}},
                 {u"x", {"x"}},
             },
             u' ');
}
