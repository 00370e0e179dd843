#include "core/ofx/OFXReader.h"

#include "core/ofx/OFXParser.h"
#include "core/recognition/AmountHelper.h"
#include "platform/FormatSettings.h"
#include "platform/Text.h"
#include "platform/TextCodec.h"
#include "platform/TextFile.h"

#include <QStringView>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// The raw type texts that a statement aggregate gives its account.
QString rawTypeBank()
{
    return QStringLiteral("Bank");
}
QString rawTypeCreditCard()
{
    return QStringLiteral("Credit Card");
}
QString rawTypeInvestment()
{
    return QStringLiteral("Investment");
}

// What was collected for the open transaction: texts the record keeps, and
// dates and numbers read at once (absent when their value was empty).
struct TransactionValues {
    QString trnType, fitId, checkNum, uniqueId, uniqueIdType, optSellType, optBuyType, name, memo;
    QString action;
    std::optional<TDate> dtPosted, dtSettle, dtUser, dtTrade;
    std::optional<double> units, unitPrice, markup, commission, fees, amount;

    // As assigning a fresh set, without making one: a record fills a few only.
    void clear()
    {
        for (QString *text : {&trnType, &fitId, &checkNum, &uniqueId, &uniqueIdType, &optSellType, &optBuyType,
                              &name, &memo, &action})
            text->clear();
        for (std::optional<TDate> *date : {&dtPosted, &dtSettle, &dtUser, &dtTrade})
            date->reset();
        for (std::optional<double> *number : {&units, &unitPrice, &markup, &commission, &fees, &amount})
            number->reset();
    }
};

// A value's date, read when it comes rather than when the record ends: the
// reading depends on nothing else of the record.
std::optional<TDate> dateValue(QStringView text)
{
    return text.isEmpty() ? std::nullopt : std::optional<TDate>(TOFXParser::OFXStrToDate(text));
}

std::optional<double> amountValue(QStringView text)
{
    return text.isEmpty() ? std::nullopt : std::optional<double>(ConvertAmount(text));
}

class OFXReader
{
public:
    OFXReader(const QStringList &lines, const QString &filename, const TLoadCallback &load,
              const TImportItemCallback &view, TOFXFeedShape shape)
        : FLines(lines), FLoad(load), FView(view), FShape(shape)
    {
        const qsizetype slash = filename.lastIndexOf(u'/');
        FFileName = slash < 0 ? filename : filename.mid(slash + 1);
    }

    int run()
    {
        try {
            callLoad(0, 0);
            scan();
            report();
            dropCurrentIfEmpty();
        } catch (...) {
            // What was read stays in the model: the current account still gets
            // its balance and securities, or goes when it is empty. The end call
            // always comes; then the failure goes on to the caller.
            try {
                if (FCurrent != nullptr) {
                    if (FCurrent->HasTransactions())
                        completeAccount(FCurrent);
                    else
                        dropCurrentIfEmpty();
                }
            } catch (...) {
            }
            callLoad(2, 0);
            throw;
        }
        callLoad(2, 0);
        return FCount;
    }

private:
    bool callLoad(int mode, int progress)
    {
        // An absent callback lets the read go on.
        return !FLoad || FLoad(mode, progress);
    }

    // ---- the loop over the items ----

    // The loop of passes: each pass asks the load callback, cuts a piece of
    // the text and handles the item that is complete (the feed does the
    // cutting, maybe ahead on a thread of its own, and tells how many passes
    // came before each item). A False from the load callback ends it.
    void scan()
    {
        TOFXItemFeed feed(FLines, FShape); // stops and waits for its thread whatever way this ends
        for (;;) {
            TOFXItemBatch &batch = feed.Next();
            for (TOFXItem &item : batch.FItems) {
                if (!allowPasses(item.FPasses) || !handleAsTheLoopDoes(item))
                    return;
            }
            if (!allowPasses(batch.FTrailingPasses))
                return;
            if (batch.FFailure)
                std::rethrow_exception(batch.FFailure);
            if (batch.FLast)
                return;
        }
    }

    // The load callback's step call of as many passes; false when it ends the scan.
    bool allowPasses(int passes)
    {
        for (int i = 0; i < passes; ++i) {
            if (!callLoad(1, FCount))
                return false;
        }
        return true;
    }

