#include "app/shell/Storage.h"

#include "app/shell/FilePaths.h"
#include "platform/FormatSettings.h"
#include "platform/Text.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>

namespace {

const QString MainSection = QStringLiteral("main");

std::unique_ptr<TStorage> ApplicationStore;
std::unique_ptr<TStorage> HeldmarkStore;
QString BaseFolderOverride;
std::function<void(const QString &)> ProblemNotifier;

QString WithTrailingSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// A line break inside a key or value would end its line in the file and let the
// rest read back as a key or a section of its own; it is stored as a blank.
QString OneLine(QString text)
{
    for (QChar &c : text) {
        if (c == u'\n' || c == u'\r')
            c = u' ';
    }
    return text;
}

QString ListSection(const QString &key)
{
    return MainSection + u'_' + key;
}

// Decimal: leading blanks, an optional sign, digits to the end, within 32 bits.
bool TryDecimalToInt(const QString &text, int &value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype signAt = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i == text.size())
        return false;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9')
            return false;
    bool ok = false;
    const qlonglong number = text.mid(signAt).toLongLong(&ok);
    if (!ok || number < INT_MIN || number > INT_MAX)
        return false;
    value = int(number);
    return true;
}

// "0x" and at most eight hex digits, read as the 32 bits of an Integer.
bool TryHexToInt(const QString &digits, int &value)
{
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    bool ok = false;
    const uint number = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    value = int(number);
    return true;
}

bool TryIntegerText(const QString &text, int &value)
{
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        return TryHexToInt(text.mid(2), value);
    return TryDecimalToInt(text, value);
}

// General notation, 15 significant digits, exponent written as "E-5" / "E20".
QString FloatToText(double value)
{
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(u'-');
        if (exponent.startsWith(u'-') || exponent.startsWith(u'+'))
            exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith(u'0'))
            exponent.remove(0, 1);
        text = text.left(e) + u'E' + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    text.replace(u'.', rtl::FormatSettings().DecimalSeparator);
    return text;
}

QString DateToText(TDate value)
{
    int year = 0, month = 0, day = 0;
    if (!rtl::TryDecodeDate(value, year, month, day))
        return QString();
    return QLocale::c().toString(QDate(year, month, day), rtl::FormatSettings().ShortDateFormat);
}

bool TryTextToDate(const QString &text, TDate &value)
{
    const QString format = rtl::FormatSettings().ShortDateFormat;
    QDate date = QLocale::c().toDate(rtl::Trim(text), format);
    if (!date.isValid())
        return false;
    // A two-digit year lies within fifty years of today, not in the 1900s.
    if (!format.contains(QStringLiteral("yyyy"), Qt::CaseInsensitive)) {
        const int thisYear = QDate::currentDate().year();
        while (date.year() < thisYear - 50)
            date = date.addYears(100);
    }
    return rtl::TryEncodeDate(date.year(), date.month(), date.day(), value);
}

QString LoadProblemReason(const QString &fileName, rtl::LoadStatus status)
{
    if (QFileInfo(fileName).isDir())
        return QStringLiteral("it is a folder");
    if (status == rtl::LoadStatus::DecodeError)
        return QStringLiteral("its text is not valid UTF-8 or UTF-16");
    return QStringLiteral("it cannot be opened");
}

