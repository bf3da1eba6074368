#pragma once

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
        QList<Item> next;
        next.reserve(delivered.size());
        QSet<Key> nextKeys;
        for (const Item &item : delivered) {
            const Key key = m_keyOf(item);
            if (!nextKeys.contains(key)) {
                nextKeys.insert(key);
                next.append(item);
            }
        }

        // Removals, in runs from the end so earlier rows keep their indexes.
        for (int i = static_cast<int>(m_items.size()) - 1; i >= 0;) {
            if (nextKeys.contains(m_keyOf(m_items.at(i)))) {
                --i;
                continue;
            }
            int first = i;
            while (first > 0 && !nextKeys.contains(m_keyOf(m_items.at(first - 1))))
                --first;
            beginRemoveRows({}, first, i);
            m_items.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }

        QSet<Key> kept;
        kept.reserve(m_items.size());
        for (const Item &item : std::as_const(m_items))
            kept.insert(m_keyOf(item));

        // Every remaining row is in `next`; walk it, moving or inserting into place.
        for (int i = 0; i < next.size(); ++i) {
            const Key key = m_keyOf(next.at(i));
            if (!kept.contains(key)) {
                // New rows need no search for an old place; a run of them goes in at once.
                int last = i;
                while (last + 1 < next.size() && !kept.contains(m_keyOf(next.at(last + 1))))
                    ++last;
                beginInsertRows({}, i, last);
                for (int k = i; k <= last; ++k)
                    m_items.insert(k, next.at(k));
                endInsertRows();
                i = last;
                continue;
            }
            if (i < m_items.size() && m_keyOf(m_items.at(i)) == key) {
                update(i, next.at(i));
                continue;
            }
            int from = -1;
            for (int j = i + 1; j < m_items.size(); ++j) {
                if (m_keyOf(m_items.at(j)) == key) {
                    from = j;
                    break;
                }
            }
            // A kept key is always found further on: rows before i already match next.
            Q_ASSERT(from > i);
            beginMoveRows({}, from, from, {}, i);
            // Take and insert rather than QList::move: its inlined std::rotate
            // makes GCC 12 warn falsely about rows with optional fields.
            Item moved = m_items.takeAt(from);
            m_items.insert(i, std::move(moved));
            endMoveRows();
            update(i, next.at(i));
        }
    }

private:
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
};

} // namespace brelic::ui
