// The sign-in view model and the Google bridge against the real account
// stand-in on a temporary backend; the Google sheet is the real system layer
// in a shown window, answered as a person would.
#include "UI/Screens/Account/AuthViewModel.h"
#include "UI/Screens/Account/GoogleSignInHelper.h"
#include "UI/Shell/SystemLayer.h"

#include "Domain/Repositories/AuthRepository.h"
#include "Backend/GoogleSignIn/GoogleSignInClient.h"
#include "Backend/GoogleSignIn/KnownAccounts.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"

#include <QDir>
#include <QMutex>
#include <QQuickWindow>
#include <QtTest>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;
using brelic::testing::TestBackend;

namespace {

const QString kPassword = QStringLiteral("hunter2-secret");

// Every message logged while it lives, from any thread.
struct LogCapture {
    // The members are static because a Qt message handler is a plain function pointer and carries
    // no object. Only one capture can therefore be in use at a time: a second one would clear the
    // lines of the first.
    static inline QMutex mutex;
    static inline QStringList lines;
    QtMessageHandler previous;
    // Old lines are dropped before the handler goes in, so the list holds only messages from this
    // capture's lifetime.
    LogCapture() { lines.clear(); previous = qInstallMessageHandler(handler); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Runs on whichever thread logs, hence the lock. It doesn't pass the message on to `previous`,
    // so messages are kept here instead of printed while a capture lives.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&mutex);
        lines.append(message);
    }
    static QStringList all()
    {
        // Returns a copy made under the lock, so a caller can loop over it while other threads go
        // on logging.
        QMutexLocker lock(&mutex);
        return lines;
    }
};

// A Google flow answered by a script: cancelled, or an account chosen.
QCoro::Task<Result<GoogleTokens>> tokensFromLayer(AppContainer *c, SystemLayer *layer, std::optional<QString> clientId)
{
    // The coroutine frame keeps the parameters, but not what the raw pointers point to: the
    // container must outlive the task. The layer may go sooner, as the "window closes" row of
    // googleFlow does, which ends the flow as cancelled.
    co_return co_await GoogleSignInHelper::getTokens(c->googleSignIn(), std::move(clientId),
                                                      QStringLiteral("GoogleService-Info.plist"), layer,
                                                      c->paths().backendDir);
}

} // namespace

// Each test drives view models over containers made by freshDevice(), all on the one backend built
// in initTestCase(). Accounts registered by one test stay registered for the later ones, so tests
// must not reuse each other's addresses for sign-up.
class TestAuthViewModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> m_backend;
    // Counts up over the whole run and is never reset, so no two tests or data rows share a device
    // folder. googleFlow also builds its e-mail address from it.
    int m_profiles = 0;

    // Gives a new container under the next name, "device1", then "device2", as a phone with nobody
    // signed in but with the same accounts on the server side.
    std::unique_ptr<AppContainer> freshDevice() { return m_backend->container(QStringLiteral("device%1").arg(++m_profiles)); }

    // Goes through the edit handlers, so each call may publish a state and clears a shown error.
    // It leaves the mode alone; sign-up tests call switchMode() first.
    static void fill(AuthViewModel &vm, const QString &name, const QString &email, const QString &password)
    {
        vm.onNameChange(name);
        vm.onEmailChange(email);
        vm.onPasswordChange(password);
    }

