#include "platform/Splitting.h"

namespace rtl {

namespace {

// U+0000 counts with the control characters, so text holding one is neither cut
// short nor read forever.
inline bool isBlankOrControl(char16_t c)
{
    return c <= 0x20;
}

} // namespace

QStringList SplitDelimitedText(const QString &text, QChar delimiter)
{
    QStringList items;
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *const end = p + text.size();
    const char16_t delim = delimiter.unicode();
    constexpr char16_t quote = u'"';

    while (p < end && isBlankOrControl(*p))
        ++p;
    while (p < end) {
        if (*p == quote) {
            // Runs to the closing quote; two quotes inside stand for one. Without
            // a closing quote the item runs to the end of the text.
            QString item;
            ++p;
            while (p < end) {
                const char16_t *q = p;
                while (q < end && *q != quote)
                    ++q;
                item.append(QStringView(p, q - p));
                if (q >= end) {
                    p = end;
                    break;
                }
                if (q + 1 < end && q[1] == quote) {
                    item.append(QChar(quote));
                    p = q + 2;
                    continue;
                }
                p = q + 1;
                break;
            }
            items.append(item);
        } else {
            const char16_t *start = p;
            while (p < end && !isBlankOrControl(*p) && *p != delim)
                ++p;
            items.append(QStringView(start, p - start).toString());
        }
        while (p < end && isBlankOrControl(*p))
            ++p;
        if (p < end && *p == delim) {
            if (p + 1 >= end)
                items.append(QString());
            do {
                ++p;
            } while (p < end && isBlankOrControl(*p));
        }
    }
    return items;
}

QStringList SplitCommaText(const QString &text)
{
    return SplitDelimitedText(text, QChar(u','));
}

} // namespace rtl
