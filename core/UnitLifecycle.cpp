/*
 * Starts the core units in a fixed order and ends them in the reverse order, so each unit ends
 * only after every unit started after it has ended.
 */
#include "core/UnitLifecycle.h"

#include "core/model/ParsedTransaction.h"
#include "core/ofx/OFXParser.h"
#include "core/qif/QIFParser.h"
#include "core/recognition/DateHelper.h"
#include "core/view/ParsedTransactionColumnNames.h"
#include "core/view/ParsedTransactionView.h"
#include "platform/Allocator.h"
#include "platform/FormatSettings.h"

namespace UnitLifecycle {

void InitializeCoreUnits()
{
    // Before the first statement: its records are freed by the million.
    rtl::MergeFreedSmallBlocksAtOnce();
    rtl::InitializeFormatSettings();
    DateHelperUnit::Initialize();
    ParsedTransactionUnit::Initialize();
    OFXParserUnit::Initialize();
    QIFParserUnit::Initialize();
    ParsedTransactionColumnNamesUnit::Initialize();
    ParsedTransactionViewUnit::Initialize();
}

// Only the units are ended; the allocator setting and the format settings made at start stay in
// place.
void FinalizeCoreUnits()
{
    // The reverse of the start order.
    ParsedTransactionViewUnit::Finalize();
    ParsedTransactionColumnNamesUnit::Finalize();
    QIFParserUnit::Finalize();
    OFXParserUnit::Finalize();
    ParsedTransactionUnit::Finalize();
    DateHelperUnit::Finalize();
}

} // namespace UnitLifecycle
