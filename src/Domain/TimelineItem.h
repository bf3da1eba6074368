/*
 * Gives a timeline row one value type holding either a day header or a photo, so both kinds can
 * share a list, be compared and hashed, and travel in a QVariant.
 */
#pragma once

#include "Domain/Photo.h"

#include <QMetaType>
#include <QString>

#include <variant>

namespace brelic {

// A day section's title and its day key ("2024-005").
struct TimelineHeader {
    QString label;
    QString key;

    auto fields() const { return std::tie(label, key); }

    BRELIC_VALUE_EQUALITY(TimelineHeader)
};

// One row of a roll's timeline: a day header or a photo.
struct TimelineItem {
    // The order of the alternatives matters: isHeader() and isPhoto() test for index 0 and 1.
    std::variant<TimelineHeader, Photo> value;

    static TimelineItem header(QString label, QString key) { return {TimelineHeader{std::move(label), std::move(key)}}; }
    static TimelineItem item(Photo photo) { return {std::move(photo)}; }

    bool isHeader() const { return value.index() == 0; }
    bool isPhoto() const { return value.index() == 1; }
    const TimelineHeader *headerData() const { return std::get_if<TimelineHeader>(&value); }
    const Photo *photo() const { return std::get_if<Photo>(&value); }

    friend bool operator==(const TimelineItem &a, const TimelineItem &b) { return a.value == b.value; }
    friend size_t qHash(const TimelineItem &item, size_t seed = 0)
    {
        // The 0 or 1 mixed in marks the kind of row, as equality also tells a header from a photo.
        if (const auto *h = item.headerData())
            return text::combine(qHash(*h, seed), 0);
        return text::combine(qHash(*item.photo(), seed), 1);
    }
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::TimelineItem)
