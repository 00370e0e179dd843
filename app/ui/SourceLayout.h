#pragma once

#include "app/ui/SourceClusters.h"

#include <QFont>
#include <QHash>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextLayout;

// The drawn widths of text, in 1/64 of a pixel, cluster by cluster (see
// ClusterEnd). The characters drawn as blanks (DrawnText) are as wide as one.
class TTextWidths
{
public:
    // Measures the clusters that are not ASCII; a result is kept per cluster.
    using TMeasure = std::function<int(QStringView cluster)>;
    // True when a cluster may be drawn otherwise in a row than on its own:
    // another font draws it, or its script joins or reorders its letters.
    using TMayShape = std::function<bool(QStringView cluster)>;
    // The width of a row as it is drawn, shaped as one run.
    using TShapeRow = std::function<int(QStringView row)>;
    // The width of a cluster of shared characters (digits, blanks,
    // punctuation) drawn after `letter`, a cluster of a script other than
    // Latin: the text engine draws them in the font of that script.
    using TMeasureAfter = std::function<int(QStringView letter, QStringView shared)>;

    TTextWidths() = default;
    TTextWidths(const std::array<int, 128> &ascii, TMeasure measure, TMayShape mayShape = {}, TShapeRow shapeRow = {},
                TMeasureAfter measureAfter = {});
    // The widths as `font` draws them, with the fonts it falls back to.
    static TTextWidths OfFont(const QFont &font);

    int Ascii(char16_t c) const { return FAscii[c]; }
    // The width of every ASCII character when they all have one, else 0.
    int UniformAscii() const { return FUniformAscii; }
    struct TClusterMeasure {
        int Width = 0;
        bool MayShape = false;
        // Of shared characters (script Common or Inherited), which the text
        // engine draws in the font of the letters before them.
        bool Shared = false;
        QChar::Script Script = QChar::Script_Common; // of its first character
    };
    TClusterMeasure Cluster(QStringView cluster) const
    {
        if (cluster.size() == 1 && cluster[0].unicode() < 128) {
            const char16_t c = cluster[0].unicode();
            const bool letter = (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
            return {FAscii[c], false, !letter, letter ? QChar::Script_Latin : QChar::Script_Common};
        }
        return Measured(cluster);
    }
    // The width of `shared` (a cluster of shared characters) after `letter`,
    // a cluster of `script`; the width of its own for Latin.
    int After(QChar::Script script, QStringView letter, QStringView shared) const;
    // Whether rows can be shaped, and the width of one shaped; the widths of
    // the last rows shaped are kept, as lines of a statement often repeat.
    bool ShapesRows() const { return bool(FShapeRow); }
    int Row(QStringView row) const;

private:
    // The clusters other than one ASCII character, measured once.
    TClusterMeasure Measured(QStringView cluster) const;
    // Asks the measuring functions.
    TClusterMeasure Measure(QStringView cluster) const;

    std::array<int, 128> FAscii{};
    int FUniformAscii = 0;
    TMeasure FMeasure;
    TMayShape FMayShape;
    TShapeRow FShapeRow;
    TMeasureAfter FMeasureAfter;
    mutable std::vector<TClusterMeasure> FSingles; // by the code unit of a cluster of one; Width -1 unmeasured
    mutable QHash<QString, TClusterMeasure> FMeasured; // the other clusters
    mutable QString FLastMeasured; // and the last of them again, found without a key built
    mutable TClusterMeasure FLastMeasure;
    mutable QHash<QString, int> FShaped; // rows
    // Shared clusters after letters of another script, by script: those of
    // one unit by their code (-1 unmeasured), the others by their text.
    struct TAfterScript {
        std::vector<int> Singles;
        QHash<QString, int> Clusters;
    };
    mutable std::unordered_map<int, TAfterScript> FAfter;
};

// True when every unit of `text` is ASCII; the second shares a long text out
// among the processors.
bool IsAsciiText(QStringView text);
bool IsAsciiTextInPieces(QStringView text);
// Where the run of ASCII that starts at `from` ends: at the first unit that
// is not ASCII, or at the end.
qsizetype AsciiRunEnd(QStringView text, qsizetype from);
// The text a row draws, one unit for each unit of `text`: control characters,
// line and paragraph separators and object marks become blanks (the text
// engine would end the line or draw nothing there), a soft hyphen stays
// invisible (it would show as a hyphen at the end of a row).
QString DrawnText(QStringView text);
// One row shaped as it is drawn: one line, left to right, right-to-left runs
// in their order on it.
std::unique_ptr<QTextLayout> ShapedRow(QStringView row, const QFont &font);

// The lines of a text wrapped into rows by the drawn width of their
// characters: a row takes as many whole clusters as fit, and at least one;
// it holds at most one UTF-16 unit per pixel of its width (or the ASCII
// characters that fit, if more), so that clusters that draw nothing cannot
// make a row without end; a row with a cluster that may shape differently
// is shaped, and cut again at the last cluster that fits when it draws wider.
//
// Only what is asked for is laid out. Row counts come from the line lengths
// alone where every character is ASCII of one width, so a file of millions of
// lines is counted at once; every other line gets an estimate from its length
// and the widths of a sample of the text, corrected once the line is laid out
// (a line, or a stretch of a long one, is laid out whole once any row of it
// is needed). A line of other text longer than Stretch is laid out in
// stretches of about that length, each ending where a cluster surely ends,
// and no row crosses the end of a stretch: so a row far into a long line is
// found without laying out what comes before it.
class TSourceLayout
{
public:
    // A line longer than this is tested in pieces of its own.
    static constexpr qsizetype LongLine = qsizetype(1) << 20;
    // A line of other text longer than this is laid out in stretches.
    static constexpr qsizetype Stretch = qsizetype(1) << 14;

