#pragma once

#include "core/model/ParsedTransaction.h"

#include <QByteArray>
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

// The same file as bytes: exactly rtl::EncodeLines(AssembleQIFFile(...),
// rtl::TextEncoding::Ansi, codePage), one LF after every line, "?" for what the
// code page cannot hold, 0 meaning the ANSI code page. Written record by record,
// so the lines of a large file never exist all at once.
QByteArray EncodeQIFFile(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                         const QString &chosenDateFormat, int codePage);

// EncodeQIFFile with the records written in `stretches` stretches of
// consecutive transactions at the same time, each on a thread of its own. The
// bytes are the same for any number; EncodeQIFFile takes as many as the
// processor runs at once when the file is long enough to be worth it.
QByteArray EncodeQIFFileInStretches(const std::vector<TParsedTransaction *> &transactions, quint8 target,
                                    const QString &chosenDateFormat, int codePage, int stretches);
