#pragma once

#include <functional>

class TParsedTransaction;
class TParsedCategory;

// ---------------------------------------------------------------------------
// Import callbacks. An empty std::function is an absent callback.
// ---------------------------------------------------------------------------

// A finished top-level transaction; it already sits in its account's list and
// the receiver decides its lifetime.
using TImportItemCallback = std::function<void(TParsedTransaction *T)>;
// A finished QIF category; the receiver owns it.
using TImportCategoryItemCallback = std::function<void(TParsedCategory *C)>;
// A finished memorised payee, delivered as a transaction.
using TImportMemorizedItemCallback = std::function<void(TParsedTransaction *C)>;
// loadmode: 0 start, 1 step, 2 end. Returning false during the scan stops it.
using TLoadCallback = std::function<bool(int loadmode, int progress)>;
using TImportResetCallback = std::function<void()>;
