#pragma once

#include <QList>
#include <QtGlobal>

#include <vector>

class TParsedTransaction;
class TParsedAccount;

// ---------------------------------------------------------------------------
// TParsedTransactionList: an account's transactions, in the order added.
// Does not own its entries. Removal is O(1) (a hole that later compaction
// closes), so clearing a huge account in any order stays linear.
// Do not add or remove transactions while iterating with begin()/end();
// iterate a ToList() copy (or by index from the back) when you do.
// ---------------------------------------------------------------------------
class TParsedTransactionList
{
public:
    int Count() const { return int(FItems.size()) - FHoles; }
    bool IsEmpty() const { return Count() == 0; }
    // 0-based; nullptr when out of range.
    TParsedTransaction *Items(int index) const;
    TParsedTransaction *operator[](int index) const { return Items(index); }
    TParsedTransaction *First() const;
    TParsedTransaction *Last() const;
    // Position of the first occurrence, -1 when absent.
    int IndexOf(const TParsedTransaction *T) const;
    bool Contains(const TParsedTransaction *T) const;
    QList<TParsedTransaction *> ToList() const;

    class const_iterator
    {
    public:
        using value_type = TParsedTransaction *;
        using difference_type = std::ptrdiff_t;
        using reference = TParsedTransaction *;
        using pointer = void;
        using iterator_category = std::forward_iterator_tag;
        const_iterator() = default;
        TParsedTransaction *operator*() const { return *FPos; }
        const_iterator &operator++()
        {
            ++FPos;
            skip();
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator r = *this;
            ++*this;
            return r;
        }
        bool operator==(const const_iterator &o) const { return FPos == o.FPos; }
        bool operator!=(const const_iterator &o) const { return FPos != o.FPos; }

    private:
        friend class TParsedTransactionList;
        using It = std::vector<TParsedTransaction *>::const_iterator;
        const_iterator(It pos, It end) : FPos(pos), FEnd(end) { skip(); }
        void skip()
        {
            while (FPos != FEnd && *FPos == nullptr)
                ++FPos;
        }
        It FPos{};
        It FEnd{};
    };
    // Closes the holes first, so Items() during the loop never moves entries.
    const_iterator begin() const
    {
        if (FHoles > 0)
            Compact();
        return const_iterator(FItems.cbegin(), FItems.cend());
    }
    const_iterator end() const { return const_iterator(FItems.cend(), FItems.cend()); }

private:
    friend class TParsedAccount;
    void Compact() const;

    // nullptr marks a hole left by a removal.
    mutable std::vector<TParsedTransaction *> FItems;
    mutable int FHoles = 0;
    // Every position before this one is a hole (valid until the next compaction).
    mutable size_t FFront = 0;
    TParsedAccount *FOwner = nullptr;
};