    // Handles the item, and again in a pass of its own each time the handling
    // asks for it, as long as the loop goes on. False when the load callback
    // ends the scan.
    bool handleAsTheLoopDoes(TOFXItem &item)
    {
        FItem = &item;
        FTag = item.FTag;
        bool goesOn = true;
        for (;;) {
            FHandleAgain = false;
            handleItem();
            if (!FHandleAgain || !item.FScanGoesOn)
                break;
            value(); // kept as the loop keeps it while the next pass reads on
            if (!callLoad(1, FCount)) {
                goesOn = false;
                break;
            }
        }
        // The model may share the item's own string: let go of it here, so
        // that such strings are released on this thread only, not by the
        // cutting thread when it fills the batch again.
        if (item.FOwned)
            item.FOwnText = QString();
        return goesOn;
    }

    // The current value as it lies in the text (or in the item's own string).
    QStringView valueText() const { return FItem->FValue; }

    // The current value as a string of its own.
    const QString &value()
    {
        TOFXItem &item = *FItem;
        if (!item.FOwned) {
            item.FOwnText = item.FValue.toString();
            item.FValue = item.FOwnText;
            item.FOwned = true;
        }
        item.FMade = true;
        return item.FOwnText;
    }

    // The current value as the copy transactions share (see RecurringText),
    // for values they store shared anyway: made only when none equal is kept.
    QString recurringValue() { return FItem->FMade ? FItem->FOwnText : RecurringText(FItem->FValue); }

    // A name or memo with its entities converted, unless the cut did it.
    QString CleanedValue() { return FItem->FCleaned ? FItem->FOwnText : ConvertSpecialCharacters(recurringValue()); }

    // ---- handling an item ----

    void handleItem()
    {
        const TOFXTagInfo &info = *FTag;
        const TOFXTag tag = info.FTag;

        // A tag that no rule below acts on (such as the closing tag of every
        // value in an XML statement): of all the steps only the one for items
        // outside a statement has an effect. The security list has nothing
        // due, as it settles what falls due at once.
        if (tag == TOFXTag::Other && !info.FBegins && !info.FEnds) {
            if (!FInStatement)
                dropCurrentIfEmpty();
            return;
        }

        handleSecurityList(tag);

        switch (tag) {
        case TOFXTag::StmtRs:
        case TOFXTag::CcStmtRs:
        case TOFXTag::InvStmtRs:
            openStatement(tag);
            break;
        case TOFXTag::BankTranList:
            if (!FInStatement)
                openStatement(tag);
            break;
        case TOFXTag::StmtRsEnd:
        case TOFXTag::CcStmtRsEnd:
        case TOFXTag::InvStmtRsEnd:
            if (FInStatement) {
                endStatement();
            } else {
                // Tags that follow go to the current account, if there is one.
                FInStatement = true;
                FInCardTarget = false;
            }
            FInLedger = false;
            break;
        default:
            break;
        }

        if (!FInStatement) {
            dropCurrentIfEmpty();
            return;
        }
        if (!handleAccountTag(tag)) {
            if (info.FBegins)
                beginTransaction();
            else if (info.FEnds)
                endTransaction();
        }
        if (FInTransaction)
            handleTransactionField(tag);
    }

    void handleSecurityList(TOFXTag tag)
    {
        switch (tag) {
        case TOFXTag::SecList:
            FInSecList = true;
            clearSecurity();
            break;
        case TOFXTag::SecInfo:
            FSecurityDue = false;
            break;
        case TOFXTag::SecInfoEnd:
            FSecurityDue = true;
            break;
        case TOFXTag::SecListEnd:
            FInSecList = false;
            FSecurityDue = true;
            break;
        case TOFXTag::UniqueId:
            if (FInSecList)
                FSecId = value();
            break;
        case TOFXTag::UniqueIdType:
            if (FInSecList)
                FSecIdType = value();
            break;
        case TOFXTag::SecName:
            if (FInSecList)
                FSecName = value();
            break;
        case TOFXTag::Ticker:
            if (FInSecList)
                FSecTicker = value();
            break;
        default:
            break;
        }
        if (FSecurityDue) {
            if (!FSecId.isEmpty())
                RegisterSecurityLookup(FSecId, FSecIdType, FSecName, FSecTicker);
            clearSecurity();
            FSecurityDue = false;
        }
    }

    void clearSecurity()
    {
        FSecId.clear();
        FSecIdType.clear();
        FSecName.clear();
        FSecTicker.clear();
    }

