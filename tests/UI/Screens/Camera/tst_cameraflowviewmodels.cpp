// The review and camera-flow view models over the real photo repository and
// upload queue of a temporary backend; failures and held hand-overs come from
// a decorator around the real repository.
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Support/Pictures.h"
#include "Support/ForwardingPhotoRepository.h"
#include "Support/Gate.h"
#include "Support/Seed.h"
#include "Support/StateLog.h"
#include "Support/SwappedServices.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Screens/Camera/CameraViewModel.h"
#include "UI/Screens/Camera/ReviewViewModel.h"

#include <QCoroSignal>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;
using brelic::testing::StateLog;
using brelic::testing::TestBackend;

namespace {

// Tests what happens between a tap in the camera flow and a row in the upload queue. One signed-in
// container and one roll serve the whole run, while each test gets a new WatchedPhotos, swapped
// into the services its view models receive. A share or a gallery upload calls enqueueUpload
// there, which logs the call, waits at the gate, then fails or forwards it to the real repository.
// Tests compare that log with the view model's states and signals, the written rows and the files
// left on disk. Since the work is asynchronous, outcomes are awaited for up to kWait milliseconds.
constexpr int kWait = 20000;

using brelic::testing::Gate;

// One enqueue as the repository saw it.
struct Enqueue {
    QUrl url;
    std::optional<QString> caption;
    qint64 capturedAt = 0;
    // The staged files of earlier calls still on disk when this call came.
    int earlierFilesLeft = 0;
    // Taken as the call arrives, before the gate, so a later deletion does not change it.
    bool fileThere = false;
    // Set for refused calls as well as queued ones; it stays false while a call is held at the
    // gate.
    bool finished = false;
    std::optional<UploadRow> row; // the row as written, read at once
};

// The real photo repository; enqueues can be held or failed, and each is logged.
class WatchedPhotos : public testing::ForwardingPhotoRepository {
public:
    // Keeps references to the repository and the queue store, so both must outlive this object.
    WatchedPhotos(PhotoRepository &real, UploadQueueStore &queue) : ForwardingPhotoRepository(real), m_queue(queue) {}
    // While held is set, calls stop here after being logged and before anything is queued, until
    // open() lets them go on.
    Gate gate;
    // Uploads of these files are refused without reaching the real repository.
    QSet<QUrl> failFor;
    // The error for files in failFor; unset means AppError::unknown(). It has no effect on other
    // files, so clearing failFor alone ends the failures.
    std::optional<AppError> failWith;
    // In order of arrival, held and failed calls included.
    QList<Enqueue> calls;

    // The log entry is made before the first suspension, so a test can see a held call while its
    // row does not exist yet. The parameters are taken by value because the coroutine still needs
    // them after the gate, when the caller's own values may be gone.
    QCoro::Task<Result<QString>> enqueueUpload(QString groupId, QUrl localUrl, std::optional<QString> caption,
                                               qint64 capturedAt) override
    {
        Enqueue call;
        call.url = localUrl;
        call.caption = caption;
        call.capturedAt = capturedAt;
        call.fileThere = QFile::exists(localUrl.toLocalFile());
        // Runs before this call is appended, so it counts earlier calls only. On a third pick, 0
        // means both earlier files were removed, and 1 means one of them was left behind.
        for (const Enqueue &earlier : calls)
            call.earlierFilesLeft += QFile::exists(earlier.url.toLocalFile()) ? 1 : 0;
        // An index rather than a reference: another call may append while this one is suspended,
        // and growing the list can move its elements.
        const qsizetype index = calls.size();
        calls.append(call);
        co_await gate.pass();
        // Starts out as the failure and is replaced only when the file is not in failFor. That set
        // is read after the gate, so it counts as it stands when the call is let through.
        Result<QString> result(failWith.value_or(AppError::unknown()));
        if (!failFor.contains(localUrl)) {
            Result<QString> real = co_await m_real.enqueueUpload(groupId, localUrl, caption, capturedAt);
            result = real;
        }
        calls[index].finished = true;
        // Read before the result goes back to the view model, so nothing the caller does next can
        // affect it. A failed call leaves the row empty.
        if (result)
            calls[index].row = m_queue.getById(result.value());
        co_return result;
    }


