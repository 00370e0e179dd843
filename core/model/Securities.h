#pragma once

#include "platform/Text.h"

#include <QList>
#include <QString>

#include <array>
#include <unordered_map>

// ---------------------------------------------------------------------------
// Securities registry.
// ---------------------------------------------------------------------------
class TSecurity
{
public:
    QString ID;
    QString TypeID;
    QString Name;
    QString Ticker;
};

// Keys with their securities, in registration order. Owns the securities.
// Key lookup ignores case.
class TSecurityList
{
public:
    TSecurityList() = default;
    ~TSecurityList();
    TSecurityList(const TSecurityList &) = delete;
    TSecurityList &operator=(const TSecurityList &) = delete;

    int Count() const { return int(FKeys.size()); }
    const QString &Strings(int index) const { return FKeys.at(index); }
    TSecurity *Objects(int index) const { return FObjects.at(index); }
    // First entry with that key (case ignored); -1 when absent.
    int IndexOf(const QString &key) const;
    // Appends an entry, taking ownership of sec; returns its position.
    int AddObject(const QString &key, TSecurity *sec);

private:
    QList<QString> FKeys;
    QList<TSecurity *> FObjects;
    std::unordered_map<QString, int, rtl::TTextHash, rtl::TTextEqual> FIndex; // case-folded key -> first position
};

// The registry, created on the first call.
TSecurityList &Securities();
// The registry when it exists, else nullptr (never creates it).
TSecurityList *SecuritiesIfExists();

// Id form.
void RegisterSecurityLookup(const QString &AId, const QString &AIdType, const QString &AName, const QString &ATicker);
// Name form.
void RegisterSecurityLookup(const QString &AName, const QString &ATicker, const QString &ASecurityType);

// The security under `key`, or, when there is none, a new one added under it
// whose ID is the registry's count before the addition plus `idBase`. Sets
// `added`; an existing key may hold nullptr.
TSecurity *FindOrAddSecurity(TSecurityList &registry, const QString &key, int idBase, bool &added);

// Looks securities up by name in a registry that does not change meanwhile:
// each distinct name is looked up once, however many transactions carry it.
class TSecurityNameLookup
{
public:
    explicit TSecurityNameLookup(const TSecurityList &registry) : FRegistry(registry) {}
    // The security registered under the name key of `name`, or nullptr.
    const TSecurity *Find(const QString &name);

private:
    const TSecurityList &FRegistry;
    std::unordered_map<QString, const TSecurity *, rtl::TTextHash, rtl::TTextEqual> FFound;
    // Transactions share the storage of equal names, so a name is first
    // looked for by where its text is stored (each slot keeps its text alive).
    struct TStored {
        QString Name;
        const TSecurity *Found = nullptr;
    };
    std::array<TStored, 256> FByStorage;
};

// The key of a security name in the registry: trimmed, upper-cased.
QString SecurityNameKey(const QString &name);
// The security registered under that id type and id, or nullptr.
const TSecurity *SecurityById(const TSecurityList &registry, const QString &type, const QString &id);