    void openStatement(TOFXTag tag)
    {
        if (FInStatement) {
            // The same tag opens the next statement in the next pass.
            endStatement();
            FHandleAgain = true;
        } else {
            FInStatement = true;
            TParsedAccount *account = createAccount();
            switch (tag) {
            case TOFXTag::CcStmtRs:
                account->SetAccountType(AccountTypeCode::CreditCard);
                account->SetAccountRawType(rawTypeCreditCard());
                break;
            case TOFXTag::InvStmtRs:
                account->SetAccountType(AccountTypeCode::Investment);
                account->SetAccountRawType(rawTypeInvestment());
                break;
            default:
                account->SetAccountType(AccountTypeCode::Bank);
                account->SetAccountRawType(rawTypeBank());
                break;
            }
        }
        FInLedger = false;
    }

    void endStatement()
    {
        if (FInTransaction)
            finishTransaction();
        FInTransaction = false;
        FInStatement = false;
        FInCardTarget = false;
        FInBankTarget = false;
    }

    TParsedAccount *createAccount()
    {
        auto *account = new TParsedAccount(FFileName);
        FAccounts.push_back(account);
        FCurrent = account;
        return account;
    }

    // The account that account tags and finished transactions go to; created,
    // without a type, when a statement gave none.
    TParsedAccount *current()
    {
        return FCurrent != nullptr ? FCurrent : createAccount();
    }

    void dropCurrentIfEmpty()
    {
        if (FCurrent == nullptr || FCurrent->HasTransactions())
            return;
        const auto it = std::find(FAccounts.rbegin(), FAccounts.rend(), FCurrent);
        if (it != FAccounts.rend())
            FAccounts.erase(std::next(it).base());
        TParsedAccount *account = FCurrent;
        FCurrent = nullptr;
        delete account;
    }

    // True when the tag is one of the account rows (whether or not it changed anything).
    bool handleAccountTag(TOFXTag tag)
    {
        switch (tag) {
        case TOFXTag::AcctId:
            if (FInBankTarget)
                return true; // the other side of a transfer, not this account
            if (FInCardTarget)
                applyCardTarget(value());
            else
                current()->SetAccountID(value());
            return true;
        case TOFXTag::CcAcctTo:
            FInCardTarget = true;
            return true;
        case TOFXTag::CcAcctToEnd:
            FInCardTarget = false;
            return true;
        case TOFXTag::BankAcctTo:
            // The far side of a transfer: its ids describe another account,
            // so they must not overwrite the statement's own.
            FInBankTarget = FInTransaction;
            return true;
        case TOFXTag::BankAcctToEnd:
            FInBankTarget = false;
            return true;
        case TOFXTag::BankId:
            if (!FInBankTarget)
                current()->SetBankID(value());
            return true;
        case TOFXTag::BranchId:
            if (!FInBankTarget)
                current()->SetBranchID(value());
            return true;
        case TOFXTag::IntuBid:
            current()->SetIntuBID(value());
            return true;
        case TOFXTag::Org:
            current()->SetFinancialOrganization(value());
            return true;
        case TOFXTag::Fid:
            current()->SetFinancialOrganizationID(value());
            return true;
        case TOFXTag::AcctType:
            if (!FInBankTarget) {
                TParsedAccount *account = current();
                account->SetAccountName(value());
                account->SetAccountRawType(value());
                account->SetAccountType(TParsedAccount::GetAccountType(value()));
            }
            return true;
        case TOFXTag::CurDef:
            current()->SetCurrency(value());
            return true;
        case TOFXTag::LedgerBal:
            FInLedger = true;
            return true;
        case TOFXTag::AvailBal:
        case TOFXTag::LedgerBalEnd:
            FInLedger = false;
            return true;
        case TOFXTag::BalAmt:
            if (!FInLedger)
                return false;
            current()->SetRawBalance(ledgerBalanceText(value()));
            return true;
        default:
            return false;
        }
    }

    static QString ledgerBalanceText(const QString &value)
    {
        const QChar decimal = rtl::FormatSettings().DecimalSeparator;
        if (decimal == u'.')
            return value;
        QString text = value;
        const qsizetype dot = text.indexOf(u'.');
        if (dot >= 0)
            text[dot] = decimal;
        return text;
    }

