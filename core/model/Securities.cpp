/*
 * Keeps a registry of owned securities under keys of the form "TYPE:id" or a trimmed, upper-cased
 * name, with lookup that ignores case. TSecurityList keeps keys and objects in parallel lists in
 * registration order, plus a case-folded map to the first position of each key. FindOrAddSecurity
 * backs both RegisterSecurityLookup forms, while TSecurityNameLookup memoises name lookups against
 * a registry that does not change during its use.
 */
#include "core/model/Securities.h"

#include "platform/Text.h"

QString SecurityNameKey(const QString &name)
{
    return rtl::Trim(rtl::UpperCase(name));
}

TSecurity *FindOrAddSecurity(TSecurityList &registry, const QString &key, int idBase, bool &added)
{
    const int index = registry.IndexOf(key);
    // A missing key yields a new security; an existing one is returned as stored.
    added = index < 0;
    if (!added)
        return registry.Objects(index);
    auto *security = new TSecurity();
    // The ID is the count before the append plus idBase: the name form passes 1, so the first
    // security in an empty registry gets "1", while the id form gets "0".
    security->ID = QString::number(registry.Count() + idBase);
    registry.AddObject(key, security);
    return security;
}

const TSecurity *TSecurityNameLookup::Find(const QString &name)
{
    const quintptr at = reinterpret_cast<quintptr>(name.constData());
    // The slot comes from the text's address shifted right by 4, modulo 256; a hit needs the same
    // data pointer and size, and since the slot keeps its Name alive, that storage cannot be
    // reused by other text meanwhile.
    TStored &stored = FByStorage[(at >> 4) % FByStorage.size()];
    if (stored.Name.constData() == name.constData() && stored.Name.size() == name.size() && !name.isNull())
        return stored.Found;
    auto it = FFound.find(name);
    if (it == FFound.end()) {
        const int index = FRegistry.IndexOf(SecurityNameKey(name));
        // Misses are cached as nullptr too, so an absent name is also looked up only once.
        it = FFound.emplace(name, index >= 0 ? FRegistry.Objects(index) : nullptr).first;
    }
    stored.Name = name;
    stored.Found = it->second;
    return stored.Found;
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
    const auto found = FIndex.find(key.toCaseFolded());
    return found != FIndex.end() ? found->second : -1;
}

int TSecurityList::AddObject(const QString &key, TSecurity *sec)
{
    const int index = int(FKeys.size());
    FKeys.append(key);
    FObjects.append(sec);
    const QString folded = key.toCaseFolded();
    // emplace leaves an existing entry as it is, so a duplicate key keeps the first position while
    // FKeys and FObjects still grow.
    FIndex.emplace(folded, index); // the first keeps its place
    return index;
}

void RegisterSecurityLookup(const QString &AId, const QString &AIdType, const QString &AName, const QString &ATicker)
{
    const QString idType = AIdType.isEmpty() ? QStringLiteral("INTERNAL") : AIdType;
    // Only the type is upper-cased, so ("42", "cusip") gives "CUSIP:42"; an empty type becomes
    // "INTERNAL".
    const QString key = rtl::UpperCase(idType) + QLatin1Char(':') + AId;
    bool added = false;
    TSecurity *security = FindOrAddSecurity(Securities(), key, 0, added);
    if (!security)
        return;
    // TypeID is set only on creation, but name and ticker are overwritten at each registration.
    if (added)
        security->TypeID = idType;
    security->Name = AName;
    security->Ticker = ATicker;
}

void RegisterSecurityLookup(const QString &AName, const QString &ATicker, const QString &ASecurityType)
{
    const QString key = SecurityNameKey(AName);
    bool added = false;
    TSecurity *security = FindOrAddSecurity(Securities(), key, 1, added);
    if (!security)
        return;
    security->Name = AName;
    // An empty ticker keeps the earlier one, while the security type is always overwritten.
    if (!ATicker.isEmpty())
        security->Ticker = ATicker;
    security->TypeID = ASecurityType;
}
