/*
 * Checks three small helpers: FNV1aHash, which returns the 32-bit FNV-1a hash of a string's UTF-8
 * bytes as an unsigned decimal string; mymaxint and iif, which pick one of two values; and join,
 * which joins strings with an optional prepare function applied to each item.
 */
#include "core/utils/utils_cmd.h"

#include <gtest/gtest.h>

#include <climits>

TEST(UtilsCmd, FNV1aHashOfUtf8Bytes)
{
    struct Case {
        QString text;
        const char *expected;
    };
    const Case cases[] = {
        {QString(), "2166136261"},                    // offset basis, nothing hashed
        {QStringLiteral("a"), "3826002220"},          // top bit set: still unsigned
        {QString(QChar(0x00E9)), "513665217"},        // two UTF-8 bytes C3 A9
        {QStringLiteral("foobar"), "3214735720"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The expected hashes are compared as strings, so the helper must return plain unsigned
        // decimal digits.
        EXPECT_EQ(FNV1aHash(c.text), QString::fromLatin1(c.expected));
    }
    // Same text, same hash; a decomposed accent is a different text.
    EXPECT_EQ(FNV1aHash(QStringLiteral("caf\u00e9")), FNV1aHash(QStringLiteral("caf\u00e9")));
    // An accent written as e plus a combining mark gives different UTF-8 bytes from the
    // precomposed é, so the hash is not normalised.
    EXPECT_NE(FNV1aHash(QStringLiteral("cafe\u0301")), FNV1aHash(QStringLiteral("caf\u00e9")));
}

TEST(UtilsCmd, MymaxintAndIif)
{
    struct Case {
        int a, b, expected;
    };
    const Case cases[] = {
        {1, 2, 2}, {2, 1, 2}, {7, 7, 7}, {-5, 0, 0}, {INT_MIN, INT_MAX, INT_MAX}, {-1, INT_MIN, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(mymaxint(c.a, c.b), c.expected);
    }
    EXPECT_EQ(iif(true, QStringLiteral("yes"), QStringLiteral("no")), QStringLiteral("yes"));
    EXPECT_EQ(iif(false, QStringLiteral("yes"), QStringLiteral("no")), QStringLiteral("no"));
}

namespace {
// A prepare function that wraps each item in square brackets. It shows that join applies prepare
// to every item, empty ones included.
QString bracket(const QString &s)
{
    return QLatin1Char('[') + s + QLatin1Char(']');
}
} // namespace

TEST(UtilsCmd, JoinPlacesSeparatorOnlyBetweenValues)
{
    struct Case {
        QString separator;
        QStringList items;
        TPrepareFunction prepare;
        QString expected;
    };
    // An empty item list gives an empty result, with or without prepare. Empty items still get
    // separators around them, as ";;x" shows. A null prepare joins the items unchanged.
    const Case cases[] = {
        {QStringLiteral(", "), {}, nullptr, QString()},
        {QStringLiteral(", "), {}, bracket, QString()},
        {QStringLiteral(", "), {QStringLiteral("one")}, nullptr, QStringLiteral("one")},
        {QStringLiteral("--"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, nullptr,
         QStringLiteral("a--b--c")},
        {QStringLiteral(";"), {QString(), QString(), QStringLiteral("x")}, nullptr, QStringLiteral(";;x")},
        {QStringLiteral(","), {QStringLiteral("a"), QString()}, bracket, QStringLiteral("[a],[]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(join(c.separator, c.items, c.prepare), c.expected);
    }
}
