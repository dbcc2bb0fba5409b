#pragma once

#include "model/Claim.h"

#include <QList>
#include <QUuid>

#include <cstddef>
#include <iterator>

// Some claims of a list, in an order of their own, held as positions in a
// shared copy of that list: picking them, keeping them and handing them on
// copies no claim. The copy stays as it was when picked, whatever happens to
// the list it came from since (the store replaces its list on each change).
class ClaimPicks {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Claim;
        using difference_type = std::ptrdiff_t;
        using pointer = const Claim *;
        using reference = const Claim &;

        const_iterator() = default;
        const_iterator(const ClaimPicks *picks, qsizetype index)
            : m_picks(picks)
            , m_index(index)
        {
        }
        reference operator*() const { return m_picks->at(m_index); }
        pointer operator->() const { return &m_picks->at(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a.m_index == b.m_index;
        }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return difference_type(a.m_index - b.m_index);
        }

    private:
        const ClaimPicks *m_picks = nullptr;
        qsizetype m_index = 0;
    };

    ClaimPicks() = default;
    ClaimPicks(QList<Claim> source, QList<qsizetype> positions)
        : m_source(std::move(source))
        , m_positions(std::move(positions))
    {
    }

    [[nodiscard]] qsizetype size() const { return m_positions.size(); }
    [[nodiscard]] bool isEmpty() const { return m_positions.isEmpty(); }
    [[nodiscard]] const Claim &at(qsizetype index) const
    {
        return m_source.at(m_positions.at(index));
    }
    [[nodiscard]] const Claim &constFirst() const { return at(0); }
    [[nodiscard]] const Claim &constLast() const { return at(size() - 1); }
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }
    [[nodiscard]] const_iterator cbegin() const { return begin(); }
    [[nodiscard]] const_iterator cend() const { return end(); }

    // The same claims picked from the same copy of the list.
    [[nodiscard]] bool isSameAs(const ClaimPicks &other) const
    {
        return m_source.isSharedWith(other.m_source) && m_positions == other.m_positions;
    }

    // The picked claims' ids, in order.
    [[nodiscard]] QList<QUuid> ids() const
    {
        QList<QUuid> ids;
        ids.reserve(size());
        for (const Claim &claim : *this)
            ids.append(claim.id);
        return ids;
    }
    // The picked claims as a list of their own (a copy of each).
    [[nodiscard]] QList<Claim> toList() const
    {
        QList<Claim> claims;
        claims.reserve(size());
        for (const Claim &claim : *this)
            claims.append(claim);
        return claims;
    }

private:
    QList<Claim> m_source;
    QList<qsizetype> m_positions;
};
