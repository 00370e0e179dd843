#include "core/model/ParserCommons.h"

#include "core/recognition/DateHelper.h"
#include "platform/Text.h"

#include <array>

void RemapTransaction(TParsedTransaction *T, quint8 PayeeAs, quint8 MemoAs, quint8 CheckAs, quint8 CategoryAs)
{
    // Only codes 1 to 5 choose a value; with none of them (the readers' usual
    // case) nothing is written and nothing need be copied.
    const auto chooses = [](quint8 as) { return as >= 1 && as <= 5; };
    if (!chooses(PayeeAs) && !chooses(MemoAs) && !chooses(CheckAs) && !chooses(CategoryAs))
        return;

    const QString oldCheck = T->CheckNum();
    const QString oldMemo = T->Memo();
    const QString oldPayee = T->Payee();
    const QString oldCategory = T->RawCategory();

    // The field is written even when it is its own old value, so the
    // setter's side effects still happen.
    auto choose = [&](quint8 as, QString &out) {
        switch (as) {
        case 1: out = oldCheck; return true;
        case 2: out = oldMemo; return true;
        case 3: out = oldPayee; return true;
        case 4: out = oldCategory; return true;
        case 5: out.clear(); return true;
        default: return false;
        }
    };

    QString v;
    if (choose(PayeeAs, v))
        T->SetPayee(v);
    if (choose(MemoAs, v))
        T->SetMemo(v);
    if (choose(CheckAs, v))
        T->SetCheckNum(v);
    if (choose(CategoryAs, v))
        T->SetRawCategory(v);
}

QString CleanupMemoForPayee(const QString &s)
{
    static const std::array<const char16_t *, 12> phrases = {
        u"On-line Banking bill payment to", u"DIRECT DEBIT PAYMENT TO", u"BILL PAYMENT TO", u"TRANSFER REFERENCE",
        u"CARD PAYMENT TO", u"BILL PAYMENT VIA FASTER PAYMENT TO", u"Direct Debit to", u"Credit Payment to",
        u"Debit Card Purchase at", u"Debit Card Purchase,", u"Online Bill Payment,", u"^"};

    QString r = s;
    for (const char16_t *phrase : phrases)
        r = rtl::StringReplace(r, QString::fromUtf16(phrase), QString(), rtl::ReplaceAll | rtl::IgnoreCase);
    r.replace(u'#', u' ');
    r = rtl::Trim(r);

    // A leading date word of at least 8 characters.
    const int p = rtl::Pos(QStringLiteral(" "), r);
    if (p > 8 && TDateHelper::IsDate(rtl::Copy(r, 1, p - 1), false))
        r = rtl::Copy(r, p + 1, int(r.size()));

    // A trailing blank and 10-character date; only a text long enough to hold
    // both is looked at.
    const qsizetype n = r.size();
    if (n > 11 && r.at(n - 11) == u' ' && TDateHelper::IsDate(r.right(10), false))
        r.chop(11);

    return rtl::Trim(r);
}
