#pragma once

#include "core/model/ParsedTransaction.h"
#include "platform/DateTime.h"

#include <QString>

// Accounts join ParsedAccounts and, with their transactions, are destroyed at
// the unit's end after every test.
inline TParsedAccount *makeAccount(const QString &name = QString(), const QString &rawType = QString())
{
    auto *a = new TParsedAccount(QStringLiteral("statement.qfx"));
    a->SetAccountName(name);
    a->SetAccountRawType(rawType);
    return a;
}

// A transaction of 31 December 2018 in `a`, or in a new account.
inline TParsedTransaction *makeTransaction(TParsedAccount *a = nullptr)
{
    auto *t = new TParsedTransaction(a ? a : makeAccount());
    t->SetDate(rtl::EncodeDate(2018, 12, 31));
    return t;
}
