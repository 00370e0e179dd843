#include "UnitLifecycle.h"

#include "FormatSettings.h"

// Each unit with start-up work adds its include and its calls below, in start order.
// [includes]

namespace UnitLifecycle {

void initializeCoreUnits()
{
    rtl::initializeFormatSettings();
    // Start order: DateHelper, ParsedTransaction, OFXParser, QIFParser, ParsedTransactionView.
    // [initialize]
}

void finalizeCoreUnits()
{
    // End order is the reverse of the start order.
    // [finalize]
}

} // namespace UnitLifecycle