    // A row: its line and where it starts.
    struct TRow {
        qsizetype Line = 0;
        qsizetype Start = 0;
        auto operator<=>(const TRow &) const = default;
    };

    // Lays out `lines` (not owned; they must outlive the layout or the next
    // call) in rows of `width` (1/64 px).
    void Reset(const QStringList *lines, TTextWidths widths, int width);
    // The same lines again in rows of another width; the widths measured so far are kept.
    void SetWidth(int width);
    void Clear();

    // Counted rows: exact for the parts laid out, estimated for the rest.
    qint64 RowCount() const { return FRows.Total(); }
    qint64 FirstRowOf(qsizetype line) const { return FRows.Before(line); }
    // The line that holds counted row `row`.
    qsizetype LineOfRow(qint64 row) const;
    bool IsLaidOut(qsizetype line) const { return FLaidOut[size_t(line)]; }

    // The rows of a line, laid out whole if it was not (as for the next two).
    qint64 RowsOf(qsizetype line);
    // Where row `k` of a line starts.
    qsizetype RowStart(qsizetype line, qint64 k);
    // The row of a line that holds `offset` (the last row for its end).
    qint64 RowOf(qsizetype line, qsizetype offset);
    // Where the row starting at `start` ends.
    qsizetype RowEnd(qsizetype line, qsizetype start) const;
    // The measured width (1/64 px) from the row's start to `offset` in it;
    // a row is never wider than the layout's width unless it holds one cluster.
    int XOf(qsizetype line, qsizetype rowStart, qsizetype offset) const;

    // Rows found exactly, whatever is still estimated elsewhere; each lays
    // out only the parts of lines it reaches.
    // The row that holds `offset` of `line`.
    TRow RowAt(qsizetype line, qsizetype offset);
    // The counted row of `row`: exact within the part of the line that holds
    // it, estimated for what comes before.
    qint64 IndexOf(TRow row);
    // The row of counted row `index`: through the estimates to a part of a
    // line, which is laid out, and exact within it.
    TRow RowOfIndex(qint64 index);
    // Moves `row` by `count` rows (back when negative), exactly, as far as the
    // text goes; returns how many rows it moved.
    qint64 Move(TRow &row, qint64 count);
    // The last row of the text.
    TRow LastRow();
    // Lays out the parts of lines that hold `row` and the `count` rows after
    // it; returns how many rows there are from `row` on, up to `count`.
    qint64 LayOutFrom(TRow row, qint64 count);

