#pragma once

#include "platform/TextFile.h"

#include <QFile>
#include <QStringList>

#include <bit>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Reading a text file's bytes as lines: the file is cut into pieces that are
// decoded and cut into lines at once, each on a thread of its own.
namespace rtl {

// How the bytes of a text become its characters. In all three a CR or LF byte
// is never part of a longer character, so a text may be cut after a line break
// and its parts decoded one by one. A multi-byte code page can be cut nowhere
// else: its characters cannot be told apart from their second bytes.
enum class TCharset { Utf8, SingleByte, MultiByte };

struct TDecoding {
    TCharset Charset = TCharset::Utf8;
    int CodePage = 0;
};

// Reads the rest of an open file as lines that share the storage of their
// blocks of text, in pieces of about `pieceBytes` bytes, or with 0 in as many
// pieces as are worth a thread. `lines` is left empty on failure.
LoadStatus ReadRestAsLines(QFile &file, const TDecoding &decoding, qint64 pieceBytes, QStringList &lines);

// The first CR or LF in [p, end), or `end`. Eight units at a time where the
// processor allows, as lines are short and the text is long.
template <typename Unit>
    requires std::is_same_v<std::remove_const_t<Unit>, char16_t>
inline Unit *FindLineBreak(Unit *p, Unit *const end)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    for (; end - p >= 8; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(units, lf), _mm_cmpeq_epi16(units, cr));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    while (p < end && *p != u'\n' && *p != u'\r')
        ++p;
    return p;
}

} // namespace rtl
