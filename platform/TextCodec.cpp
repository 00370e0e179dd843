#include "platform/TextCodec.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <map>
#include <memory>

namespace rtl {

int CodePageForLanguage(QLocale::Language language)
{
    switch (language) {
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
    case QLocale::Bosnian:
    case QLocale::Turkmen:
    case QLocale::LowerSorbian:
    case QLocale::UpperSorbian:
        return 1250;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Serbian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Tatar:
    case QLocale::Bashkir:
    case QLocale::Mongolian:
    case QLocale::Tajik:
    case QLocale::Sakha:
        return 1251;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
    case QLocale::Uzbek:
        return 1254;
    case QLocale::Hebrew:
    case QLocale::Yiddish:
        return 1255;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
    case QLocale::Pashto:
    case QLocale::Sindhi:
    case QLocale::Uyghur:
        return 1256;
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return 1257;
    case QLocale::Vietnamese:
        return 1258;
    case QLocale::Thai:
        return 874;
    case QLocale::Japanese:
        return 932;
    case QLocale::Chinese:
        return 936;
    case QLocale::Korean:
        return 949;
    default:
        return 1252;
    }
}

int CodePageForLocale(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    const QLocale::Script script = locale.script();
    switch (language) {
    case QLocale::Chinese:
        if (script == QLocale::TraditionalHanScript)
            return 950;
        if (script == QLocale::SimplifiedHanScript)
            return 936;
        return locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong
                       || locale.territory() == QLocale::Macao
                   ? 950
                   : 936;
    case QLocale::Serbian:
    case QLocale::Bosnian:
        if (script == QLocale::CyrillicScript)
            return 1251;
        if (script == QLocale::LatinScript)
            return 1250;
        break;
    case QLocale::Azerbaijani:
    case QLocale::Uzbek:
        if (script == QLocale::CyrillicScript)
            return 1251;
        break;
    default:
        break;
    }
    return CodePageForLanguage(language);
}

namespace {

int &ansiOverride()
{
    static int codePage = 0;
    return codePage;
}

const char *codecName(int codePage)
{
    switch (codePage) {
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 874: return "windows-874";
    case 932: return "windows-31j";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    default: return nullptr;
    }
}

bool isSingleByte(int codePage)
{
    return (codePage >= 1250 && codePage <= 1258) || codePage == 874;
}

// Windows-1252 bytes 0x80..0x9F; the five undefined ones stay the C1 controls.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A single-byte code page as two tables: byte to UTF-16 and back. A byte the
// code page leaves undefined decodes as the code point of the same value, so
// every byte reads and a re-read gives the same text. The way back covers all
// UTF-16 units, "?" for those the code page cannot hold, so encoding is one
// look-up per unit.
struct SingleByteTable {
    std::array<char16_t, 256> toUnicode{};
    std::array<uchar, 0x10000> fromUnicode{};
};

std::unique_ptr<SingleByteTable> buildTable(int codePage)
{
    auto table = std::make_unique<SingleByteTable>();
    for (int b = 0; b < 256; ++b)
        table->toUnicode[std::size_t(b)] = char16_t(b);
    if (codePage == 1252) {
        for (int b = 0x80; b < 0xA0; ++b)
            table->toUnicode[std::size_t(b)] = Cp1252High[std::size_t(b - 0x80)];
    } else if (const char *name = codecName(codePage)) {
        for (int b = 0x80; b < 256; ++b) {
            QStringDecoder decoder(name);
            if (!decoder.isValid())
                break;
            const char byte = char(b);
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            if (!decoder.hasError() && s.size() == 1 && s[0] != QChar::ReplacementCharacter)
                table->toUnicode[std::size_t(b)] = s[0].unicode();
        }
    }
    table->fromUnicode.fill(uchar('?'));
    // From the top down, so a character two bytes decode to writes as the lower.
    for (int b = 255; b >= 0; --b)
        table->fromUnicode[table->toUnicode[std::size_t(b)]] = uchar(b);
    return table;
}

QMutex &codecMutex()
{
    static QMutex mutex;
    return mutex;
}

const SingleByteTable &lockedSingleByteTable(int codePage)
{
    static std::map<int, std::unique_ptr<SingleByteTable>> tables;
    QMutexLocker lock(&codecMutex());
    auto &slot = tables[codePage];
    if (!slot)
        slot = buildTable(codePage);
    return *slot;
}

// Tables live as long as the program, and a thread nearly always asks for the
// code page it asked for last, so that one is kept without taking the lock.
const SingleByteTable &singleByteTable(int codePage)
{
    thread_local int lastCodePage = 0;
    thread_local const SingleByteTable *last = nullptr;
    if (codePage != lastCodePage || !last) {
        last = &lockedSingleByteTable(codePage);
        lastCodePage = codePage;
    }
    return *last;
}

// Whether a code page is written through a multi-byte converter of this system.
bool hasMultiByteCodec(int codePage)
{
    if (isSingleByte(codePage))
        return false;
    const char *name = codecName(codePage);
    if (!name)
        return false;
    static std::map<int, bool> known;
    QMutexLocker lock(&codecMutex());
    const auto it = known.find(codePage);
    if (it != known.end())
        return it->second;
    return known[codePage] = QStringEncoder(name).isValid();
}

// Encodes one character of a multi-byte code page, "?" when it has no form
// there that decodes back to itself: nothing is silently replaced by a
// look-alike or by the converter's own substitution bytes.
QByteArray encodeMultiByteCharacter(const char *name, QStringView ch)
{
    QStringEncoder encoder(name);
    const QByteArray bytes = encoder.encode(ch);
    if (encoder.hasError() || bytes.isEmpty())
        return QByteArrayLiteral("?");
    QStringDecoder decoder(name);
    const QString back = decoder.decode(bytes);
    if (decoder.hasError() || back != ch)
        return QByteArrayLiteral("?");
    return bytes;
}

QByteArray encodeMultiByte(QStringView text, int codePage)
{
    const char *name = codecName(codePage);
    QByteArray out;
    out.reserve(text.size());
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    // Converters are costly to make, so each character's bytes are kept for
    // the program's life (a code page has a bounded set of characters).
    static std::map<int, QHash<char32_t, QByteArray>> caches;
    QMutexLocker lock(&codecMutex());
    QHash<char32_t, QByteArray> &cache = caches[codePage];
    while (p < end) {
        if (*p < 0x80) {
            out.append(char(*p));
            ++p;
            continue;
        }
        const qsizetype len = (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) ? 2 : 1;
        const char32_t key = len == 2 ? QChar::surrogateToUcs4(p[0], p[1]) : char32_t(*p);
        auto it = cache.constFind(key);
        if (it == cache.constEnd())
            it = cache.insert(key, encodeMultiByteCharacter(name, QStringView(p, len)));
        out.append(*it);
        p += len;
    }
    return out;
}

// The code page a single-byte encoder writes for `codePage`.
int singleByteCodePage(int codePage)
{
    if (codePage == 0)
        codePage = AnsiCodePage();
    return isSingleByte(codePage) ? codePage : 1252;
}

} // namespace

TSingleByteEncoder::TSingleByteEncoder(int codePage)
    : FFromUnicode(singleByteTable(singleByteCodePage(codePage)).fromUnicode.data())
{
}

char *TSingleByteEncoder::Encode(QStringView text, char *out) const
{
    // Every code page here writes ASCII as itself; most text is nothing else,
    // so it is copied as such in the same pass that tells whether it is, and
    // written again through the table only when it is not.
    const char16_t *p = text.utf16();
    char16_t units = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        units |= p[i];
        out[i] = char(p[i]);
    }
    if (units < 0x80)
        return out + text.size();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t c = *p++;
        // A surrogate pair is one character and becomes one "?".
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p))
            ++p;
        *out++ = char(FFromUnicode[c]);
    }
    return out;
}