    // A card target names the card a transaction belongs to; each change of
    // card starts a new account (not looked up among earlier ones).
    void applyCardTarget(const QString &card)
    {
        TParsedAccount *account = current();
        if (account->SubAccountID().isEmpty()) {
            account->SetSubAccountID(card);
            return;
        }
        if (account->SubAccountID() == card)
            return;
        TParsedAccount *source = account;
        TParsedAccount *copy = createAccount();
        copy->SetAccountID(source->AccountID());
        copy->SetAccountName(source->AccountName());
        copy->SetAccountRawType(source->AccountRawType());
        copy->SetAccountType(source->AccountType());
        copy->SetCurrency(source->Currency());
        copy->SetBankID(source->BankID());
        copy->SetBranchID(source->BranchID());
        copy->SetIntuBID(source->IntuBID());
        copy->SetSubAccountID(card);
    }

    void beginTransaction()
    {
        if (FInTransaction) {
            finishTransaction();
            FInTransaction = false;
            FHandleAgain = true;
            return;
        }
        FInTransaction = true;
        FValues.clear();
        FInBankTarget = false;
        const QString &text = FTag->FText;
        if (text != QLatin1String("<STMTTRN>"))
            FValues.action = text.mid(1, text.size() - 2);
    }

    void endTransaction()
    {
        if (FInTransaction)
            finishTransaction();
        FInTransaction = false;
        FInBankTarget = false;
    }

    void handleTransactionField(TOFXTag tag)
    {
        TransactionValues &v = FValues;
        switch (tag) {
        case TOFXTag::TrnType: v.trnType = recurringValue(); break;
        case TOFXTag::DtPosted: v.dtPosted = dateValue(valueText()); break;
        case TOFXTag::DtSettle: v.dtSettle = dateValue(valueText()); break;
        case TOFXTag::DtUser: v.dtUser = dateValue(valueText()); break;
        case TOFXTag::DtTrade: v.dtTrade = dateValue(valueText()); break;
        case TOFXTag::FitId: v.fitId = value(); break;
        case TOFXTag::CheckNum: v.checkNum = recurringValue(); break;
        case TOFXTag::UniqueId: v.uniqueId = value(); break;
        case TOFXTag::UniqueIdType: v.uniqueIdType = value(); break;
        case TOFXTag::Units: v.units = amountValue(valueText()); break;
        case TOFXTag::UnitPrice: v.unitPrice = amountValue(valueText()); break;
        case TOFXTag::Markup: v.markup = amountValue(valueText()); break;
        case TOFXTag::Commission: v.commission = amountValue(valueText()); break;
        case TOFXTag::OptSellType: v.optSellType = value(); break;
        case TOFXTag::OptBuyType: v.optBuyType = value(); break;
        case TOFXTag::Fees: v.fees = amountValue(valueText()); break;
        case TOFXTag::TrnAmt:
        case TOFXTag::Total: v.amount = amountValue(valueText()); break;
        case TOFXTag::Name: v.name = CleanedValue(); break;
        case TOFXTag::Memo: v.memo = CleanedValue(); break;
        default: break;
        }
    }

    void finishTransaction()
    {
        TParsedAccount *account = current();
        const TransactionValues &v = FValues;
        auto transaction = std::make_unique<TParsedTransaction>();
        TParsedTransaction *t = transaction.get();

        const std::optional<TDate> *dateRead = nullptr;
        for (const std::optional<TDate> *read : {&v.dtPosted, &v.dtUser, &v.dtSettle, &v.dtTrade}) {
            if (read->has_value()) {
                dateRead = read;
                break;
            }
        }
        if (dateRead != nullptr)
            t->SetDate(**dateRead);
        const TDate date = t->Date();
        t->SetInitiatedDate(v.dtUser.value_or(date));
        t->SetSettleDate(v.dtSettle.value_or(date));
        t->SetTradeDate(v.dtTrade.value_or(date));

        if (!v.optSellType.isEmpty())
            t->SetOptionSellType(v.optSellType);
        if (!v.optBuyType.isEmpty())
            t->SetOptionBuyType(v.optBuyType);
        if (v.amount) {
            // Zero counts as a withdrawal.
            if (*v.amount > 0)
                t->SetAmountIn(*v.amount);
            else
                t->SetAmountOut(-*v.amount);
        }
        if (!v.memo.isEmpty())
            t->SetMemo(v.memo);
        if (!v.name.isEmpty())
            t->SetPayee(v.name);
        if (!v.checkNum.isEmpty())
            t->SetCheckNum(v.checkNum);
        if (!v.fitId.isEmpty())
            t->SetReference(v.fitId);
        if (!v.action.isEmpty())
            t->SetInvestmentAction(v.action);
        if (!v.trnType.isEmpty())
            t->SetTransType(v.trnType);
        if (!v.uniqueId.isEmpty()) {
            t->SetSecurityID(v.uniqueId);
            t->SetSecurityType(v.uniqueIdType);
        }
        if (v.unitPrice)
            t->SetPrice(*v.unitPrice);
        if (v.commission)
            t->SetCommission(*v.commission);
        if (v.units)
            t->SetQuantity(*v.units);
        if (v.fees)
            t->SetFees(*v.fees);
        if (v.markup)
            t->SetMarkup(*v.markup);

        ++FCount;
        t->SetRow(FCount);
        account->AddTransaction(transaction.release());
        // The values are cleared when the next transaction begins.
    }

