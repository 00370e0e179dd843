#include "platform/spreadsheet/NumberFormats.h"

namespace rtl {

bool IsBuiltInDateFormat(int formatId)
{
    // 14-17 and 22 everywhere; 27-31, 36 and 50-58 in the East Asian locales
    // (their 32-35 are times of day).
    return (formatId >= 14 && formatId <= 17) || formatId == 22 || (formatId >= 27 && formatId <= 31)
           || formatId == 36 || (formatId >= 50 && formatId <= 58);
}

namespace {

enum class Token { None, Hour, Minute, Second, Other };

char16_t Lower(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : u;
}

} // namespace

bool IsDateFormatCode(QStringView code)
{
    Token previous = Token::None;
    bool pendingMonthOrMinute = false; // an "m" run whose meaning the next token decides
    const auto settlePending = [&](Token next) {
        // "m" before seconds is minutes; otherwise, unless it followed an hour, a month.
        const bool month = pendingMonthOrMinute && next != Token::Second;
        pendingMonthOrMinute = false;
        return month;
    };

    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = Lower(code[i]);
        if (c == '"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? n : close;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // the next character is literal (or a padding/fill character)
        } else if (c == '[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QStringView inside = code.mid(i + 1, (close < 0 ? n : close) - i - 1);
            // Elapsed time: [h], [mm], [ss]; anything else is a colour, condition or locale.
            if (!inside.isEmpty()) {
                const char16_t first = Lower(inside[0]);
                const Token t = first == 'h' ? Token::Hour : first == 's' ? Token::Second
                                : first == 'm'                ? Token::Minute
                                                              : Token::None;
                if (t != Token::None) {
                    if (settlePending(t))
                        return true;
                    previous = t;
                }
            }
            i = close < 0 ? n : close;
        } else if (c == 'a') {
            // "AM/PM" and "A/P" mark a twelve-hour clock; their "M" is no month.
            if (code.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0)
                i += 4;
            else if (code.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0)
                i += 2;
        } else if (c == 'd' || c == 'y') {
            return true;
        } else if (c == 'h' || c == 's') {
            const Token t = c == 'h' ? Token::Hour : Token::Second;
            if (settlePending(t))
                return true;
            previous = t;
            while (i + 1 < n && Lower(code[i + 1]) == c)
                ++i;
        } else if (c == 'm') {
            if (settlePending(Token::Other))
                return true;
            while (i + 1 < n && Lower(code[i + 1]) == 'm')
                ++i;
            if (previous == Token::Hour)
                previous = Token::Minute; // "h:mm"
            else
                pendingMonthOrMinute = true;
        }
    }
    return settlePending(Token::None);
}

} // namespace rtl
