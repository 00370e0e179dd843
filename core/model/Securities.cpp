#include "core/model/Securities.h"

#include "platform/Text.h"

QString SecurityNameKey(const QString &name)
{
    return rtl::Trim(rtl::UpperCase(name));
}

const TSecurity *SecurityById(const TSecurityList &registry, const QString &type, const QString &id)
{
    const int index = registry.IndexOf(type + QLatin1Char(':') + id);
    return index >= 0 ? registry.Objects(index) : nullptr;
}

// ---------------------------------------------------------------------------
// Securities registry
// ---------------------------------------------------------------------------

TSecurityList::~TSecurityList()
{
    qDeleteAll(FObjects);
}

int TSecurityList::IndexOf(const QString &key) const
{
    return FIndex.value(key.toCaseFolded(), -1);
}

int TSecurityList::AddObject(const QString &key, TSecurity *sec)
{
    const int index = int(FKeys.size());
    FKeys.append(key);
    FObjects.append(sec);
    const QString folded = key.toCaseFolded();
    if (!FIndex.contains(folded))
        FIndex.insert(folded, index);
    return index;
}

void RegisterSecurityLookup(const QString &AId, const QString &AIdType, const QString &AName, const QString &ATicker)
{
    const QString idType = AIdType.isEmpty() ? QStringLiteral("INTERNAL") : AIdType;
    const QString key = rtl::UpperCase(idType) + QLatin1Char(':') + AId;
    TSecurityList &registry = Securities();
    const int index = registry.IndexOf(key);
    TSecurity *security = nullptr;
    if (index < 0) {
        security = new TSecurity();
        security->ID = QString::number(registry.Count());
        security->TypeID = idType;
        registry.AddObject(key, security);
    } else {
        security = registry.Objects(index);
        if (!security)
            return;
    }
    security->Name = AName;
    security->Ticker = ATicker;
}

void RegisterSecurityLookup(const QString &AName, const QString &ATicker, const QString &ASecurityType)
{
    const QString key = SecurityNameKey(AName);
    TSecurityList &registry = Securities();
    const int index = registry.IndexOf(key);
    TSecurity *security = nullptr;
    if (index < 0) {
        security = new TSecurity();
        security->ID = QString::number(registry.Count() + 1);
        registry.AddObject(key, security);
    } else {
        security = registry.Objects(index);
        if (!security)
            return;
    }
    security->Name = AName;
    if (!ATicker.isEmpty())
        security->Ticker = ATicker;
    security->TypeID = ASecurityType;
}
