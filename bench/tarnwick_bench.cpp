// Runs the road of one conversion without a window, with the library's own
// code, and reports how long each phase took (the QIF file is assembled
// straight into the bytes of the ANSI code page, so "assemble" includes the
// encoding):
//
//   tarnwick-bench [--target N] [--date-format PATTERN]
//                  [--date-order m/d/y|d/m/y|y/m/d] [--out FILE] FILE...
//
// All FILEs form one selection, loaded in order into one transaction list,
// exactly as the main window loads a multiple choice of its open dialog.

#include "core/UnitLifecycle.h"
#include "core/importing/ParserHelper.h"
#include "core/model/ParsedTransaction.h"
#include "core/qif/QIFFileAssembly.h"
#include "core/qif/QIFParser.h"
#include "platform/TextCodec.h"
#include "platform/TextFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Phases in the order they are reported; a phase may run once per file.
class Phases {
public:
    class Scope {
    public:
        Scope(Phases &p, int index) : p_(p), index_(index), start_(Clock::now()) {}
        ~Scope() { p_.seconds_[size_t(index_)] += std::chrono::duration<double>(Clock::now() - start_).count(); }

    private:
        Phases &p_;
        int index_;
        Clock::time_point start_;
    };

    int add(const char *name)
    {
        names_.push_back(name);
        seconds_.push_back(0);
        return int(names_.size()) - 1;
    }
    Scope time(int index) { return Scope(*this, index); }
    void print() const
    {
        for (size_t i = 0; i < names_.size(); ++i)
            std::printf("phase %s %.6f\n", names_[i], seconds_[i]);
    }

private:
    std::vector<const char *> names_;
    std::vector<double> seconds_;
};

long peakRssKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

int usage(const char *why)
{
    if (why)
        std::fprintf(stderr, "tarnwick-bench: %s\n", why);
    std::fprintf(stderr,
                 "usage: tarnwick-bench [--target N] [--date-format PATTERN]\n"
                 "                      [--date-order m/d/y|d/m/y|y/m/d] [--out FILE] FILE...\n");
    return 2;
}

// The window's transaction list: it owns every transaction an import hands over.
using TransactionList = std::vector<std::unique_ptr<TParsedTransaction>>;

// Completes security details from the registry for every transaction that
// names a security or carries its id but has no ticker yet.
void populateMoreTransactionDetails(const TransactionList &transactions)
{
    for (const auto &T : transactions) {
        if ((!T->SecurityName().isEmpty() || !T->SecurityID().isEmpty()) && T->Ticker().isEmpty())
            T->PopulateSecurityByName();
    }
}

// What building a mapping row does to an account when no choice was saved:
// a QIF account type from its type code, and a name when it has none.
void mapAccount(TParsedAccount *A, int row)
{
    const quint8 code = A->AccountType();
    A->SetTargetAccountRawType(TQIFParser::QIFAccountTypeOfCode(code));
    if (A->AccountName().isEmpty()) {
        QString name = code == AccountTypeCode::CreditCard ? QStringLiteral("CreditCard")
                     : code == AccountTypeCode::Cash       ? QStringLiteral("Cash")
                     : code == AccountTypeCode::Investment ? QStringLiteral("Investments")
                                                           : QStringLiteral("Checking");
        if (row > 0)
            name += QString::number(row);
        A->SetAccountName(name);
        A->SetTargetAccountName(name);
    }
}

