/*
 * Fixes which AppError comes out of each kind of failure, and which rule wins when several fit. A
 * row stores a function that throws, because the failures share no common type and the mapping
 * depends on the dynamic type. The test runs it and sends the same exception through three entry
 * points: mapCurrent() inside the handler, map() on an exception_ptr, and map() on a
 * std::exception reference where the object has that base. The row groups follow the order of the
 * rules, so a change in that order shows up in the two types that match two rules at once.
 */
#include "Core/FirebaseErrorMapper.h"

#include "Core/ImageStoreError.h"
#include "Core/PlatformError.h"

#include <QtTest>

#include <functional>

using namespace brelic;

namespace {

using Thrower = std::function<void()>;

// An object-store failure that is also an AppErrorException: the wrapper's rule comes first.
struct WrappedStoreError : AppErrorException, ImageStoreError {
    // The two bases lead to different results, inviteExpired for the wrapper and
    // storageQuotaExceeded for the store kind, so the outcome tells which rule was applied.
    WrappedStoreError()
        : AppErrorException(AppError::inviteExpired()), ImageStoreError(ImageStoreError::Kind::quota) {}
    const char *what() const noexcept override { return "both"; }
};

// A platform error that is also an object-store failure: the object-store rule comes first.
struct StoreAndPlatformError : ImageStoreError, PlatformError {
    // The Url rows expect timeout or offline, so photoNotFound can come only from the object-store
    // rule.
    StoreAndPlatformError()
        : ImageStoreError(ImageStoreError::Kind::notFound), PlatformError(ErrorDomain::Url, -1001, "timed out") {}
    const char *what() const noexcept override { return "both"; }
};

// The description is built from the code, for example "desc 17010". A row that expects unknown
// with that text shows that the platform's own description was carried over.
PlatformError platform(const QString &domain, qint64 code)
{
    return PlatformError(domain, code, QStringLiteral("desc %1").arg(code));
}

} // namespace

// Lets the function type be a test column. The macro specialises a template of Qt's, so it has to
// stand outside the unnamed namespace and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(Thrower)

class TstFirebaseErrorMapper : public QObject {
    Q_OBJECT
private slots:
    void map_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<AppError>("expected");
        auto row = [](const QString &name, Thrower t, AppError e) {
            // The buffer behind qPrintable lives until the end of this statement, which is enough
            // since newRow keeps its own copy of the name.
            QTest::newRow(qPrintable(name)) << t << e;
        };
        // Takes the error by its full type and throws a copy of it at every call. A parameter of a
        // base type would slice the object, and the rows with two bases would lose what they test.
        auto throwing = [](auto error) { return Thrower([error] { throw error; }); };

        // 1. The wrapper, unchanged.
        row("wrapped inviteExpired", throwing(AppErrorException(AppError::inviteExpired())), AppError::inviteExpired());
        row("wrapped validation", throwing(AppErrorException(AppError::validation("Too long"))),
            AppError::validation("Too long"));
        row("wrapper wins over store kind", throwing(WrappedStoreError()), AppError::inviteExpired());

        // 2. Object store, message dropped.
        using K = ImageStoreError::Kind;
        row("store notAuthenticated", throwing(ImageStoreError(K::notAuthenticated, "x")), AppError::notAuthenticated());
        row("store notAuthorized", throwing(ImageStoreError(K::notAuthorized)), AppError::permissionDenied());
        row("store notFound", throwing(ImageStoreError(K::notFound)), AppError::photoNotFound());
        // The store's text is replaced by a fixed one, not passed on: "Payload too large" must not
        // appear in the result.
        row("store tooLarge with message", throwing(ImageStoreError(K::tooLarge, "Payload too large")),
            AppError::validation("That image is too large"));
        row("store quota", throwing(ImageStoreError(K::quota)), AppError::storageQuotaExceeded());
        row("store other", throwing(ImageStoreError(K::other, "No response")), AppError::uploadFailed());
        row("store wins over platform", throwing(StoreAndPlatformError()), AppError::photoNotFound());

        // 3. URL loading.
        row("url timed out", throwing(platform(ErrorDomain::Url, UrlCode::TimedOut)), AppError::timeout());
        row("url not connected", throwing(platform(ErrorDomain::Url, UrlCode::NotConnectedToInternet)),
            AppError::offline());
        row("url cancelled", throwing(platform(ErrorDomain::Url, UrlCode::Cancelled)), AppError::offline());
        // The domain picks the rule before the code is looked at, so a code that belongs to
        // another domain ends like the cancelled one.
        row("url code from firestore table", throwing(platform(ErrorDomain::Url, FirestoreCode::NotFound)),
            AppError::offline());

