#pragma once

#include <QString>
#include <QStringView>

// Recognition of the amount texts of statements and the number pattern that
// amounts are printed with.

// Recognises the amount in `s`. On success `Value` holds it; on failure the
// result is false and `Value` is 0. `Strict` false lets recognition discard
// characters before and after the number; true keeps them, so that letters
// around the number make recognition fail.
bool TryConvertAmount(const QString &s, double &Value, bool Strict);
// The same for a view of the text.
bool TryConvertAmount(QStringView s, double &Value, bool Strict);

// TryConvertAmount by the general rules only, without the shortcut for plain
// numbers; both must always agree.
bool TryConvertAmountGenerally(const QString &s, double &Value, bool Strict);

// TryConvertAmount without `Strict`; a text that cannot be read yields 0.
double ConvertAmount(const QString &s);
// The same for a view of the text.
double ConvertAmount(QStringView s);

// "0." followed by `decimals` zeros (at most 13), ";-", and the same again:
// 2 gives "0.00;-0.00".
QString PrepareAmountFormat(quint8 decimals);