// Merges accounts that carry the same label (case ignored) into the first of
// them, in list order, then gives every new account its mapping row.
// An account's label does not change during the merge, so it is computed once
// per account rather than once per transaction.
void updateAccountMapping(const TransactionList &transactions, std::vector<TParsedAccount *> &mappedAccounts)
{
    QHash<QString, TParsedAccount *> byLabel;  // case-folded label -> first account
    std::vector<TParsedAccount *> inserted;     // map entries in insertion order
    QHash<TParsedAccount *, TParsedAccount *> target;
    for (const auto &T : transactions) {
        TParsedAccount *A = T->GetAccount();
        auto known = target.constFind(A);
        TParsedAccount *to;
        if (known != target.constEnd()) {
            to = known.value();
        } else {
            const QString label = A ? A->AccountLabel().toCaseFolded() : QString();
            auto first = byLabel.constFind(label);
            if (first == byLabel.constEnd()) {
                byLabel.insert(label, A);
                inserted.push_back(A);
                to = A;
            } else {
                to = first.value();
            }
            target.insert(A, to);
        }
        if (to != A)
            T->SwitchAccount(to);
    }
    for (TParsedAccount *A : inserted) {
        if (!A || std::find(mappedAccounts.begin(), mappedAccounts.end(), A) != mappedAccounts.end())
            continue;
        mappedAccounts.push_back(A);
        mapAccount(A, int(mappedAccounts.size()) - 1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    int target = 2;
    QString dateFormat = QStringLiteral("MM/DD'YYYY");
    QString dateOrder = QStringLiteral("m/d/y");
    QString outPath;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--target" || a == "--date-format" || a == "--date-order" || a == "--out") {
            const char *v = value();
            if (!v)
                return usage((a + " needs a value").c_str());
            if (a == "--target") {
                char *end = nullptr;
                long t = std::strtol(v, &end, 10);
                if (*v == '\0' || *end != '\0' || t < 0 || t > 13)
                    return usage("--target must be 0 to 13");
                target = int(t);
            } else if (a == "--date-format") {
                dateFormat = QString::fromLocal8Bit(v);
            } else if (a == "--date-order") {
                dateOrder = QString::fromLocal8Bit(v);
                if (dateOrder != u"m/d/y" && dateOrder != u"d/m/y" && dateOrder != u"y/m/d")
                    return usage("--date-order must be m/d/y, d/m/y or y/m/d");
            } else {
                outPath = QString::fromLocal8Bit(v);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else {
            files << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (files.isEmpty())
        return usage("no statement file given");

    UnitLifecycle::InitializeCoreUnits();

    Phases phases;
    const int pRead = phases.add("read");
    const int pImport = phases.add("import");
    const int pSecurities = phases.add("securities");
    const int pMerge = phases.add("merge");
    const int pAssemble = phases.add("assemble"); // straight into ANSI bytes
    const int pWrite = phases.add("write");
    const int pDestroy = phases.add("destroy");

    int failures = 0;
    TransactionList transactions;
    std::vector<TParsedAccount *> mappedAccounts; // not owned: the accounts live in ParsedAccounts

    const TLoadCallback loadingProgress = [](int, int) { return true; };
    const TImportItemCallback addTransaction = [&transactions](TParsedTransaction *T) {
        if (T)
            transactions.emplace_back(T);
    };
    const TImportResetCallback changeDateFormat = [] {};

    for (const QString &path : files) {
        QStringList lines;
        rtl::LoadStatus status;
        {
            auto t = phases.time(pRead);
            rtl::TStatementLines read = rtl::LoadStatementLines(path);
            status = read.Status;
            lines = std::move(read.Lines);
        }
        if (status != rtl::LoadStatus::Ok) {
            std::fprintf(stderr, "tarnwick-bench: could not load file %s\n", qPrintable(path));
            ++failures;
            continue;
        }
        int n;
        {
            auto t = phases.time(pImport);
            n = TParserHelper::GetImportTransactions(lines, path, loadingProgress, addTransaction,
                                                     TImportCategoryItemCallback(),
                                                     TImportMemorizedItemCallback(), changeDateFormat,
                                                     dateOrder, QString());
        }
        {
            // Releasing the lines belongs to reading them.
            auto t = phases.time(pRead);
            lines = QStringList();
        }
        {
            auto t = phases.time(pSecurities);
            populateMoreTransactionDetails(transactions);
        }
        if (n > 0) {
            auto t = phases.time(pMerge);
            updateAccountMapping(transactions, mappedAccounts);
        }
    }

    // Assembled record by record into the bytes of the ANSI code page, so the
    // lines of the whole file never exist at once.
    QByteArray bytes;
    {
        auto t = phases.time(pAssemble);
        std::vector<TParsedTransaction *> ordered;
        ordered.reserve(transactions.size());
        for (const auto &T : transactions)
            ordered.push_back(T.get());
        bytes = EncodeQIFFile(ordered, quint8(target), dateFormat, rtl::AnsiCodePage());
    }
    if (!outPath.isEmpty()) {
        auto t = phases.time(pWrite);
        QString error;
        if (!rtl::SaveBytes(outPath, bytes, &error)) {
            std::fprintf(stderr, "tarnwick-bench: cannot save to %s: %s\n", qPrintable(outPath),
                         qPrintable(error));
            ++failures;
        }
    }
    bytes = QByteArray();

    const size_t count = transactions.size();
    {
        auto t = phases.time(pDestroy);
        transactions.clear();
        mappedAccounts.clear();
        UnitLifecycle::FinalizeCoreUnits();
    }

    phases.print();
    std::printf("transactions %zu\n", count);
    std::printf("peak_rss_kb %ld\n", peakRssKb());
    return failures ? 1 : 0;
}