        // 5. Authentication.
        const AppError wrong = AppError::invalidCredentials("Wrong email or password");
        // Seven codes end in one error with one text, so the result doesn't tell which of them
        // occurred.
        for (qint64 code : {17004, 17005, 17008, 17009, 17011, 17017, 17021})
            row(QStringLiteral("auth %1").arg(code), throwing(platform(ErrorDomain::Auth, code)), wrong);
        const AppError taken = AppError::emailInUse("That email is already registered");
        for (qint64 code : {17007, 17012, 17025})
            row(QStringLiteral("auth %1").arg(code), throwing(platform(ErrorDomain::Auth, code)), taken);
        row("auth network", throwing(platform(ErrorDomain::Auth, 17020)), AppError::offline());
        row("auth weak password", throwing(platform(ErrorDomain::Auth, 17026)),
            AppError::weakPassword("Password must be at least 6 characters"));
        row("auth too many requests", throwing(platform(ErrorDomain::Auth, 17010)), AppError::unknown("desc 17010"));
        // The same number 14 means offline in the Firestore rows below. Under Auth it has no entry
        // and falls back to unknown with the description.
        row("auth firestore code", throwing(platform(ErrorDomain::Auth, 14)), AppError::unknown("desc 14"));

        // 6. Document database.
        row("db deadline", throwing(platform(ErrorDomain::Firestore, 4)), AppError::timeout());
        row("db not found", throwing(platform(ErrorDomain::Firestore, 5)), AppError::groupNotFound());
        row("db permission", throwing(platform(ErrorDomain::Firestore, 7)), AppError::permissionDenied());
        row("db exhausted", throwing(platform(ErrorDomain::Firestore, 8)), AppError::storageQuotaExceeded());
        row("db unavailable", throwing(platform(ErrorDomain::Firestore, 14)), AppError::offline());
        row("db unauthenticated", throwing(platform(ErrorDomain::Firestore, 16)), AppError::notAuthenticated());
        row("db aborted", throwing(platform(ErrorDomain::Firestore, 10)), AppError::unknown("desc 10"));
        // The reverse case: 17009 is a known code under Auth, but not here.
        row("db auth code", throwing(platform(ErrorDomain::Firestore, 17009)), AppError::unknown("desc 17009"));

        // 7. Operating system.
        row("posix any code", throwing(platform(ErrorDomain::Posix, 61)), AppError::offline());

        // 8. Everything else.
        row("domain compared exactly", throwing(platform(QStringLiteral("firfirestoreerrordomain"), 14)),
            AppError::unknown("desc 14"));
        row("other domain", throwing(platform(ErrorDomain::GoogleSignIn, -5)), AppError::unknown("desc -5"));
        row("std exception", throwing(std::runtime_error("disk on fire")), AppError::unknown("disk on fire"));
        // Only the wrapper passes through unchanged. An AppError thrown by itself loses its kind,
        // and the text names its type.
        row("bare AppError", throwing(AppError::inviteExpired()),
            AppError::unknown("The operation couldn't be completed. (AppError)"));
        // Anything can be thrown in C++, so a value without type information the mapper knows, or
        // any text, still needs a message.
        row("not an exception", throwing(42), AppError::unknown("The operation couldn't be completed."));
    }
    void map()
    {
        QFETCH(Thrower, thrower);
        QFETCH(AppError, expected);
        std::exception_ptr error;
        try {
            thrower();
        } catch (...) {
            // The exception_ptr keeps the exception alive after this handler ends, so it can be
            // mapped and rethrown below. mapCurrent() must be called in here, while the exception
            // is still being handled.
            error = std::current_exception();
            QCOMPARE(FirebaseErrorMapper::mapCurrent(), expected);
        }
        // Catches a row whose function returns without throwing, which would skip the comparison
        // in the handler unnoticed.
        QVERIFY(error);
        QCOMPARE(FirebaseErrorMapper::map(error), expected);
        // The reference overload sees the same dynamic type through a base.
        try {
            // Objects that can't be caught as std::exception, such as the int 42, go to the empty
            // handler, since the reference overload can't take them.
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            QCOMPARE(FirebaseErrorMapper::map(e), expected);
        } catch (...) {
        }
    }

    void nullErrorIsUnknown()
    {
        // There is nothing to rethrow in a null pointer, and std::rethrow_exception must not be
        // given one. The kind and the presence of a message are fixed here, the wording is not.
        const AppError e = FirebaseErrorMapper::map(std::exception_ptr());
        QCOMPARE(e.kind(), AppError::Kind::unknown);
        QVERIFY(e.message().has_value());
    }
};

QTEST_GUILESS_MAIN(TstFirebaseErrorMapper)
#include "tst_firebaseerrormapper.moc"