    // ---- after the scan ----

    static void completeAccount(TParsedAccount *account)
    {
        const TParsedTransactionList &transactions = account->Transactions();
        const bool backwards = transactions.Count() > 1 && transactions.First()->Date() > transactions.Last()->Date();
        account->ApplyBalance(backwards, backwards);
        account->PopulateSecurities();
    }

    void report()
    {
        constexpr int TextsAhead = 4;
        for (TParsedAccount *account : FAccounts) {
            completeAccount(account);
            const TParsedTransactionList &transactions = account->Transactions();
            // Indexes into the live list: the receiver owns what it is given
            // and may destroy or move it, which closes the gap at i.
            for (int i = 0; i < transactions.Count();) {
                // The transactions and their texts have gone cold since they
                // were read: what the next ones touch is fetched meanwhile.
                if (const TParsedTransaction *ahead = transactions.Items(i + 2 * TextsAhead))
                    ahead->PrefetchLines();
                if (const TParsedTransaction *ahead = transactions.Items(i + TextsAhead))
                    ahead->PrefetchTexts();
                TParsedTransaction *t = transactions.Items(i);
                t->EnhanceMemo();
                if (FView)
                    FView(t);
                if (!callLoad(1, i))
                    break;
                if (i < transactions.Count() && transactions.Items(i) == t)
                    ++i;
            }
        }
    }

    // The lines as they were given, whatever a callback does to the caller's list.
    const QStringList FLines;
    const TLoadCallback &FLoad;
    const TImportItemCallback &FView;
    const TOFXFeedShape FShape;
    QString FFileName;

    TOFXItem *FItem = nullptr;         // the item being handled
    const TOFXTagInfo *FTag = nullptr; // its tag
    bool FHandleAgain = false;

    // statements
    std::vector<TParsedAccount *> FAccounts; // created by this read, not owned
    TParsedAccount *FCurrent = nullptr;      // one of FAccounts, or none
    int FCount = 0;
    bool FInStatement = false;
    bool FInTransaction = false;
    bool FInCardTarget = false;
    bool FInBankTarget = false;
    bool FInLedger = false;
    TransactionValues FValues;

    // security list
    bool FInSecList = false;
    bool FSecurityDue = false;
    QString FSecId, FSecIdType, FSecName, FSecTicker;
};

} // namespace

int ReadOFXLines(const QStringList &lines, const QString &filename, const TLoadCallback &LoadCallback,
                 const TImportItemCallback &ViewCallback, TOFXFeedShape shape)
{
    OFXReader reader(lines, filename, LoadCallback, ViewCallback, shape);
    return reader.run();
}

int TOFXParser::ParseStrings(const QStringList &list, const QString &filename, const TLoadCallback &LoadCallback,
                             const TImportItemCallback &ViewCallback)
{
    // Cutting ahead only pays where another processor can run it.
    TOFXFeedShape shape;
    shape.FThreaded = QThread::idealThreadCount() > 1;
    return ReadOFXLines(list, filename, LoadCallback, ViewCallback, shape);
}

int TOFXParser::ParseFile(const QString &filename, const TLoadCallback &LoadCallback,
                          const TImportItemCallback &ViewCallback)
{
    const rtl::TStatementLines read = rtl::LoadStatementLines(filename);
    if (read.Status != rtl::LoadStatus::Ok)
        throw std::runtime_error(QStringLiteral("Could not load file %1").arg(filename).toStdString());
    return ParseStrings(read.Lines, filename, LoadCallback, ViewCallback);
}
