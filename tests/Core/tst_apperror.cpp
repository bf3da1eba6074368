/*
 * Checks AppError as a value, together with the exception that carries it and the Result that
 * returns it. For the table-driven tests Qt Test runs the slot ending in _data first, then the
 * slot of the same name once for each row, which reads the columns back by name. The first table
 * fixes the text behind each factory, the second fixes equality and hashing. The last two tests
 * stand alone: one throws an error and catches it through std::exception, the other passes values
 * and errors through Result.
 */
#include "Core/AppError.h"
#include "Core/Result.h"

#include <QSet>
#include <QtTest>

using brelic::AppError;
using brelic::AppErrorException;
using brelic::Result;

class TstAppError : public QObject {
    Q_OBJECT
private slots:
    void message_data()
    {
        QTest::addColumn<AppError>("error");
        QTest::addColumn<bool>("hasMessage");
        QTest::addColumn<QString>("message");
        // Splits the optional into two columns, so that a missing message and an empty one stay
        // distinct: validation("") gives true and "", while unknown() gives false and a null
        // string that is not compared.
        auto row = [](const char *name, AppError e, std::optional<QString> m) {
            QTest::newRow(name) << e << m.has_value() << m.value_or(QString());
        };
        row("emailInUse", AppError::emailInUse("Taken"), QStringLiteral("Taken"));
        row("weakPassword", AppError::weakPassword("Short"), QStringLiteral("Short"));
        row("invalidCredentials", AppError::invalidCredentials("Nope"), QStringLiteral("Nope"));
        row("validation empty text", AppError::validation(""), QString(""));
        row("unknown with text", AppError::unknown("Boom"), QStringLiteral("Boom"));
        row("unknown without text", AppError::unknown(), std::nullopt);
        row("offline", AppError::offline(), QStringLiteral("You're offline"));
        row("timeout", AppError::timeout(), QStringLiteral("That took too long"));
        row("notAuthenticated", AppError::notAuthenticated(), QStringLiteral("You need to be signed in"));
        row("permissionDenied", AppError::permissionDenied(), QStringLiteral("You don't have access to this"));
        row("groupNotFound", AppError::groupNotFound(), QStringLiteral("That group no longer exists"));
        row("invalidInviteCode", AppError::invalidInviteCode(), QStringLiteral("That invite code isn't valid"));
        row("inviteExpired", AppError::inviteExpired(), QStringLiteral("That invite link has expired"));
        row("alreadyMember", AppError::alreadyMember(), QStringLiteral("You're already in this group"));
        row("removedFromGroup", AppError::removedFromGroup(), QStringLiteral("You're no longer a member of this group"));
        row("photoNotFound", AppError::photoNotFound(), QStringLiteral("That photo was deleted"));
        row("storageQuotaExceeded", AppError::storageQuotaExceeded(), QStringLiteral("Storage is full"));
        row("uploadFailed", AppError::uploadFailed(), QStringLiteral("Upload failed"));
        row("cameraUnavailable", AppError::cameraUnavailable(), QStringLiteral("Camera unavailable"));
    }
    void message()
    {
        QFETCH(AppError, error);
        QFETCH(bool, hasMessage);
        QFETCH(QString, message);
        // A failed QCOMPARE leaves the slot, so below this line both sides agree on whether there
        // is a message and the optional is dereferenced only when it holds one.
        QCOMPARE(error.message().has_value(), hasMessage);
        if (hasMessage) {
            QCOMPARE(*error.message(), message);
            QVERIFY(!error.message()->isNull() || message.isEmpty());
        }
    }

    void equality_data()
    {
        QTest::addColumn<AppError>("a");
        QTest::addColumn<AppError>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("unknown none vs none") << AppError::unknown() << AppError::unknown() << true;
        // No message and an empty message are different values, although both would show as
        // nothing on screen.
        QTest::newRow("unknown none vs empty") << AppError::unknown() << AppError::unknown("") << false;
        QTest::newRow("unknown texts differ") << AppError::unknown("a") << AppError::unknown("b") << false;
        QTest::newRow("same kind same text") << AppError::validation("x") << AppError::validation("x") << true;
        QTest::newRow("different kinds, same text") << AppError::validation("x") << AppError::emailInUse("x") << false;
        QTest::newRow("fixed kinds differ") << AppError::offline() << AppError::timeout() << false;
        // The first text has four UTF-16 units and the second five, with the accent as a separate
        // combining mark. They must still be equal, so a plain QString comparison of the messages
        // would fail this row.
        QTest::newRow("canonically equivalent texts")
            << AppError::validation(QStringLiteral("caf\u00e9")) << AppError::validation(QStringLiteral("cafe\u0301"))
            << true;
    }
    void equality()
    {
        QFETCH(AppError, a);
        QFETCH(AppError, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Equality has to give the same answer with the operands swapped.
        QCOMPARE(b == a, equal);
        // Equal errors must hash alike, or a QSet or QHash could hold both or miss one on lookup.
        // Unequal errors may collide, so nothing is asked of them.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }

    void exceptionCarriesError()
    {
        try {
            // Caught by reference to the base, so the object isn't sliced and the dynamic_cast can
            // reach appError. If the type didn't match, the cast would throw std::bad_cast.
            throw AppErrorException(AppError::validation("Name too long"));
        } catch (const std::exception &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Name too long"));
            QCOMPARE(dynamic_cast<const AppErrorException &>(e).appError, AppError::validation("Name too long"));
        }
        // An error without a message still explains itself.
        QCOMPARE(QByteArray(AppErrorException(AppError::unknown()).what()), QByteArray("unknown"));
    }

    void resultHoldsValueOrError()
    {
        // The return type is spelled out because the two branches return a string literal and an
        // AppError, which deduction could not reconcile. Both convert to Result implicitly.
        auto make = [](bool ok) -> Result<QString> {
            if (ok)
                return "photo-1";
            return AppError::photoNotFound();
        };
        const Result<QString> good = make(true);
        QVERIFY(good.isOk());
        QCOMPARE(good.value(), QStringLiteral("photo-1"));
        const Result<QString> bad = make(false);
        QVERIFY(!bad.isOk());
        QCOMPARE(bad.error(), AppError::photoNotFound());
        QCOMPARE(bad.valueOr("fallback"), QStringLiteral("fallback"));
        QVERIFY(good != bad);

        // A unique_ptr can't be copied, so this compiles only if Result takes its value by move
        // and value() works on an rvalue without copying.
        Result<std::unique_ptr<int>> moveOnly = std::make_unique<int>(7);
        QCOMPARE(*std::move(moveOnly).value(), 7);

        // With void there is no value to convert from, so success is made by ok(), while an error
        // still converts by itself.
        const Result<void> done = Result<void>::ok();
        QVERIFY(done.isOk());
        const Result<void> failed = AppError::offline();
        QVERIFY(!failed.isOk());
        QCOMPARE(failed.error(), AppError::offline());
        QVERIFY(done != failed);
    }
};

QTEST_GUILESS_MAIN(TstAppError)
#include "tst_apperror.moc"
