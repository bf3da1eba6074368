/*
 * Holds the choice of which photos to show as a small value that can be compared and hashed.
 * Filters are made through the named factories, which keep the kind and its texts in step.
 */
#pragma once

#include "Core/Text.h"

#include <QMetaType>
#include <QString>

namespace brelic {

// Which photos of a roll are shown: all, the starred ones, or one uploader's.
class PhotoFilter {
public:
    enum class Kind { all, favorites, byUploader };

    PhotoFilter() = default; // all

    static PhotoFilter all() { return {}; }
    static PhotoFilter favorites() { return PhotoFilter(Kind::favorites, {}, {}); }
    static PhotoFilter byUploader(QString uid, QString name)
    {
        return PhotoFilter(Kind::byUploader, std::move(uid), std::move(name));
    }

    Kind kind() const { return m_kind; }
    // Set only for byUploader.
    const QString &uid() const { return m_uid; }
    const QString &name() const { return m_name; }

    // The name counts as well as the uid, so the same uploader under a new name is a different
    // filter. qHash below mixes the same three fields and must change together with this.
    friend bool operator==(const PhotoFilter &a, const PhotoFilter &b)
    {
        return a.m_kind == b.m_kind && text::equal(a.m_uid, b.m_uid) && text::equal(a.m_name, b.m_name);
    }

    friend size_t qHash(const PhotoFilter &f, size_t seed = 0)
    {
        return text::hashCombine(seed, static_cast<size_t>(f.m_kind), text::hash(f.m_uid), text::hash(f.m_name));
    }

private:
    // Private, so that no caller can pair all or favorites with a uid.
    PhotoFilter(Kind kind, QString uid, QString name) : m_kind(kind), m_uid(std::move(uid)), m_name(std::move(name)) {}

    Kind m_kind = Kind::all;
    QString m_uid;
    QString m_name;
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::PhotoFilter)
