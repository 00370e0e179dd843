/*
 * Bridges expat's callbacks to a TXmlHandler. ReadXmlPart creates a namespace-aware parser and
 * streams one package part into it, piece by piece, through TZipPackage::ReadEntry. The OnStart,
 * OnEnd and OnCharacters callbacks pass each event to the handler with names cut to their local
 * part. A TParseContext on ReadXmlPart's stack is shared by all callbacks; it carries the parser,
 * the handler and a flag that is set when a document type declaration is met. After every event a
 * non-empty Failure() halts the parser. Once parsing stops, the reason reported is the handler's
 * own reason, else the doctype refusal, else expat's error with its line.
 */
#include "platform/spreadsheet/XmlEventReader.h"

#include <expat.h>

#include <memory>

namespace rtl {

namespace {

// expat joins a namespace URI and a local name with this character, so namespaced names arrive as
// "uri|local". LocalName and NamespacedValue split on it.
constexpr char NamespaceSeparator = '|';

struct TParserFree {
    void operator()(XML_ParserStruct *parser) const { XML_ParserFree(parser); }
};

// Given to expat as user data, so every callback reaches the same parser, handler and doctype
// flag.
struct TParseContext {
    XML_Parser FParser;
    TXmlHandler *FHandler;
    bool FDoctype = false;
};

// XML_FALSE makes the stop final rather than a suspension, so the XML_Parse call in progress
// returns an error status and feed then reports the handler's reason.
void StopWhenFailed(TParseContext *context)
{
    if (!context->FHandler->Failure().isEmpty())
        XML_StopParser(context->FParser, XML_FALSE);
}

void XMLCALL OnStart(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto *context = static_cast<TParseContext *>(data);
    context->FHandler->StartElement(LocalName(name), TXmlAttributes(attributes));
    StopWhenFailed(context);
}

void XMLCALL OnEnd(void *data, const XML_Char *name)
{
    auto *context = static_cast<TParseContext *>(data);
    context->FHandler->EndElement(LocalName(name));
    StopWhenFailed(context);
}

void XMLCALL OnCharacters(void *data, const XML_Char *text, int length)
{
    auto *context = static_cast<TParseContext *>(data);
    context->FHandler->Characters(std::string_view(text, std::size_t(length)));
    StopWhenFailed(context);
}

// Any DOCTYPE ends the parse at its start. FDoctype lets feed name that cause instead of reporting
// expat's generic abort error.
void XMLCALL OnDoctype(void *data, const XML_Char *, const XML_Char *, const XML_Char *, int)
{
    auto *context = static_cast<TParseContext *>(data);
    context->FDoctype = true;
    XML_StopParser(context->FParser, XML_FALSE);
}

} // namespace

// Splits at the last separator: "uri|c" gives "c", and a name without a separator such as "r"
// comes back unchanged.
std::string_view LocalName(std::string_view name)
{
    const auto separator = name.rfind(NamespaceSeparator);
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// Walks expat's null-terminated array of alternating names and values, two slots at a time.
// Namespaced names still carry "uri|", so only unprefixed names can match. A null FPairs gives
// nullptr.
const char *TXmlAttributes::Value(std::string_view local) const
{
    for (const char **p = FPairs; p && p[0]; p += 2)
        if (std::string_view(p[0]) == local)
            return p[1];
    return nullptr;
}

// Names without a separator are skipped, so a plain "id" never matches here; only a name such as
// "uri|id" does.
const char *TXmlAttributes::NamespacedValue(std::string_view local) const
{
    for (const char **p = FPairs; p && p[0]; p += 2) {
        const std::string_view name(p[0]);
        if (name.find(NamespaceSeparator) != std::string_view::npos && LocalName(name) == local)
            return p[1];
    }
    return nullptr;
}

bool ReadXmlPart(const TZipPackage &package, const QString &partName, TXmlHandler &handler, QString *error)
{
    // The deleter frees the parser on every return path below.
    const std::unique_ptr<XML_ParserStruct, TParserFree> parser(XML_ParserCreateNS(nullptr, NamespaceSeparator));
    if (!parser) {
        if (error)
            *error = QStringLiteral("out of memory");
        return false;
    }
    TParseContext context{parser.get(), &handler};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnCharacters);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDoctype);

    QString parseError;
    // Writes its reason into parseError rather than into error. A sink that returns false makes
    // ReadEntry fail without setting a reason of its own.
    const auto feed = [&](const char *data, std::size_t size, bool final) {
        if (XML_Parse(parser.get(), data, int(size), final ? XML_TRUE : XML_FALSE) == XML_STATUS_OK)
            return true;
        if (!handler.Failure().isEmpty())
            parseError = handler.Failure();
        else if (context.FDoctype)
            parseError = QStringLiteral("a document type declaration in ") + partName;
        else
            parseError = QStringLiteral("malformed XML in %1 at line %2: %3")
                             .arg(partName)
                             .arg(XML_GetCurrentLineNumber(parser.get()))
                             .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser.get()))));
        return false;
    };
    // ReadEntry can fail by itself (missing, damaged or oversized part) and then writes error.
    // That reason is replaced only when parsing was the cause.
    const bool read = package.ReadEntry(
        partName, [&](const char *data, std::size_t size) { return feed(data, size, false); }, error);
    if (!read) {
        if (!parseError.isEmpty() && error)
            *error = parseError;
        return false;
    }
    // The final empty call tells expat the input has ended, so elements left unclosed show up as
    // errors here.
    if (!feed(nullptr, 0, true)) {
        if (error)
            *error = parseError;
        return false;
    }
    return true;
}

} // namespace rtl
