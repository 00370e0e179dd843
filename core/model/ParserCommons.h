#pragma once

#include "core/model/ParsedTransaction.h"

#include <QString>

// Post-processing of imported text fields.

// Reassigns payee, memo, check number and raw category from one another. Each
// choice: 0 unchanged, 1 the old check number, 2 the old memo, 3 the old
// payee, 4 the old raw category, 5 empty, anything else unchanged. All values
// come from the fields as they were before the call, so two can be swapped.
void RemapTransaction(TParsedTransaction *T, quint8 PayeeAs, quint8 MemoAs, quint8 CheckAs, quint8 CategoryAs);

// A payee derived from a memo: the stock phrases banks put in front of the
// real payee, "^", "#" and a leading or trailing date removed.
QString CleanupMemoForPayee(const QString &s);
