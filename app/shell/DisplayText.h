#pragma once

#include <QString>

// Texts from a statement file or the settings can be of any length and hold
// any character. A view shows only their head, so painting one never lays out
// more than a screen's worth of text, and it shows every character on one
// line: the grid, the labels, their tooltips and the Source tab alike.

// The most UTF-16 units of a text a grid cell or a label shows.
inline constexpr qsizetype DisplayTextLimit = 256;
// The most a tooltip shows: a whole label of any sensible length, still
// bounded so no text slows a tooltip down.
inline constexpr qsizetype ToolTipTextLimit = 4096;

// The unit drawn for the UTF-16 unit `c`, one for one, so places in the text
// and in what is drawn stay the same: a control character (C0, DEL, C1, NEL
// among them), a line or paragraph separator and an object mark show as a
// blank, as the text engine would end the line or draw nothing there; a soft
// hyphen becomes a zero-width no-break space, as it would otherwise show as a
// hyphen the text does not hold where a line ends or a cut falls.
char16_t ShownUnit(char16_t c);
// `text` with every unit as ShownUnit draws it (still shared when no unit
// changes).
QString ShownText(QString text);

// `text` as a view shows it: whole up to `limit` units, else its leading units
// followed by an ellipsis that marks the cut; every unit as ShownUnit draws it.
// Cut first, so the work is bounded by `limit` whatever the text's length.
QString BoundedDisplayText(const QString &text, qsizetype limit = DisplayTextLimit);