    const TTextWidths &Widths() const { return FWidths; }
    int Width() const { return FWidth; }
    // How many times a part of a line (a line, or a stretch of a long one)
    // was laid out, whether or not it had been before.
    qint64 PartsLaidOut() const { return FPartsLaidOut; }

private:
    // Prefix sums of row counts that change one at a time (a Fenwick tree).
    class TRowSums
    {
    public:
        // Takes the counts; built in pieces at once where there are many.
        void Assign(std::vector<qint64> counts);
        qsizetype Size() const { return qsizetype(FTree.size()); }
        qint64 Total() const { return FTotal; }
        // The sum of the counts before `i`.
        qint64 Before(qsizetype i) const;
        qint64 At(qsizetype i) const;
        void Add(qsizetype i, qint64 delta);
        // The item whose counts hold `row`; the last one for rows beyond.
        qsizetype Find(qint64 row) const;

    private:
        std::vector<qint64> FTree; // item i sums the counts of the items (i & (i + 1)) to i
        qint64 FTotal = 0;
    };

    // A part of a line laid out on its own: the whole line, or a stretch.
    struct TPart {
        qsizetype From = 0;
        qsizetype To = 0;
        qsizetype Index = 0; // of the stretch; 0 for a whole line
    };
    // A line laid out in stretches.
    struct TStretches {
        std::vector<qsizetype> Ends; // of each stretch, the last at the line's end
        TRowSums Rows;
        std::vector<bool> LaidOut;
        qsizetype Left = 0; // stretches not laid out
    };
    // The row starts of a part laid out, kept for the parts last used.
    struct TPartRows {
        qsizetype Line = -1;
        qsizetype Index = 0;
        std::vector<qsizetype> Starts;
        quint64 Used = 0;
    };

    QStringView Line(qsizetype line) const { return (*FLines)[line]; }
    // Counts, estimates and stretches anew for FWidth.
    void Count();
    // Counts the lines of ASCII of one width; returns the others, by piece of work.
    std::vector<std::vector<qsizetype>> CountUniformLines(std::vector<qint64> &rows);
    void EstimateOtherLines(std::vector<qint64> &rows, const std::vector<std::vector<qsizetype>> &others);
    // ASCII characters of one width that fit a row; 0 when they differ.
    qsizetype UniformColumns() const;
    // The most UTF-16 units a row holds.
    qsizetype MaxRowUnits() const;
    qsizetype NextRowStart(QStringView text, qsizetype start) const;
    // The end of the last cluster of the row [start, end) that still fits
    // once shaped, the first at least.
    qsizetype ShapedRowEnd(QStringView text, qsizetype start, qsizetype end) const;
    // The rows of a line of ASCII of one width; Unmeasured for any other.
    qint64 UniformRows(QStringView text, bool ascii) const;
    // Rows estimated for `units` of text of which `other` are not ASCII.
    qint64 EstimatedRows(qsizetype units, qsizetype other) const;
    // Measures a sample of the lines that are not ASCII of one width.
    void MeasureSample(const std::vector<std::vector<qsizetype>> &others);
    // Cuts a long line into stretches and estimates their rows.
    TStretches CutInStretches(QStringView text) const;

    // A line of ASCII of one width, longer than a part: its rows follow from its length.
    bool IsUniformLong(qsizetype line) const;
    TPart PartAt(qsizetype line, qsizetype offset) const;
    TPart PartOf(qsizetype line, qsizetype index) const;
    qsizetype PartCount(qsizetype line) const;
    // The row starts of a part, laid out (and its count corrected) if it was not.
    const std::vector<qsizetype> &RowStarts(qsizetype line, qsizetype index);
    // The counted rows of the line before a part.
    qint64 RowsBefore(qsizetype line, qsizetype index) const;
    void LayOut(qsizetype line, qsizetype index, qint64 rows);

    static constexpr qint64 Unmeasured = -1;

    const QStringList *FLines = nullptr;
    TTextWidths FWidths;
    int FWidth = 0;
    TRowSums FRows; // by line
    std::vector<bool> FLaidOut; // by line: its count is exact
    std::unordered_map<qsizetype, TStretches> FStretched;
    std::array<TPartRows, 4> FPartRows;
    quint64 FUses = 0;
    qint64 FPartsLaidOut = 0;
    // Widths per unit of the sample, for the estimates (1/64 px).
    double FAsciiUnitWidth = 0;
    double FOtherUnitWidth = 0;
    double FClusterWidth = 0;
};
