#pragma once

#include "Core/SameEnds.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <utility>

namespace brelic::ui {

// A list model that follows whole lists delivered by a stream. Each new list
// is applied as a diff keyed by keyOf(): rows that left are removed, rows
// that came are inserted, rows that moved are moved and rows whose value
// changed get dataChanged. The model is never reset, so delegates, their
// animations and the scroll position stay with their rows.
template <typename Item, typename Key = QString>
class KeyedListModel : public QAbstractListModel {
public:
    using KeyOf = std::function<Key(const Item &)>;

    explicit KeyedListModel(KeyOf keyOf, QObject *parent = nullptr)
        : QAbstractListModel(parent), m_keyOf(std::move(keyOf))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }

    const QList<Item> &items() const { return m_items; }
    const Item &at(int row) const { return m_items.at(row); }

    // Makes the model show `next`. A key seen twice keeps its first row: the
    // model cannot hold two rows under one key.
    void apply(const QList<Item> &delivered)
    {
        // Rows equal at both ends stay as they are: a list that changed in one
        // place is diffed there only, without hashing the key of every row.
        const qsizetype oldCount = m_items.size();
        const qsizetype newCount = delivered.size();
        const auto [head, tail] = sameEnds(m_items, delivered, std::equal_to<Item>());

        QSet<Key> oldKeys;
        oldKeys.reserve(oldCount - head - tail);
        for (qsizetype i = head; i < oldCount - tail; ++i)
            oldKeys.insert(m_keyOf(m_items.at(i)));
        QList<Item> next;
        next.reserve(newCount - head - tail);
        QSet<Key> nextKeys;
        bool trimmed = true;
        for (qsizetype i = head; i < newCount - tail; ++i) {
            const Item &item = delivered.at(i);
            const Key key = m_keyOf(item);
            if (nextKeys.contains(key))
                continue;
            if (m_keys.contains(key) && !oldKeys.contains(key)) {
                // Also in a row kept at an end: which one is first decides
                // which stays, so the whole list is diffed.
                trimmed = false;
                break;
            }
            nextKeys.insert(key);
            next.append(item);
        }
        if (trimmed) {
            applyWindow(int(head), int(oldCount - tail), next, nextKeys);
            m_keys.subtract(oldKeys);
            m_keys.unite(nextKeys);
            return;
        }

        next.clear();
        nextKeys.clear();
        for (const Item &item : delivered) {
            const Key key = m_keyOf(item);
            if (!nextKeys.contains(key)) {
                nextKeys.insert(key);
                next.append(item);
            }
        }
        applyWindow(0, int(oldCount), next, nextKeys);
        m_keys = nextKeys;
    }

private:
    // Makes rows [from, to) show `next` (unique keys, none held by a row
    // outside the window).
    void applyWindow(int from, int to, const QList<Item> &next, const QSet<Key> &nextKeys)
    {
        // Removals, in runs from the end so earlier rows keep their indexes.
        for (int i = to - 1; i >= from;) {
            if (nextKeys.contains(m_keyOf(m_items.at(i)))) {
                --i;
                continue;
            }
            int first = i;
            while (first > from && !nextKeys.contains(m_keyOf(m_items.at(first - 1))))
                --first;
            beginRemoveRows({}, first, i);
            m_items.remove(first, i - first + 1);
            endRemoveRows();
            to -= i - first + 1;
            i = first - 1;
        }

        QSet<Key> kept;
        kept.reserve(to - from);
        for (int i = from; i < to; ++i)
            kept.insert(m_keyOf(m_items.at(i)));

        // Every remaining row of the window is in `next`; walk it, moving or
        // inserting into place.
        for (int n = 0; n < next.size(); ++n) {
            const int i = from + n;
            const Key key = m_keyOf(next.at(n));
            if (!kept.contains(key)) {
                // New rows need no search for an old place; a run of them goes in at once.
                int last = n;
                while (last + 1 < next.size() && !kept.contains(m_keyOf(next.at(last + 1))))
                    ++last;
                beginInsertRows({}, i, from + last);
                m_items.insert(i, last - n + 1, next.at(n));
                for (int k = n + 1; k <= last; ++k)
                    m_items[from + k] = next.at(k);
                endInsertRows();
                to += last - n + 1;
                n = last;
                continue;
            }
            if (i < to && m_keyOf(m_items.at(i)) == key) {
                update(i, next.at(n));
                continue;
            }
            int at = -1;
            for (int j = i + 1; j < to; ++j) {
                if (m_keyOf(m_items.at(j)) == key) {
                    at = j;
                    break;
                }
            }
            // A kept key is always found further on: rows before i already match next.
            Q_ASSERT(at > i);
            beginMoveRows({}, at, at, {}, i);
            // Take and insert rather than QList::move: its inlined std::rotate
            // makes GCC 12 warn falsely about rows with optional fields.
            Item moved = m_items.takeAt(at);
            m_items.insert(i, std::move(moved));
            endMoveRows();
            update(i, next.at(n));
        }
    }

    void update(int row, const Item &item)
    {
        if (m_items.at(row) == item)
            return;
        m_items[row] = item;
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
    }

    KeyOf m_keyOf;
    QList<Item> m_items;
    // The keys of m_items.
    QSet<Key> m_keys;
};

} // namespace brelic::ui