// The folder of a settings file: the base folder when the file is already
// there, otherwise its "Heldmark/" sub-folder, created when missing.
QString SettingsFolderFor(const QString &base, const QString &fileName)
{
    if (QFileInfo(base + fileName).isFile())
        return base;
    const QString folder = base + QStringLiteral("Heldmark/");
    // A folder that cannot be made shows up, and is told, when its store first writes.
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TStorage::TStorage(TWriteMode mode)
    : FWriteMode(mode)
{
}

TStorage::~TStorage()
{
    ReleaseIni();
}

QString TStorage::FileName() const
{
    return FIniFileName;
}

QString TStorage::StorageFolder() const
{
    return FolderPart(FIniFileName);
}

void TStorage::AssignFile(const QString &aFileName)
{
    ReleaseIni();
    FIniFileName = aFileName;
    FProblemTold = false;
    LoadDocument();
    WriteFile();
}

void TStorage::Reload()
{
    if (!FIni)
        return;
    // Held changes reach the file before it is read again.
    WriteFile();
    LoadDocument();
}

void TStorage::LoadDocument()
{
    auto loaded = std::make_unique<rtl::TIniDocument>();
    const rtl::LoadStatus status = loaded->Load(FIniFileName);
    if (status != rtl::LoadStatus::Ok) {
        // The store goes on with what it holds (nothing, at binding) and
        // leaves the file alone from now on.
        if (!FIni)
            FIni = std::move(loaded);
        FKeptOffDisk = true;
        TellProblem(QStringLiteral("Settings cannot be read from %1: %2. They are left as they are; "
                                   "your choices are kept until the program closes.")
                        .arg(FIniFileName, LoadProblemReason(FIniFileName, status)));
        return;
    }
    FIni = std::move(loaded);
    FKeptOffDisk = false;
    // A file that is not there yet counts as changed, so it gets created; a
    // store that writes at every flush counts its file as changed until it
    // wrote it, so a file read back as it was hand-edited is still rewritten.
    const bool sameAsFile = FWriteMode == TWriteMode::ChangesOnly && QFileInfo::exists(FIniFileName);
    FBytesOnDisk = sameAsFile ? FIni->ToBytes() : QByteArray();
}

QString TStorage::ReadString(const QString &key, const QString &value) const
{
    return FIni ? FIni->ReadString(MainSection, key, value) : value;
}

int TStorage::ReadInteger(const QString &key, int value) const
{
    if (!FIni || !FIni->ValueExists(MainSection, key))
        return value;
    int number = 0;
    return TryIntegerText(FIni->ReadString(MainSection, key, QString()), number) ? number : value;
}

bool TStorage::ReadBoolean(const QString &key, bool value) const
{
    return ReadInteger(key, value ? 1 : 0) != 0;
}

double TStorage::ReadFloat(const QString &key, double value) const
{
    if (!FIni || !FIni->ValueExists(MainSection, key))
        return value;
    double number = 0;
    return rtl::TryStrToFloat(FIni->ReadString(MainSection, key, QString()), number) ? number : value;
}

TDate TStorage::ReadDate(const QString &key, TDate value) const
{
    if (!FIni || !FIni->ValueExists(MainSection, key))
        return value;
    TDate date = 0;
    return TryTextToDate(FIni->ReadString(MainSection, key, QString()), date) ? date : value;
}

void TStorage::SetValue(const QString &section, const QString &key, const QString &value)
{
    FIni->WriteString(OneLine(section), OneLine(key), OneLine(value));
}

void TStorage::WriteString(const QString &key, const QString &value)
{
    if (!FIni)
        return;
    SetValue(MainSection, key, value);
    Flush();
}

void TStorage::WriteInteger(const QString &key, int value)
{
    WriteString(key, QString::number(value));
}

void TStorage::WriteBoolean(const QString &key, bool value)
{
    WriteString(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TStorage::WriteFloat(const QString &key, double value)
{
    WriteString(key, FloatToText(value));
}

void TStorage::WriteDate(const QString &key, TDate value)
{
    WriteString(key, DateToText(value));
}

void TStorage::DeleteValue(const QString &key)
{
    if (!FIni)
        return;
    FIni->DeleteKey(MainSection, key);
    Flush();
}

bool TStorage::ValueStored(const QString &key) const
{
    return FIni && FIni->ValueExists(MainSection, key);
}

void TStorage::WriteStringList(const QString &key, const QStringList &value)
{
    if (!FIni)
        return;
    if (value.isEmpty())
        FIni->DeleteKey(MainSection, key);
    else
        SetValue(MainSection, key, QString::number(value.size()));
    const QString section = ListSection(OneLine(key));
    FIni->EraseSection(section);
    for (qsizetype i = 0; i < value.size(); ++i)
        SetValue(section, QString::number(i), value[i]);
    Flush();
}

void TStorage::ReadStringList(const QString &key, QStringList &value) const
{
    if (!FIni)
        return;
    value.clear();
    const QString section = ListSection(key);
    qsizetype count = ReadInteger(key, 0);
    // Every item has a line of its own, so a count beyond the document's lines
    // is damaged: only the items there are read, never billions of empty ones.
    if (count > FIni->LineCount())
        count = FIni->SectionLines(section).size();
    for (qsizetype i = 0; i < count; ++i)
        value.append(FIni->ReadString(section, QString::number(i), QString()));
}

void TStorage::Flush()
{
    if (FHolds > 0) {
        FFlushHeld = FIni != nullptr;
        return;
    }
    WriteFile();
}

void TStorage::WriteFile()
{
    FFlushHeld = false;
    if (!FIni || FKeptOffDisk)
        return;
    const QByteArray bytes = FIni->ToBytes();
    if (FWriteMode == TWriteMode::ChangesOnly && bytes == FBytesOnDisk && QFileInfo::exists(FIniFileName))
        return;
    QString error;
    if (!FIni->Save(FIniFileName, &error)) {
        TellProblem(QStringLiteral("Settings cannot be saved to %1: %2. "
                                   "Your choices are kept until the program closes.")
                        .arg(FIniFileName, error));
        return;
    }
    FBytesOnDisk = bytes;
    ++FFileWrites;
}

int TStorage::FileWrites() const
{
    return FFileWrites;
}

TStorage::TWriteHold::TWriteHold(TStorage &store)
    : FStore(store)
{
    ++FStore.FHolds;
}

TStorage::TWriteHold::~TWriteHold()
{
    if (--FStore.FHolds == 0 && FStore.FFlushHeld)
        FStore.WriteFile();
}

void TStorage::ReleaseIni()
{
    if (!FIni)
        return;
    // Every change was written as it was made, so the file already holds the
    // document unless a write failed or the file went away meanwhile.
    if (FFlushHeld || FIni->ToBytes() != FBytesOnDisk || !QFileInfo::exists(FIniFileName))
        WriteFile();
    FIni.reset();
}

void TStorage::TellProblem(const QString &message)
{
    if (FProblemTold)
        return;
    FProblemTold = true;
    if (ProblemNotifier)
        ProblemNotifier(message);
}

TStorage &Storage()
{
    if (!ApplicationStore)
        ApplicationStore = std::make_unique<TStorage>();
    return *ApplicationStore;
}

TStorage &HeldmarkStorage()
{
    // Other programs share this file: it is written only when it changed, so
    // their entries and comments stay as they are.
    if (!HeldmarkStore)
        HeldmarkStore = std::make_unique<TStorage>(TStorage::TWriteMode::ChangesOnly);
    return *HeldmarkStore;
}

QString StorageBaseFolder()
{
    if (!BaseFolderOverride.isEmpty())
        return WithTrailingSlash(BaseFolderOverride);
    return WithTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

void SetStorageBaseFolder(const QString &folder)
{
    BaseFolderOverride = folder;
}

void SetStorageProblemNotifier(std::function<void(const QString &)> notifier)
{
    ProblemNotifier = std::move(notifier);
}

void InitStorage(const QString &appName)
{
    const QString base = StorageBaseFolder();
    const QString appFile = appName + QStringLiteral(".ini");
    const QString makerFile = QStringLiteral("heldmark.ini");
    const QString appFolder = SettingsFolderFor(base, appFile);
    const QString makerFolder = SettingsFolderFor(base, makerFile);
    Storage().AssignFile(appFolder + appFile);
    HeldmarkStorage().AssignFile(makerFolder + makerFile);
}

namespace SettingsHelperUnit {

void Initialize()
{
    ApplicationStore.reset();
    HeldmarkStore.reset();
}

void Finalize()
{
    // Each store writes its file back as it is freed.
    ApplicationStore.reset();
    HeldmarkStore.reset();
    BaseFolderOverride.clear();
    ProblemNotifier = nullptr;
}

} // namespace SettingsHelperUnit
