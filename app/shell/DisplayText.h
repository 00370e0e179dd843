#pragma once

#include <QString>

// Texts from a statement file or the settings can be of any length. A view
// shows only their head, so painting one never lays out more than a screen's
// worth of text.

// The most UTF-16 units of a text a grid cell or a label shows.
inline constexpr qsizetype DisplayTextLimit = 256;

// `text` as a view shows it: whole up to DisplayTextLimit units, else its
// leading units followed by an ellipsis that marks the cut.
QString BoundedDisplayText(const QString &text);
