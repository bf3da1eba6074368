#pragma once

#include <QByteArray>
#include <QDebug>
#include <QMetaType>
#include <QString>

#include <exception>
#include <optional>

namespace brelic {

// The one vocabulary of failures shown to users. Five kinds carry their own
// text (unknown only optionally); the others have a fixed sentence.
class AppError {
public:
    enum class Kind {
        emailInUse,
        weakPassword,
        invalidCredentials,
        validation,
        unknown,
        offline,
        timeout,
        notAuthenticated,
        permissionDenied,
        groupNotFound,
        invalidInviteCode,
        inviteExpired,
        alreadyMember,
        removedFromGroup,
        photoNotFound,
        storageQuotaExceeded,
        uploadFailed,
        cameraUnavailable,
    };

    // unknown without a text, so the type can live in Qt containers and properties.
    AppError() = default;

    static AppError emailInUse(QString text) { return {Kind::emailInUse, std::move(text)}; }
    static AppError weakPassword(QString text) { return {Kind::weakPassword, std::move(text)}; }
    static AppError invalidCredentials(QString text) { return {Kind::invalidCredentials, std::move(text)}; }
    static AppError validation(QString text) { return {Kind::validation, std::move(text)}; }
    static AppError unknown(std::optional<QString> text = std::nullopt) { return {Kind::unknown, std::move(text)}; }
    static AppError offline() { return AppError(Kind::offline); }
    static AppError timeout() { return AppError(Kind::timeout); }
    static AppError notAuthenticated() { return AppError(Kind::notAuthenticated); }
    static AppError permissionDenied() { return AppError(Kind::permissionDenied); }
    static AppError groupNotFound() { return AppError(Kind::groupNotFound); }
    static AppError invalidInviteCode() { return AppError(Kind::invalidInviteCode); }
    static AppError inviteExpired() { return AppError(Kind::inviteExpired); }
    static AppError alreadyMember() { return AppError(Kind::alreadyMember); }
    static AppError removedFromGroup() { return AppError(Kind::removedFromGroup); }
    static AppError photoNotFound() { return AppError(Kind::photoNotFound); }
    static AppError storageQuotaExceeded() { return AppError(Kind::storageQuotaExceeded); }
    static AppError uploadFailed() { return AppError(Kind::uploadFailed); }
    static AppError cameraUnavailable() { return AppError(Kind::cameraUnavailable); }

    Kind kind() const { return m_kind; }
    // The carried text: set for the five kinds with data (unknown: when given).
    const std::optional<QString> &text() const { return m_text; }
    // What a screen shows: the carried text, or the fixed sentence of the kind.
    std::optional<QString> message() const;

    // The case name ("offline", "validation"), for logs and debugging.
    static QString kindName(Kind kind);

    bool operator==(const AppError &other) const;

    // A hidden friend, found by argument lookup only, so it does not hide
    // Qt's qHash overloads from other code in this namespace.
    friend size_t qHash(const AppError &error, size_t seed = 0) { return error.hash(seed); }

private:
    size_t hash(size_t seed) const;

    explicit AppError(Kind kind) : m_kind(kind) {}
    AppError(Kind kind, std::optional<QString> text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind = Kind::unknown;
    std::optional<QString> m_text;
};

QDebug operator<<(QDebug debug, const AppError &error);

// The throwable form of an AppError, for code that must fail with a
// particular AppError from inside a throwing path.
struct AppErrorException : std::exception {
    explicit AppErrorException(AppError error);

    AppError appError;

    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::AppError)
