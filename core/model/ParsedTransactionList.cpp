/*
 * Holds an account's transactions in insertion order, where a removal leaves a nullptr hole that
 * FHoles counts, so positions of live entries shift only when Compact() runs. Items, IndexOf and
 * begin() compact first, and Compact renumbers FListIndex on entries whose FListAccount is this
 * list's owner. First skips leading holes through FFront, Last relies on trailing holes being
 * trimmed, and Contains answers owned entries without compacting.
 */
#include "core/model/ParsedTransactionList.h"

#include "core/model/ParsedTransaction.h"

// ---------------------------------------------------------------------------
// TParsedTransactionList
// ---------------------------------------------------------------------------

TParsedTransaction *TParsedTransactionList::Items(int index) const
{
    // Count() excludes holes, so index is a position among live entries, which matches the vector
    // position once compacted.
    if (index < 0 || index >= Count())
        return nullptr;
    if (FHoles > 0)
        Compact();
    // For example, FItems {A, nullptr, B} with index 1 compacts to {A, B} and returns B.
    return FItems[size_t(index)];
}

TParsedTransaction *TParsedTransactionList::First() const
{
    if (Count() == 0)
        return nullptr;
    // Holes are only added until the next compaction, so the leading run of
    // holes only grows: remember how far it reaches.
    while (FFront < FItems.size() && FItems[FFront] == nullptr)
        ++FFront;
    return FFront < FItems.size() ? FItems[FFront] : nullptr;
}

TParsedTransaction *TParsedTransactionList::Last() const
{
    // Trailing holes are always trimmed.
    return FItems.empty() ? nullptr : FItems.back();
}

bool TParsedTransactionList::Contains(const TParsedTransaction *T) const
{
    // Its own entries know their place; no need to close holes to answer.
    if (T && FOwner && T->FListAccount == FOwner)
        return true;
    return IndexOf(T) >= 0;
}

int TParsedTransactionList::IndexOf(const TParsedTransaction *T) const
{
    if (!T || !FOwner)
        return -1;
    if (T->FListAccount == FOwner) {
        if (FHoles > 0)
            Compact();
        // Valid only because Compact just renumbered every owned entry.
        return T->FListIndex;
    }
    // Entries of other owners carry no index here, so they are found by a scan that counts live
    // entries only: in {A, nullptr, X}, X yields 1.
    if (FOwner->FUnindexed > 0) {
        int pos = 0;
        for (TParsedTransaction *item : FItems) {
            if (!item)
                continue;
            if (item == T)
                return pos;
            ++pos;
        }
    }
    return -1;
}

QList<TParsedTransaction *> TParsedTransactionList::ToList() const
{
    QList<TParsedTransaction *> result;
    result.reserve(Count());
    for (TParsedTransaction *T : *this)
        result.append(T);
    return result;
}

void TParsedTransactionList::Compact() const
{
    size_t w = 0;
    // w never passes r, so writing at w never overwrites an entry not yet read, and the order is
    // kept.
    for (size_t r = 0; r < FItems.size(); ++r) {
        TParsedTransaction *T = FItems[r];
        if (!T)
            continue;
        FItems[w] = T;
        if (T->FListAccount == FOwner)
            T->FListIndex = int(w);
        ++w;
    }
    FItems.resize(w);
    FHoles = 0;
    // No holes remain, so the leading run that First remembers starts over.
    FFront = 0;
}