bool IsMultiByteCodePage(int codePage)
{
    return hasMultiByteCodec(codePage == 0 ? AnsiCodePage() : codePage);
}

int AnsiCodePage()
{
    if (ansiOverride() != 0)
        return ansiOverride();
    return CodePageForLocale(QLocale::system());
}

void SetAnsiCodePage(int codePage)
{
    ansiOverride() = codePage;
}

bool IsAscii(QByteArrayView bytes)
{
    // Eight bytes at a time; the high bits are gathered and tested once.
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    quint64 highBits = 0;
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        highBits |= word;
    }
    for (; p < end; ++p)
        highBits |= uchar(*p);
    return (highBits & 0x8080808080808080ULL) == 0;
}

bool IsAscii(QStringView text)
{
    const char16_t *p = text.utf16();
    char16_t units = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        units |= p[i];
    return units < 0x80;
}

QStringDecoder StrictUtf8Decoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
}

std::optional<QString> DecodeUtf8Strict(QByteArrayView bytes)
{
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder = StrictUtf8Decoder();
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString DecodeAnsi(QByteArrayView bytes, int codePage)
{
    if (codePage == 0)
        codePage = AnsiCodePage();
    if (!isSingleByte(codePage)) {
        if (const char *name = codecName(codePage)) {
            QStringDecoder decoder(name);
            if (decoder.isValid()) {
                if (bytes.isEmpty() || uchar(bytes.back()) < 0x80)
                    return decoder.decode(bytes);
                // The converter would keep a lead byte cut off at the end as
                // pending state and drop it; a line feed after it makes it read.
                QByteArray terminated;
                terminated.reserve(bytes.size() + 1);
                terminated.append(bytes.data(), bytes.size());
                terminated.append('\n');
                QString text = decoder.decode(terminated);
                if (text.endsWith(u'\n'))
                    text.chop(1);
                return text;
            }
        }
        codePage = 1252;
    }
    const SingleByteTable &table = singleByteTable(codePage);
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    const uchar *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = table.toUnicode[in[i]];
    return text;
}

QByteArray EncodeAnsi(const QString &text, int codePage)
{
    if (codePage == 0)
        codePage = AnsiCodePage();
    if (hasMultiByteCodec(codePage))
        return encodeMultiByte(text, codePage);
    QByteArray out(text.size(), Qt::Uninitialized);
    const char *end = TSingleByteEncoder(codePage).Encode(text, out.data());
    out.truncate(end - out.constData());
    return out;
}

QByteArray EncodeAscii7(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    char *o = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        o[i] = p[i] < 0x80 ? char(p[i]) : '?';
    return out;
}

} // namespace rtl
