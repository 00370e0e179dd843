#pragma once

#include "platform/spreadsheet/ZipPackage.h"

#include <QString>

#include <string>
#include <string_view>

namespace rtl {

// The attributes of one element as the XML parser hands them over: pairs of
// UTF-8 name and value, names in the form "namespace|local" or just "local".
class TXmlAttributes
{
public:
    explicit TXmlAttributes(const char **pairs) : FPairs(pairs) {}
    // The value of the attribute without namespace named `local`, or nullptr.
    const char *Value(std::string_view local) const;
    // The value of an attribute in any namespace with that local name, or nullptr.
    const char *NamespacedValue(std::string_view local) const;

private:
    const char **FPairs;
};

// Receives the events of one XML part; element names come without their
// namespace. A handler stops the reading with Fail().
class TXmlHandler
{
public:
    virtual ~TXmlHandler() = default;
    virtual void StartElement(std::string_view name, const TXmlAttributes &attributes) = 0;
    virtual void EndElement(std::string_view name) = 0;
    // Text inside elements, in UTF-8 pieces of any size.
    virtual void Characters(std::string_view text) = 0;

    void Fail(const QString &reason) { FFailure = reason; }
    const QString &Failure() const { return FFailure; }

private:
    QString FFailure;
};

// Streams a package part through expat into `handler`. A document type
// declaration is refused (no workbook part has one, and entities are where
// hostile XML hides). False with a reason on any failure.
bool ReadXmlPart(const TZipPackage &package, const QString &partName, TXmlHandler &handler, QString *error);

// The local part of an element or attribute name.
std::string_view LocalName(std::string_view name);

} // namespace rtl
