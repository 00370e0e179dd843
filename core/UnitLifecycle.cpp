#include "core/UnitLifecycle.h"

#include "platform/FormatSettings.h"

// Each unit with start-up work adds its include and its calls below, in start order.
// [includes]
#include "core/model/ParsedTransaction.h"
#include "core/ofx/OFXParser.h"
#include "core/qif/QIFParser.h"
#include "core/recognition/DateHelper.h"
#include "core/view/ParsedTransactionColumnNames.h"
#include "core/view/ParsedTransactionView.h"

namespace UnitLifecycle {

void initializeCoreUnits()
{
    rtl::initializeFormatSettings();
    // Start order: DateHelper, ParsedTransaction, OFXParser, QIFParser, ParsedTransactionView.
    // [initialize]
    DateHelperUnit::initialize();
    ParsedTransactionUnit::initialize();
    OFXParserUnit::initialize();
    QIFParserUnit::initialize();
    ParsedTransactionColumnNamesUnit::initialize();
    ParsedTransactionViewUnit::initialize();
}

void finalizeCoreUnits()
{
    // End order is the reverse of the start order.
    // [finalize]
    ParsedTransactionViewUnit::finalize();
    ParsedTransactionColumnNamesUnit::finalize();
    QIFParserUnit::finalize();
    OFXParserUnit::finalize();
    ParsedTransactionUnit::finalize();
    DateHelperUnit::finalize();
}

} // namespace UnitLifecycle
