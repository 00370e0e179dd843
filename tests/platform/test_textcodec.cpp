/*
 * Checks the code-page layer: the Windows code page a language or locale maps to, the global ANSI
 * code page set by SetAnsiCodePage, encoding and decoding of bytes in a code page, 7-bit ASCII
 * output and strict UTF-8 decoding. The fixture calls SetAnsiCodePage(0) after every test, so a
 * page set by one test does not carry into the next.
 */
#include "platform/TextCodec.h"
#include "tests/support/Printers.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

class TextCodec : public testing::Test
{
protected:
    void TearDown() override { SetAnsiCodePage(0); }
};

// Builds bytes from ints so that values above 0x7F can be listed without escapes, each cut to a
// char.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

} // namespace

TEST_F(TextCodec, CodePageOfTheLanguage)
{
    struct Case {
        QLocale::Language language;
        int codePage;
    };
    const Case cases[] = {
        {QLocale::English, 1252},   {QLocale::German, 1252},     {QLocale::French, 1252},
        {QLocale::Swahili, 1252},   {QLocale::Polish, 1250},     {QLocale::Czech, 1250},
        {QLocale::Hungarian, 1250}, {QLocale::Romanian, 1250},   {QLocale::Croatian, 1250},
        {QLocale::Russian, 1251},   {QLocale::Ukrainian, 1251},  {QLocale::Bulgarian, 1251},
        {QLocale::Greek, 1253},     {QLocale::Turkish, 1254},    {QLocale::Hebrew, 1255},
        {QLocale::Arabic, 1256},    {QLocale::Persian, 1256},    {QLocale::Estonian, 1257},
        {QLocale::Lithuanian, 1257}, {QLocale::Vietnamese, 1258}, {QLocale::Thai, 874},
        {QLocale::Japanese, 932},   {QLocale::Chinese, 936},     {QLocale::Korean, 949},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString());
        EXPECT_EQ(CodePageForLanguage(c.language), c.codePage);
    }
    struct LocaleCase {
        const char *name;
        int codePage;
    };
    // The locale can override the language. Chinese maps to 936, but zh_TW and zh_HK give 950, and
    // Serbian picks 1250 or 1251 by script.
    const LocaleCase locales[] = {
        {"zh_CN", 936}, {"zh_TW", 950}, {"zh_HK", 950}, {"sr_Latn_RS", 1250}, {"sr_Cyrl_RS", 1251},
        {"en_US", 1252}, {"pl_PL", 1250}, {"ja_JP", 932},
    };
    for (const LocaleCase &c : locales) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CodePageForLocale(QLocale(QString::fromLatin1(c.name))), c.codePage);
    }
}

TEST_F(TextCodec, AnsiCodePageCanBeSet)
{
    SetAnsiCodePage(1250);
    EXPECT_EQ(AnsiCodePage(), 1250);
    // A page of 0 goes back to the page of the system locale.
    SetAnsiCodePage(0);
    EXPECT_EQ(AnsiCodePage(), CodePageForLocale(QLocale::system()));
}

TEST_F(TextCodec, EveryByteOfASingleByteCodePageReadsAndWritesBack)
{
    // All 256 byte values, in order, so a byte's position equals its value.
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    // For each single-byte page, every byte decodes to one unit, with no replacement character,
    // and encodes back to itself.
    for (int cp : {1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874}) {
        SCOPED_TRACE(cp);
        const QString text = DecodeAnsi(all, cp);
        ASSERT_EQ(text.size(), 256);
        EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
        EXPECT_EQ(EncodeAnsi(text, cp), all);
    }
    // The five bytes Windows-1252 leaves undefined read as C1 controls.
    EXPECT_EQ(DecodeAnsi(bytes({0x80, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F, 0xE9}), 1252),
              QString::fromUtf16(u"\u20ac\u0081\u008d\u008f\u0090\u009d\u0178\u00e9"));
    EXPECT_EQ(DecodeAnsi(bytes({0xA3, 0xB9}), 1250), QString::fromUtf16(u"\u0141\u0105"));
    EXPECT_EQ(DecodeAnsi(bytes({0xC0, 0x88}), 1251), QString::fromUtf16(u"\u0410\u20ac"));
    // In 932 the two characters take two bytes each, four in all.
    EXPECT_EQ(DecodeAnsi(bytes({0x93, 0xFA, 0x96, 0x7B}), 932), QString::fromUtf16(u"\u65e5\u672c"));
    // A lead byte cut off at the end is not dropped.
    EXPECT_EQ(DecodeAnsi(bytes({'a', 0x93}), 932).size(), 2);
}

TEST_F(TextCodec, WhatTheCodePageCannotHoldIsAQuestionMark)
{
    struct Case {
        int codePage;
        const char16_t *text;
        QByteArray expected;
    };
    // Each character the page lacks becomes one '?'. Ł is missing from 1252, but 1250 holds both Ł
    // and ź.
    const Case cases[] = {
        {1252, u"\u0141\u00f3d\u017a", bytes({'?', 0xF3, 'd', '?'})},
        {1250, u"\u0141\u00f3d\u017a", bytes({0xA3, 0xF3, 'd', 0x9F})},
        {1250, u"\u20ac \u65e5", bytes({0x80, ' ', '?'})},
        {1251, u"\u0416\u00e9", bytes({0xC6, '?'})},
        // A character outside the BMP is one character: one "?".
        {1252, u"a\U0001F600b", bytes({'a', '?', 'b'})},
        {932, u"\u65e5\u672c", bytes({0x93, 0xFA, 0x96, 0x7B})},
        {932, u"a\u00e9\U0001F600b", bytes({'a', '?', '?', 'b'})},
        {936, u"\u4e2d\u0141", bytes({0xD6, 0xD0, '?'})},
        {1252, u"\r\n\t", bytes({'\r', '\n', '\t'})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(EncodeAnsi(QString::fromUtf16(c.text), c.codePage), c.expected);
    }
}

TEST_F(TextCodec, Ascii7CountsCodeUnits)
{
    // This works per UTF-16 unit, so é, € and the two units of U+1F600 give four '?'. U+007F, the
    // top of the 7-bit range, is kept.
    EXPECT_EQ(EncodeAscii7(QString::fromUtf16(u"a\u00e9\u20ac\U0001F600~\u007f")), QByteArray("a????~\x7f"));
    EXPECT_EQ(EncodeAscii7(QString()), QByteArray());
}

TEST_F(TextCodec, StrictUtf8)
{
    struct Case {
        QByteArray input;
        bool ok;
    };
    // Any malformed input fails the whole decode, wherever it sits, as "caf\xE9 ok" shows.
    const Case cases[] = {
        {QByteArray("plain"), true},
        {QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"), true},
        {QByteArray(), true},
        {QByteArray("caf\xE9"), false},
        {QByteArray("caf\xE9 ok"), false},
        {QByteArray("\xC0\xAF"), false},     // overlong
        {QByteArray("\xED\xA0\x80"), false}, // encoded surrogate
        {QByteArray("\xE2\x82"), false},     // cut short
        {QByteArray("\xF8\x88\x80\x80\x80"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toHex().toStdString());
        const auto text = DecodeUtf8Strict(c.input);
        // Only success or failure is checked here, not the decoded text.
        EXPECT_EQ(text.has_value(), c.ok);
    }
    // A byte-order mark is left to the caller.
    EXPECT_EQ(DecodeUtf8Strict(QByteArray("\xEF\xBB\xBFx")).value(), qs(u"\ufeffx"));
}