private slots:
    void initTestCase() { m_backend = std::make_unique<TestBackend>(); }
    void cleanupTestCase() { m_backend.reset(); }

    void canSubmit_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expected");
        // This row and the next sit on either side of the limit: five characters are refused, six
        // pass.
        QTest::newRow("sign-in, five characters") << false << "" << "a@b" << "12345" << false;
        QTest::newRow("sign-in, six characters") << false << "" << "a@b" << "123456" << true;
        QTest::newRow("no @") << false << "" << "ab.example.com" << "123456" << false;
        // The form asks only for an @ somewhere in the address; a stricter check comes from the
        // repository after submitting, as passwordReset() shows.
        QTest::newRow("@ anywhere, untrimmed") << false << "" << " @ " << "123456" << true;
        // Five user-perceived characters, eleven UTF-16 units.
        QTest::newRow("five emoji") << false << "" << "a@b" << QStringLiteral("👍🏽👨‍👩‍👧🇩🇪ab") << false;
        // The thumb with its skin tone, the family and the flag count as one each, so with a, b
        // and c there are six. Counting UTF-16 units or code points would let the row above pass
        // too.
        QTest::newRow("six emoji") << false << "" << "a@b" << QStringLiteral("👍🏽👨‍👩‍👧🇩🇪abc") << true;
        QTest::newRow("sign-up, spaces name") << true << " \t " << "a@b" << "123456" << false;
        QTest::newRow("sign-up, no-break space name") << true << QStringLiteral("\u00a0") << "a@b" << "123456" << false;
        // Only spaces, tabs and the like are trimmed from the name, not line breaks, so "\n\n"
        // still counts as a name.
        QTest::newRow("sign-up, line breaks pass") << true << "\n\n" << "a@b" << "123456" << true;
        QTest::newRow("sign-up, name") << true << " Maya " << "a@b" << "123456" << true;
    }
    void canSubmit()
    {
        QFETCH(bool, signUp);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, expected);
        // canSubmit() depends on the state's fields alone, so a bare state is enough and no
        // backend is involved.
        AuthUiState state;
        state.mode = signUp ? AuthMode::signUp : AuthMode::signIn;
        state.name = name;
        state.email = email;
        state.password = password;
        QCOMPARE(state.canSubmit(), expected);
        // A running command blocks the form whatever it holds; this bites on the rows that were
        // submittable a line earlier.
        state.isSubmitting = true;
        QVERIFY(!state.canSubmit());
    }

    // Every edit and the mode switch clear a shown error; submit with an
    // invalid form starts nothing.
    void editsClearTheErrorAndInvalidSubmitDoesNothing()
    {
        auto c = freshDevice();
        AuthViewModel vm(c->services());
        QSignalSpy changes(&vm, &AuthViewModel::stateChanged);
        fill(vm, {}, QStringLiteral("nobody@example.com"), QStringLiteral("12345"));
        // fill() publishes states of its own; they are dropped so that the count below belongs to
        // submit() alone.
        changes.clear();
        vm.submit();
        QCOMPARE(changes.size(), 0);

        vm.onPasswordChange(QStringLiteral("wrong-password"));
        vm.submit();
        // submit() sets the flag before it returns. Without this check, the wait below could pass
        // before anything had started.
        QVERIFY(vm.state().isSubmitting);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isSubmitting, 10000);
        QVERIFY(vm.state().hasError());
        // Nobody registered this address, yet the sentence is the one for a wrong password, so it
        // doesn't tell whether an account exists.
        QCOMPARE(vm.state().errorText(), QStringLiteral("Wrong email or password"));
        QVERIFY(!vm.state().signedIn);

        vm.onEmailChange(QStringLiteral("nobody@example.org"));
        QVERIFY(!vm.state().hasError());

        vm.submit();
        // The edit above removed the earlier error, so one that shows up now must come from this
        // second submit.
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), 10000);
        vm.switchMode();
        QVERIFY(!vm.state().hasError());
        QVERIFY(vm.state().signUpMode());
    }

    // Sign-up, then sign-in on a second device, each ending signed in; no
    // password ever reaches a log.
    void signUpThenSignIn()
    {
        // Declared before the phones and view models, so it is destroyed after them and also
        // catches what they log while running and closing down.
        LogCapture logs;
        auto phoneA = freshDevice();
        AuthViewModel a(phoneA->services());
        a.switchMode();
        fill(a, QStringLiteral("Maya"), QStringLiteral("maya@example.com"), kPassword);
        a.submit();
        QTRY_VERIFY_WITH_TIMEOUT(a.state().signedIn, 10000);
        QVERIFY(!a.state().isSubmitting);
        QVERIFY(!a.state().hasError());
        QVERIFY(phoneA->authRepository().currentUid().has_value());

        auto phoneB = freshDevice();
        AuthViewModel b(phoneB->services());
        fill(b, {}, QStringLiteral("maya@example.com"), kPassword);
        b.submit();
        QTRY_VERIFY_WITH_TIMEOUT(b.state().signedIn, 10000);
        // Equal ids show that the second phone reached the same account and didn't make a new one.
        QCOMPARE(phoneB->authRepository().currentUid(), phoneA->authRepository().currentUid());

        // The same address again is refused with the repository's sentence.
        auto phoneC = freshDevice();
        AuthViewModel again(phoneC->services());
        again.switchMode();
        // The capitals are deliberate: addresses that differ only in case count as the same
        // account.
        fill(again, QStringLiteral("Maya"), QStringLiteral("MAYA@example.com"), kPassword);
        again.submit();
        QTRY_VERIFY_WITH_TIMEOUT(again.state().hasError(), 10000);
        QCOMPARE(again.state().errorText(), QStringLiteral("That email is already registered"));

        // Checked after the success, the second sign-in and the refusal, so the log lines of all
        // three paths are covered.
        for (const QString &line : LogCapture::all())
            QVERIFY2(!line.contains(kPassword), qPrintable(line));
    }

    void guestSignIn()
    {
        auto c = freshDevice();
        AuthViewModel vm(c->services());
        vm.continueAsGuest();
        QVERIFY(vm.state().isSubmitting);
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().signedIn, 10000);
        QVERIFY(!vm.state().isSubmitting);
    }

    // The flag changes once: a second success publishes no new value of it;
    // a failure leaves it as it was.
    void passwordReset()
    {
        auto c = freshDevice();
        AuthViewModel vm(c->services());
        vm.onEmailChange(QStringLiteral("someone@example.com"));
        vm.sendPasswordReset();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().passwordResetSent, 10000);
        QVERIFY(!vm.state().isSubmitting && !vm.state().hasError() && !vm.state().signedIn);

        vm.sendPasswordReset();
        // passwordResetSent is already true from the first request and can't mark the end of the
        // second, so the wait is on isSubmitting.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isSubmitting, 10000);
        QVERIFY(vm.state().passwordResetSent);

        vm.onEmailChange(QStringLiteral("not an address"));
        vm.sendPasswordReset();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), 10000);
        QCOMPARE(vm.state().errorText(), QStringLiteral("Enter a valid email"));
        // Still true from the first success: the failed request reports its error without taking
        // the flag back.
        QVERIFY(vm.state().passwordResetSent);
    }

    // Two commands at once: each writes its own outcome; the first to finish
    // clears isSubmitting while the other runs.
    void overlappingCommands()
    {
        auto c = freshDevice();
        AuthViewModel vm(c->services());
        vm.onEmailChange(QStringLiteral("x@example.com"));
        vm.continueAsGuest();
        vm.sendPasswordReset();
        // Waits for both outcomes, because isSubmitting drops when the first command ends and says
        // nothing about the second.
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().signedIn && vm.state().passwordResetSent, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isSubmitting, 10000);
    }

    void googleFlow_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("errorText"); // empty: signed in
        QTest::newRow("cancelled") << "cancel" << "Sign-in cancelled";
        QTest::newRow("window closes") << "destroy" << "Sign-in cancelled";
        QTest::newRow("new account") << "add" << "";
        QTest::newRow("not an e-mail") << "bad" << "The chosen Google account is not valid.";
    }
    void googleFlow()
    {
        QFETCH(QString, answer);
        QFETCH(QString, errorText);
        auto c = freshDevice();
        QQuickWindow window;
        // Held by pointer so that the "destroy" row can delete it while the chooser is open. Being
        // declared after the window, it also goes before the window in the other rows.
        auto layer = std::make_unique<SystemLayer>();
        layer->setHost(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        AppContainer *container = c.get();
        SystemLayer *presenter = layer.get();
        AuthViewModel vm(c->services());
        // The lambda only calls tokensFromLayer() and is no coroutine itself, so the running task
        // holds copies of the pointers and doesn't lean on the lambda's captures.
        vm.setTokenSource([container, presenter] {
            return tokensFromLayer(container, presenter, QStringLiteral("1-test.apps.googleusercontent.com"));
        });
        vm.signInWithGoogle();
        // The flow reaches the chooser asynchronously; an answer given before it is shown would
        // have nothing to answer.
        QTRY_VERIFY_WITH_TIMEOUT(layer->chooserShown(), 5000);
        QVERIFY(vm.state().isSubmitting);
        const QString email = QStringLiteral("g%1@example.com").arg(m_profiles);
        if (answer == "cancel")
            layer->cancelChooser();
        else if (answer == "destroy")
            layer.reset();
        else if (answer == "add")
            layer->addAccount(email, QStringLiteral("Gabe"));
        else
            layer->addAccount(QStringLiteral("no-at-sign"), {});
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isSubmitting, 10000);
        if (errorText.isEmpty()) {
            QVERIFY(vm.state().signedIn);
            QVERIFY(c->authRepository().currentUid().has_value());
            // The chooser offers the account next time.
            const auto known = google::KnownAccounts::load(c->paths().backendDir);
            // Read from the same backend folder that tokensFromLayer() hands to the helper.
            QVERIFY(std::any_of(known.begin(), known.end(), [&](const auto &a) { return a.email == email; }));
        } else {
            QCOMPARE(vm.state().errorText(), errorText);
            QVERIFY(!vm.state().signedIn);
            QVERIFY(!c->authRepository().currentUid().has_value());
        }
    }

    // Failures before anything is presented.
    void googleConfigurationAndPresenter()
    {
        auto c = freshDevice();
        QQuickWindow window;
        SystemLayer layer;
        layer.setHost(window.contentItem());
        const auto missing = sync(tokensFromLayer(c.get(), &layer, std::nullopt));
        QVERIFY(!missing);
        QCOMPARE(missing.error().message().value_or(QString()),
                 QStringLiteral("Google Sign-In isn't configured \u2014 add GoogleService-Info.plist"));
        QCOMPARE(missing.error().kind(), AppError::Kind::validation);
        // An empty client id is treated like a missing one and gives the same kind of error.
        const auto empty = sync(tokensFromLayer(c.get(), &layer, QString()));
        QCOMPARE(empty.error().kind(), AppError::Kind::validation);

        const auto nowhere = sync(tokensFromLayer(c.get(), nullptr, QStringLiteral("1-x.apps.googleusercontent.com")));
        QCOMPARE(nowhere.error().kind(), AppError::Kind::unknown);
        QCOMPARE(nowhere.error().message().value_or(QString()), QStringLiteral("Nothing to present sign-in from"));
        // Both configuration failures were given this layer, and neither got as far as opening its
        // chooser.
        QVERIFY(!layer.chooserShown());

        // The container's own form reads the file beside Config.plist and
        // finds no shown window here.
        const auto fromContainer = sync(GoogleSignInHelper::getTokens(c->services()));
        QVERIFY(!fromContainer);
    }
};

QTEST_MAIN(TestAuthViewModel)
#include "tst_authviewmodel.moc"