    // Counts calls that ended either way; to tell success from failure, look at the row.
    int finishedCount() const
    {
        int n = 0;
        for (const Enqueue &call : calls)
            n += call.finished ? 1 : 0;
        return n;
    }

private:
    UploadQueueStore &m_queue;
};

// A real JPEG in `folder` under `name`.
QUrl writeJpeg(const QString &folder, const QString &name, QColor color = QColor(180, 120, 60))
{
    return testing::writePicture(testing::plainPicture({96, 64}, color), QDir(folder).filePath(name), "JPEG", 90);
}

// Appends the piece as a whole, so an emoji made of several code points is repeated as complete
// characters.
QString repeated(const QString &piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

} // namespace

// Holds the shared account, roll and container, and the watched repository that init() replaces
// before each test.
class CameraFlowViewModels : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the watched photos go before the container whose
    // repository and queue they refer to, and the container before its backend.
    TestBackend m_backend;
    std::unique_ptr<AppContainer> m_phone;
    std::unique_ptr<WatchedPhotos> m_photos;
    // The id of the roll made in initTestCase(), used as the group in the tests here.
    QString m_roll;

    // The phone's services with the watched photo repository.
    Services watchedServices() const { return testing::swapped(m_phone->services(), *m_photos); }
    // The path follows from the time, so each data row of a test writes its capture anew at the
    // same place after an earlier row deleted it.
    QUrl capture(qint64 at)
    {
        return writeJpeg(m_phone->capturesDir(), QStringLiteral("capture_%1.jpg").arg(at));
    }
    // The random name keeps picks apart, which matters because failFor and the log identify them
    // by URL. The content is a JPEG despite the .img ending.
    QUrl stagedPick()
    {
        return writeJpeg(m_phone->capturesDir(),
                         QStringLiteral("pick_%1.img").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    }
    // Uses the account that initTestCase() registered, so it works only after that has run.
    bool signIn()
    {
        return sync(m_phone->authRepository().signInWithEmail(QStringLiteral("ines@example.com"),
                                                               QStringLiteral("secret-1")))
            .isOk();
    }

private slots:
    // Runs once, before the first init(). The account and the roll are not made again, so a test
    // that signs out must leave an account that can sign back in.
    void initTestCase()
    {
        m_phone = m_backend.container(QStringLiteral("phone"));
        testing::signUp(*m_phone, QStringLiteral("Ines"), QStringLiteral("ines@example.com"));
        m_roll = testing::createRoll(*m_phone, QStringLiteral("Lisbon")).id;
    }

    // Signs in again if an earlier test ended signed out, for example by failing halfway. The new
    // WatchedPhotos starts with an open gate, no failures and an empty log.
    void init()
    {
        if (!m_phone->authRepository().currentUid())
            QVERIFY(signIn());
        m_photos = std::make_unique<WatchedPhotos>(m_phone->photoRepository(), m_phone->queueStore());
    }

    // ---- the caption ----------------------------------------------------------

    void captionLimit_data()
    {
        // The limit is 140 characters as a reader sees them, and left is 140 minus that count. The
        // counter shows from 20 left: 119 characters leave 21 and show none, 120 leave 20 and show
        // it.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("counter");
        QTest::addColumn<int>("left");

        // Three emoji and two zero-width joiners: five code points and eight UTF-16 units, yet one
        // visible character. Counting with QString::size() would make 140 of them 1120.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // Two regional indicators, which together form one flag.
        const QString flag = QStringLiteral("\U0001F1F5\U0001F1F9");
        // A thumb followed by a skin tone, which also count as one.
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
        const QString a139 = repeated(QStringLiteral("a"), 139);
        QTest::newRow("140 typed are taken") << a139 << a139 + QStringLiteral("b") << a139 + QStringLiteral("b")
                                             << true << 0;
        QTest::newRow("a 141st is refused") << a139 + QStringLiteral("b") << a139 + QStringLiteral("bc")
                                            << a139 + QStringLiteral("b") << true << 0;
        // The edit comes to 100 + 50 = 150, over the limit, so the whole of it is dropped: the
        // text stays at 100 with 40 left, rather than being filled up to 140.
        QTest::newRow("a paste past the limit is refused, not cut")
            << repeated(QStringLiteral("a"), 100) << repeated(QStringLiteral("a"), 100) + repeated(QStringLiteral("p"), 50)
            << repeated(QStringLiteral("a"), 100) << false << 40;
        QTest::newRow("140 families count as 140") << repeated(family, 139) << repeated(family, 140)
                                                   << repeated(family, 140) << true << 0;
        QTest::newRow("a 141st family is refused") << repeated(family, 140) << repeated(family, 141)
                                                   << repeated(family, 140) << true << 0;
        // Sixty pairs are 120 characters, leaving 20, though they take 480 UTF-16 units.
        QTest::newRow("flags and skin tones count once") << QString() << repeated(flag + thumb, 60)
                                                         << repeated(flag + thumb, 60) << true << 20;
        QTest::newRow("119 show no counter") << QString() << repeated(QStringLiteral("x"), 119)
                                             << repeated(QStringLiteral("x"), 119) << false << 21;
        QTest::newRow("120 show 20 left") << QString() << repeated(QStringLiteral("x"), 120)
                                          << repeated(QStringLiteral("x"), 120) << true << 20;
        // Two spaces, two letters, a space and a line break make 6, so 134 are left; trimming
        // waits until the caption is shared.
        QTest::newRow("spaces at the ends stay while typed") << QString() << QStringLiteral("  hi \n")
                                                             << QStringLiteral("  hi \n") << false << 134;
        QTest::newRow("shortening past the limit is fine") << repeated(QStringLiteral("x"), 140) << QString()
                                                           << QString() << false << 140;
    }

    void captionLimit()
    {
        QFETCH(QString, before);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        QFETCH(bool, counter);
        QFETCH(int, left);

        ReviewViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setPhotoUrl(capture(1));
        vm.setCapturedAt(1);
        vm.onCaptionChange(before);
        QCOMPARE(vm.state().caption, before);
        // Attached after the first text was set, so it counts only the edit under test.
        QSignalSpy changes(&vm, &ReviewViewModel::stateChanged);
        vm.onCaptionChange(edit);
        // A refused edit is still announced, so the field snaps back.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(vm.state().caption, expected);
        QCOMPARE(vm.state().showsCounter(), counter);
        QCOMPARE(vm.state().charactersLeft(), left);
        QCOMPARE(vm.state().counterText(), QStringLiteral("%1 left").arg(left));
    }

    // ---- the hand-over --------------------------------------------------------

    void shareQueuesOnceAndDeletesTheCapture_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("queued"); // "-" for none

        QTest::newRow("no caption") << QString() << QStringLiteral("-");
        // A caption that is blank after trimming is queued as no caption, not as an empty one.
        QTest::newRow("spaces and line breaks only") << QStringLiteral(" \n\t \r\n ") << QStringLiteral("-");
        QTest::newRow("ends trimmed, inside kept") << QStringLiteral("\n  Tram 28\n at dusk \t")
                                                   << QStringLiteral("Tram 28\n at dusk");
        QTest::newRow("emoji") << QStringLiteral("\U0001F1F5\U0001F1F9 obrigado")
                               << QStringLiteral("\U0001F1F5\U0001F1F9 obrigado");
    }

