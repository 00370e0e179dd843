#pragma once

#include "ParsedTransaction.h"

#include <QString>
#include <QStringList>

#include <vector>

// The lines of a whole QIF file for one target: the AutoSwitch account list
// (when the target writes account blocks), one "!Type:Security" block per
// distinct security name with a ticker, then per run of consecutive
// transactions of one account its "!Type:" header and records.
// `chosenDateFormat` is the date pattern used when the target fixes none. Sets
// the writer's date format and its category limit, as a conversion does.
QStringList AssembleQIFFile(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                            const QString &chosenDateFormat);
