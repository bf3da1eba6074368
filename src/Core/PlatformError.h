#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace brelic {

// An error as a platform service reports it: a domain, an integer code and a
// description. The hosted-service stand-ins raise their failures in the domains
// and codes of the services they replace, so one mapper reads them all.
class PlatformError : public std::exception {
public:
    PlatformError(QString domain, qint64 code, QString description)
        : m_domain(std::move(domain)), m_code(code), m_description(std::move(description)),
          m_what(m_description.toUtf8()) {}

    const QString &domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    const QString &localizedDescription() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_domain;
    qint64 m_code;
    QString m_description;
    QByteArray m_what;
};

namespace ErrorDomain {
inline const QString Auth = QStringLiteral("FIRAuthErrorDomain");
inline const QString Firestore = QStringLiteral("FIRFirestoreErrorDomain");
inline const QString Url = QStringLiteral("NSURLErrorDomain");
inline const QString Posix = QStringLiteral("NSPOSIXErrorDomain");
inline const QString GoogleSignIn = QStringLiteral("com.google.GIDSignIn");
} // namespace ErrorDomain

// Canonical status codes of the document database.
namespace FirestoreCode {
enum : qint64 {
    Cancelled = 1, Unknown = 2, InvalidArgument = 3, DeadlineExceeded = 4, NotFound = 5,
    AlreadyExists = 6, PermissionDenied = 7, ResourceExhausted = 8, FailedPrecondition = 9,
    Aborted = 10, OutOfRange = 11, Unimplemented = 12, Internal = 13, Unavailable = 14,
    DataLoss = 15, Unauthenticated = 16,
};
} // namespace FirestoreCode

// Codes of the authentication service.
namespace AuthCode {
enum : qint64 {
    InvalidCredential = 17004, UserDisabled = 17005, EmailAlreadyInUse = 17007,
    InvalidEmail = 17008, WrongPassword = 17009, TooManyRequests = 17010, UserNotFound = 17011,
    AccountExistsWithDifferentCredential = 17012, RequiresRecentLogin = 17014,
    ProviderAlreadyLinked = 17015, InvalidUserToken = 17017, NetworkError = 17020,
    UserTokenExpired = 17021, CredentialAlreadyInUse = 17025, WeakPassword = 17026,
    InternalError = 17999,
};
} // namespace AuthCode

// Codes of the URL-loading system.
namespace UrlCode {
enum : qint64 {
    Unknown = -1, Cancelled = -999, BadUrl = -1000, TimedOut = -1001, CannotFindHost = -1003,
    CannotConnectToHost = -1004, NetworkConnectionLost = -1005, NotConnectedToInternet = -1009,
    BadServerResponse = -1011,
};
} // namespace UrlCode

} // namespace brelic
