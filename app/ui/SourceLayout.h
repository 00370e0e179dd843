#pragma once

#include <QFont>
#include <QHash>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <unordered_map>
#include <vector>

// The drawn widths of text, in 1/64 of a pixel, cluster by cluster: a
// character with the combining marks and joined characters that follow it,
// a surrogate pair counted as one character. Control characters are drawn
// as blanks, so they are as wide as one.
class TTextWidths
{
public:
    // Measures the clusters that are not ASCII; a result is kept per cluster.
    using TMeasure = std::function<int(QStringView cluster)>;

    TTextWidths() = default;
    TTextWidths(const std::array<int, 128> &ascii, TMeasure measure);
    // The widths as `font` draws them, with the fonts it falls back to.
    static TTextWidths OfFont(const QFont &font);

    int Ascii(char16_t c) const { return FAscii[c]; }
    // The width of every ASCII character when they all have one, else 0.
    int UniformAscii() const { return FUniformAscii; }
    int Cluster(QStringView cluster) const;

private:
    std::array<int, 128> FAscii{};
    int FUniformAscii = 0;
    TMeasure FMeasure;
    mutable std::vector<int> FSingles;  // by the code unit of a cluster of one; -1 unmeasured
    mutable QHash<QString, int> FMeasured; // the other clusters
};

// Where the cluster that starts at `at` ends: never inside a surrogate pair,
// nor between a character and its combining marks, nor after a joiner.
qsizetype ClusterEnd(QStringView text, qsizetype at);
// True when every unit of `text` is ASCII; the second shares a long text out
// among the processors.
bool IsAsciiText(QStringView text);
bool IsAsciiTextInPieces(QStringView text);
// Where the run of ASCII that starts at `from` ends: at the first unit that
// is not ASCII, or at the end.
qsizetype AsciiRunEnd(QStringView text, qsizetype from);
// The text a row draws: control characters become blanks.
QString DrawnText(QStringView text);

// The lines of a text wrapped into rows by the drawn width of their
// characters: a row takes as many whole clusters as fit, and at least one.
// Row counts come from the line lengths alone where every character is ASCII
// of one width, so a file of millions of lines is laid out at once; other
// lines are measured cluster by cluster, and a long one keeps the start of
// every 64th row so that any row of it is found without measuring it all.
class TSourceLayout
{
public:
    // A line longer than this is tested in pieces of its own.
    static constexpr qsizetype LongLine = qsizetype(1) << 20;

    // Lays out `lines` (not owned; they must outlive the layout or the next
    // call) in rows of `width` (1/64 px).
    void Reset(const QStringList *lines, TTextWidths widths, int width);
    void Clear();

    qint64 RowCount() const { return FRowStart.empty() ? 0 : FRowStart.back(); }
    qint64 FirstRowOf(qsizetype line) const { return FRowStart[size_t(line)]; }
    qint64 RowsOf(qsizetype line) const { return FRowStart[size_t(line) + 1] - FRowStart[size_t(line)]; }
    // The line that holds `row`.
    qsizetype LineOfRow(qint64 row) const;
    // Where row `k` of a line starts, and where the row starting at `start` ends.
    qsizetype RowStart(qsizetype line, qint64 k) const;
    qsizetype RowEnd(qsizetype line, qsizetype start) const;
    // The measured width (1/64 px) from the row's start to `offset` in it;
    // a row is never wider than the layout's width unless it holds one cluster.
    int XOf(qsizetype line, qsizetype rowStart, qsizetype offset) const;

    const TTextWidths &Widths() const { return FWidths; }
    int Width() const { return FWidth; }

private:
    static constexpr qint64 CheckpointEvery = 64;
    static constexpr qint64 Unmeasured = -1;

    QStringView Line(qsizetype line) const { return (*FLines)[line]; }
    // ASCII characters of one width that fit a row; 0 when they differ.
    qsizetype UniformColumns() const;
    qsizetype NextRowStart(QStringView text, qsizetype start) const;
    // The rows of a line of ASCII of one width; Unmeasured for any other.
    qint64 UniformRows(QStringView text, bool ascii) const;
    // The rows of a line measured cluster by cluster.
    qint64 CountRows(qsizetype line);

    const QStringList *FLines = nullptr;
    TTextWidths FWidths;
    int FWidth = 0;
    std::vector<qint64> FRowStart; // first row of each line, plus the total at the end
    // Of the long lines measured cluster by cluster: the start of rows 64, 128, ...
    std::unordered_map<qsizetype, std::vector<qsizetype>> FCheckpoints;
};