    void shareQueuesOnceAndDeletesTheCapture()
    {
        QFETCH(QString, typed);
        QFETCH(QString, queued);

        // Too large for 32 bits, so the comparison with the row also shows that the time is
        // carried whole.
        const qint64 at = 1720000000123;
        const QUrl file = capture(at);
        ReviewViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setPhotoUrl(file);
        vm.setCapturedAt(at);
        vm.onCaptionChange(typed);
        // Started after the fields are filled, so the log holds only the states of the share
        // itself.
        StateLog log(vm);
        vm.shareToGroup();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().shared, kWait);

        QCOMPARE(m_photos->calls.size(), 1);
        const Enqueue &call = m_photos->calls.first();
        QVERIFY(call.row.has_value());
        QCOMPARE(call.row->groupId, m_roll);
        QCOMPARE(call.row->capturedAt, at);
        QCOMPARE(call.row->caption, queued == QLatin1String("-") ? std::nullopt : std::optional(queued));
        // Checked without waiting: the capture must already be deleted by the time shared is set.
        QVERIFY(!QFile::exists(file.toLocalFile()));

        // Submitting, then the old error cleared, then done: not submitting, then shared.
        QCOMPARE(log.states.size(), 4);
        QVERIFY(log.states[0].isSubmitting && !log.states[0].shared);
        QVERIFY(log.states[2].isSubmitting == false && !log.states[2].shared);
        QVERIFY(log.states[3].shared && !log.states[3].hasError());

