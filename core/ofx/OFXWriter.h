#pragma once

// The OFX writer's members are declared in TOFXParser (OFXParser.h); these
// are the unit-level parts that go with them.
#include "core/ofx/OFXParser.h"

#include <QString>

// "&", "<" and ">" as entities, in one pass (an entity in the input is escaped again).
QString EscapeOFXString(const QString &s);

// Advances the process-wide row counter and returns its new value.
int RowCounter();

// Start values of the writer options, the recorded variant positions and the
// row counter; part of the OFXParser unit's start.
void InitializeOFXWriterOptions();
// Releases the text options; part of the OFXParser unit's end.
void FinalizeOFXWriterOptions();
