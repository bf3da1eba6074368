#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace brelic {

// A failure that the object store or its client decided. Transport failures
// (offline, time-out, cancelled) are not this type: they travel as
// PlatformError in the "NSURLErrorDomain".
struct ImageStoreError : std::exception {
    enum class Kind { notAuthenticated, notAuthorized, notFound, tooLarge, quota, other };

    explicit ImageStoreError(Kind k, std::optional<QString> msg = std::nullopt)
        : kind(k), message(std::move(msg)), m_what(description().toUtf8()) {}

    Kind kind;
    std::optional<QString> message;

    static QString kindName(Kind k)
    {
        switch (k) {
        case Kind::notAuthenticated: return QStringLiteral("notAuthenticated");
        case Kind::notAuthorized: return QStringLiteral("notAuthorized");
        case Kind::notFound: return QStringLiteral("notFound");
        case Kind::tooLarge: return QStringLiteral("tooLarge");
        case Kind::quota: return QStringLiteral("quota");
        case Kind::other: return QStringLiteral("other");
        }
        return QStringLiteral("other");
    }

    // The message when there is one, else the kind's name.
    QString description() const { return message ? *message : kindName(kind); }

    // Fixed at construction; kind and message are not meant to change afterwards.
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const ImageStoreError &o) const { return kind == o.kind && message == o.message; }

private:
    QByteArray m_what;
};

inline QString kindName(ImageStoreError::Kind k) { return ImageStoreError::kindName(k); }

} // namespace brelic