        // Queued is final.
        vm.shareToGroup();
        QCOMPARE(m_photos->calls.size(), 1);
        QVERIFY(vm.state().shared);
    }

    void repeatedTapsQueueOnce()
    {
        const QUrl file = capture(2);
        ReviewViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setPhotoUrl(file);
        vm.setCapturedAt(2);
        vm.onCaptionChange(QStringLiteral("first"));
        // Holding the first hand-over keeps the view model submitting, so the further taps arrive
        // while it is busy.
        m_photos->gate.held = true;
        vm.shareToGroup();
        vm.shareToGroup();
        // Lets posted work run between taps, so the third tap is tried after a turn of the event
        // loop and not only straight after the first.
        QCoreApplication::processEvents();
        vm.shareToGroup();
        QCOMPARE(m_photos->calls.size(), 1);
        QVERIFY(vm.state().isSubmitting);

        // The caption can still change; the queued one is the one read at the tap.
        vm.onCaptionChange(QStringLiteral("second"));
        QCOMPARE(vm.state().caption, QStringLiteral("second"));

        m_photos->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().shared, kWait);
        QCOMPARE(m_photos->calls.size(), 1);
        // The gate opened after the caption had become "second", so "first" shows that the text
        // was read before the wait.
        QCOMPARE(m_photos->calls.first().caption, std::optional(QStringLiteral("first")));
    }

    void failureIsShownAndTheCaptureKept_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");

        // The three messages have different sources: the real repository's refusal, the error set
        // in failWith, and the view model's own text when the error brings none.
        QTest::newRow("nobody signed in") << QStringLiteral("signedOut") << QStringLiteral("You need to be signed in");
        QTest::newRow("copy refused") << QStringLiteral("copy") << QStringLiteral("Couldn't read that photo");
        QTest::newRow("error without message") << QStringLiteral("silent")
                                               << QStringLiteral("Couldn't queue that photo");
    }

    // Fails once, then shares again from the same view model, to show that a failure loses neither
    // the caption nor the file and does not block a retry.
    void failureIsShownAndTheCaptureKept()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);

        const QUrl file = capture(3);
        ReviewViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setPhotoUrl(file);
        vm.setCapturedAt(3);
        vm.onCaptionChange(QStringLiteral("kept"));
        if (fault == QLatin1String("signedOut"))
            QVERIFY(sync(m_phone->authRepository().signOut()).isOk());
        // Inserted for each fault and cleared again below for the signed-out one, whose call has
        // to reach the real repository. The silent fault leaves failWith unset.
        m_photos->failFor.insert(file);
        if (fault == QLatin1String("copy"))
            m_photos->failWith = AppError::validation(QStringLiteral("Couldn't read that photo"));
        else if (fault == QLatin1String("signedOut"))
            m_photos->failFor.clear(); // the real repository refuses

        // Started just before the tap, so its last two entries belong to the failing share.
        StateLog log(vm);
        vm.shareToGroup();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), kWait);
        QCOMPARE(vm.state().errorMessage(), message);
        QVERIFY(!vm.state().isSubmitting);
        QVERIFY(!vm.state().shared);
        QCOMPARE(vm.state().caption, QStringLiteral("kept"));
        QVERIFY(QFile::exists(file.toLocalFile()));
        // Not submitting first, then the error.
        QVERIFY(!log.states[log.states.size() - 2].isSubmitting);
        QVERIFY(!log.states[log.states.size() - 2].hasError());

        // The next tap clears the error as it starts, and this time it goes through.
        m_photos->failFor.clear();
        // Without a new sign-in the real repository would refuse the retry too.
        if (fault == QLatin1String("signedOut"))
            QVERIFY(signIn());
        // Held so that the state between tap and result can be checked: submitting, with the old
        // error gone.
        m_photos->gate.held = true;
        vm.shareToGroup();
        QVERIFY(vm.state().isSubmitting);
        QVERIFY(!vm.state().hasError());
        m_photos->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().shared, kWait);
        QVERIFY(!QFile::exists(file.toLocalFile()));
    }

    // Once tapped, a share must finish without its view model: the row is written and the capture
    // removed although the review is gone.
    void aClosedReviewStillQueuesItsCapture()
    {
        const QUrl file = capture(4);
        auto vm = std::make_unique<ReviewViewModel>(watchedServices());
        vm->setGroupId(m_roll);
        vm->setPhotoUrl(file);
        vm->setCapturedAt(4);
        m_photos->gate.held = true;
        vm->shareToGroup();
        // Destroyed while the hand-over waits at the gate, before anything has been queued.
        vm.reset();
        m_photos->gate.open();
        // No view model is left to ask, so the log tells when the call has ended.
        QTRY_COMPARE_WITH_TIMEOUT(m_photos->finishedCount(), 1, kWait);
        QVERIFY(m_photos->calls.first().row.has_value());
        // The file is deleted after the hand-over returns, so it needs its own wait. Waiting also
        // keeps the work from running on into the next test, where init() replaces the repository
        // it uses.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file.toLocalFile()), kWait);
    }

    // ---- library picks --------------------------------------------------------

    void picksAreQueuedOneByOne()
    {
        const QList<QUrl> picks{stagedPick(), stagedPick(), stagedPick()};
        CameraViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
        QSignalSpy done(&vm, &CameraViewModel::galleryUploadsDone);
        // The lower bound for the first pick's time; each later pick is compared with the one
        // before it.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        vm.uploadFromGallery(picks);
        // The first is under way, nothing is written yet when the call returns.
        QCOMPARE(m_photos->calls.size(), 1);
        QCOMPARE(m_photos->finishedCount(), 0);

        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWait);
        QCOMPARE(m_photos->calls.size(), 3);
        qint64 last = before;
        for (int i = 0; i < 3; ++i) {
            const Enqueue &call = m_photos->calls[i];
            QCOMPARE(call.url, picks[i]);
            QVERIFY(call.fileThere);
            // Each earlier pick was queued and removed before this one started.
            QCOMPARE(call.earlierFilesLeft, 0);
            QVERIFY(call.row.has_value());
            QCOMPARE(call.row->caption, std::nullopt);
            QCOMPARE(call.row->groupId, m_roll);
            // Equal times are allowed, since two picks can be queued within the same millisecond.
            QVERIFY2(call.capturedAt >= last, "queueing times go forward");
            last = call.capturedAt;
            QVERIFY(!QFile::exists(picks[i].toLocalFile()));
        }
    }

    void eachPickHasItsOwnTime()
    {
        qint64 tick = 5000;
        CameraViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        // Each reading returns a new number, so 5000 and 5001 show that the clock is read exactly
        // once per pick, not once for the batch.
        vm.setClock([&tick] { return tick++; });
        QSignalSpy done(&vm, &CameraViewModel::galleryUploadsDone);
        vm.uploadFromGallery(QList<QUrl>{stagedPick(), stagedPick()});
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWait);
        QCOMPARE(m_photos->calls.size(), 2);
        QCOMPARE(m_photos->calls[0].row->capturedAt, 5000);
        QCOMPARE(m_photos->calls[1].row->capturedAt, 5001);
    }

    void aFailingPickDoesNotStopTheRest_data()
    {
        QTest::addColumn<int>("failing");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }

    // A refused pick still counts as dealt with: the others are queued, the done signal comes
    // once, and its staged file is deleted too. This differs from the review, which keeps its
    // capture for another try.
    void aFailingPickDoesNotStopTheRest()
    {
        QFETCH(int, failing);
        const QList<QUrl> picks{stagedPick(), stagedPick(), stagedPick()};
        m_photos->failFor.insert(picks[failing]);
        m_photos->failWith = AppError::validation(QStringLiteral("Couldn't read that photo"));
        CameraViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
        QSignalSpy done(&vm, &CameraViewModel::galleryUploadsDone);
        vm.uploadFromGallery(picks);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWait);
        QCOMPARE(m_photos->calls.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // Only the failing pick lacks a row; for failing = 1 that means rows for picks 0 and
            // 2.
            QCOMPARE(m_photos->calls[i].row.has_value(), i != failing);
            QVERIFY(!QFile::exists(picks[i].toLocalFile()));
        }
    }

    void aPickTheRepositoryCannotReadIsDropped()
    {
        // A real refusal: the staged file is gone before its turn comes.
        const QList<QUrl> picks{stagedPick(), stagedPick()};
        // Removed before the upload starts, so here the refusal comes from the real repository and
        // not from failFor.
        QVERIFY(QFile::remove(picks[0].toLocalFile()));
        CameraViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
        QSignalSpy done(&vm, &CameraViewModel::galleryUploadsDone);
        vm.uploadFromGallery(picks);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWait);
        QVERIFY(!m_photos->calls[0].row.has_value());
        QVERIFY(m_photos->calls[1].row.has_value());
        QVERIFY(!QFile::exists(picks[1].toLocalFile()));
    }

    // Covers both ways in, the typed list and the QVariant that QML passes; neither may reach the
    // repository when empty.
    void noPicksQueueNothing()
    {
        CameraViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
        vm.uploadFromGallery(QList<QUrl>{});
        vm.uploadFromGallery(QVariant(QVariantList{}));
        // Gives work that was only posted a chance to run before the log is checked for being
        // empty.
        QCoreApplication::processEvents();
        QVERIFY(m_photos->calls.isEmpty());
    }

    void picksFromQmlValues()
    {
        // What the viewfinder hands over: url values or their text.
        const QUrl first = stagedPick();
        const QUrl second = stagedPick();
        CameraViewModel vm(watchedServices());
        vm.setGroupId(m_roll);
        vm.setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
        QSignalSpy done(&vm, &CameraViewModel::galleryUploadsDone);
        // One entry is a url and the other its text, so both forms have to turn into the same kind
        // of URL within one list.
        vm.uploadFromGallery(QVariant(QVariantList{QVariant(first), QVariant(second.toString())}));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, kWait);
        QCOMPARE(m_photos->calls.size(), 2);
        QCOMPARE(m_photos->calls[1].url, second);
        QVERIFY(m_photos->calls[1].row.has_value());
    }

    // Like a closed review, but with a batch: the pick not yet started must be queued as well.
    void picksOutliveTheFlow()
    {
        const QList<QUrl> picks{stagedPick(), stagedPick()};
        auto vm = std::make_unique<CameraViewModel>(watchedServices());
        vm->setGroupId(m_roll);
        vm->setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
        m_photos->gate.held = true;
        vm->uploadFromGallery(picks);
        // At this point the first pick is held at the gate and the second has not been handed
        // over.
        vm.reset();
        m_photos->gate.open();
        // The done signal belonged to the destroyed view model, so the end is read from the log
        // instead.
        QTRY_COMPARE_WITH_TIMEOUT(m_photos->finishedCount(), 2, kWait);
        // Picks go one after another, so the second file's deletion ends the batch; waiting for it
        // keeps the work within this test.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(picks[1].toLocalFile()), kWait);
        QVERIFY(m_photos->calls[0].row.has_value());
        QVERIFY(m_photos->calls[1].row.has_value());
    }
};

QTEST_MAIN(CameraFlowViewModels)
#include "tst_cameraflowviewmodels.moc"
