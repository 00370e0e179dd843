#pragma once

#include <QString>

// Texts from a statement file or the settings can be of any length. A view
// shows only their head, so painting one never lays out more than a screen's
// worth of text.

// The most UTF-16 units of a text a grid cell or a label shows.
inline constexpr qsizetype DisplayTextLimit = 256;

// The first `limit` UTF-16 units of `text`, one fewer when the cut would
// leave half a surrogate pair; the whole text when it is not longer.
QString LeadingUnits(const QString &text, qsizetype limit);

// `text` as a view shows it: whole up to DisplayTextLimit units, else its
// leading units followed by an ellipsis that marks the cut.
QString BoundedDisplayText(const QString &text);
