// The viewer's view model against the real repositories on a temporary
// backend, with photos uploaded through the real queue; failures come from a
// decorator around the real photo repository.
#include "Data/Repository/Schema.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/Pictures.h"
#include "Support/ForwardingPhotoRepository.h"
#include "Support/Seed.h"
#include "Support/SwappedServices.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Screens/Viewer/CarouselViewModel.h"
#include "UI/Screens/Viewer/Slideshow.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;

namespace {

// Upper bound in milliseconds for the waits below; a QTRY check returns as soon as its condition
// holds.
constexpr int kWait = 30000;
// Base of the capture times. The offsets added to it are milliseconds, and initTestCase() tells
// the photos apart by them.
constexpr qint64 kDay = 1'700'000'000'000;

// The real photo repository; chosen commands fail with a given error, and
// widenings are counted.
class FaultyPhotos : public testing::ForwardingPhotoRepository {
public:
    explicit FaultyPhotos(PhotoRepository &real) : ForwardingPhotoRepository(real) {}
    std::optional<AppError> failWith;
    int widened = 0;

    QCoro::Task<void> loadOlder(QString g) override
    {
        // Counted in a plain function rather than a coroutine, so the number is right as soon as
        // the call is made, even if the real task is still running.
        ++widened;
        return m_real.loadOlder(g);
    }
    QCoro::Task<Result<void>> deletePhoto(QString g, QString p) override
    {
        // While an error is set the real repository is not reached, so the shared roll stays as it
        // was for later tests.
        if (failWith)
            return failed<void>();
        return m_real.deletePhoto(g, p);
    }
    QCoro::Task<Result<void>> reportPhoto(QString g, QString p, QString r) override
    {
        if (failWith)
            return failed<void>();
        return m_real.reportPhoto(g, p, r);
    }
    QCoro::Task<Result<void>> downloadToGallery(Photo p) override
    {
        if (failWith)
            return failed<void>();
        return m_real.downloadToGallery(p);
    }
    QCoro::Task<Result<QUrl>> prepareForSharing(Photo p) override
    {
        if (failWith)
            return failed<QUrl>();
        return m_real.prepareForSharing(p);
    }

private:
    // A coroutine that ends with the error as its result, for whatever result type the command
    // has. failWith must hold a value, which the callers check before they come here.
    template <class T>
    QCoro::Task<Result<T>> failed()
    {
        co_return *failWith;
    }
};

// The events a screen would show, in order; each is handled (cleared) at once.
class Events : public QObject {
public:
    explicit Events(CarouselViewModel &vm)
    {
        connect(&vm, &CarouselViewModel::eventChanged, this, [this, &vm] {
            // The event is copied before it is cleared. If clearing raises the signal again,
            // nothing is pending and this check ignores it.
            if (vm.pendingEvent()) {
                seen.append(*vm.pendingEvent());
                vm.clearEvent();
            }
        });
    }
    QList<CarouselEvent> seen;
};

QStringList idsOf(const QList<Photo> &photos)
{
    QStringList ids;
    for (const Photo &p : photos)
        ids.append(p.id);
    return ids;
}

// Reads the ids through the model's role, as a view would, so the list model is checked apart from
// the state it is filled from.
QStringList modelIds(const CarouselListModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.data(model.index(row), CarouselListModel::PhotoIdRole).toString());
    return ids;
}

} // namespace

// The tests share one backend and four photos, and Qt Test runs the slots in the order they are
// declared. Tests that set stars, captions or reactions take them back for the ones after them,
// and deletion() stands last because it removes m1. A new test that changes the roll has to
// restore it or go near the end.
class TestCarouselViewModel : public QObject {
    Q_OBJECT

    testing::TestBackend m_backend;
    // Declared after the backend, so both containers are destroyed before it.
    std::unique_ptr<AppContainer> m_maya;
    std::unique_ptr<AppContainer> m_ben;
    QString m_mayaUid, m_benUid, m_gid;
    // Newest first: Maya's third, Maya's second, Ben's, Maya's first.
    QString m3, m2, b1, m1;

    // A failed QVERIFY leaves just this helper: the calling test is marked as failed but runs on
    // to its next line.
    void upload(AppContainer &c, const QString &name, QColor colour, qint64 capturedAt,
                std::optional<QString> caption = std::nullopt)
    {
        const QString file = c.capturesDir() + QLatin1Char('/') + name + QStringLiteral(".jpg");
        QVERIFY(QDir().mkpath(c.capturesDir()));
        testing::writePicture(testing::plainPicture({96, 64}, colour), file, "JPEG", 90);
        QVERIFY(sync(c.photoRepository().enqueueUpload(m_gid, QUrl::fromLocalFile(file), caption, capturedAt)));
    }

    // Sets the properties first and calls componentComplete() last, the order QML itself uses. The
    // view model comes back still loading, so callers wait with loaded() before they look at
    // photos.
    std::unique_ptr<CarouselViewModel> open(AppContainer &c, const QString &initial = {},
                                            const QString &filter = QStringLiteral("all"))
    {
        auto vm = std::make_unique<CarouselViewModel>(c.services());
        vm->setGroupId(m_gid);
        vm->setInitialPhotoId(initial);
        vm->setFilterRaw(filter);
        vm->componentComplete();
        // Owned by the view model, the tester checks the list's signals and indexes for as long as
        // the view model lives and reports a breach as a test failure.
        new QAbstractItemModelTester(vm->photos(), QAbstractItemModelTester::FailureReportingMode::QtTest, vm.get());
        return vm;
    }
    static bool loaded(const CarouselViewModel &vm, int count)
    {
        // Both parts count: an empty list that is still loading must not pass for a loaded one.
        return !vm.state().isLoading && vm.state().count() == count;
    }
    // An id that is not listed gives an empty Photo, whose counts read as 0 and whose caption is
    // unset. Checks for those values therefore mean something once the photo is known to be
    // listed.
    Photo photo(const CarouselViewModel &vm, const QString &id) const
    {
        const int at = vm.state().indexOf(id);
        return at >= 0 ? vm.state().photos.at(at) : Photo();
    }

private slots:
    void initTestCase()
    {
        m_maya = m_backend.container(QStringLiteral("maya"));
        m_ben = m_backend.container(QStringLiteral("ben"));
        m_mayaUid = testing::signUp(*m_maya, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        m_benUid = testing::signUp(*m_ben, QStringLiteral("Ben"), QStringLiteral("ben@example.com"));
        const Group roll = testing::createRoll(*m_maya, QStringLiteral("Lisbon"));
        m_gid = roll.id;
        // Ben has to be a member before his photo can go into the roll, so joining comes ahead of
        // the uploads.
        QVERIFY(sync(m_ben->groupRepository().joinByInviteCode(roll.inviteCode)));

        upload(*m_maya, QStringLiteral("first"), Qt::red, kDay + 1000);
        upload(*m_maya, QStringLiteral("second"), Qt::green, kDay + 2000);
        upload(*m_maya, QStringLiteral("third"), Qt::blue, kDay + 3000);
        // Queued last but captured between the first and the second, so the expected order m3, m2,
        // b1, m1 shows that capture time decides and not upload order.
        upload(*m_ben, QStringLiteral("bens"), Qt::yellow, kDay + 1500);

        QList<Photo> photos;
        auto sub = m_maya->photoRepository().observePhotos(m_gid, PhotoFilter::all()).subscribe([&](PhotoPage page) {
            photos = photosOf(page.photos);
        });
        QTRY_VERIFY_WITH_TIMEOUT(photos.size() == 4, 90000);
        for (const Photo &p : photos) {
            // The conditional picks which member the id is assigned to. A time of kDay + 2000 goes
            // to m2; one that matches none of the three, such as kDay + 1500, goes to b1.
            const qint64 t = p.capturedAt.value_or(0);
            (t == kDay + 1000 ? m1 : t == kDay + 2000 ? m2 : t == kDay + 3000 ? m3 : b1) = p.id;
        }
        // If two photos had landed in the same member, another would still be empty, so this also
        // proves that the four were told apart.
        QVERIFY(!m1.isEmpty() && !m2.isEmpty() && !m3.isEmpty() && !b1.isEmpty());
    }

    // The list comes newest first once both the page and the membership are
    // in; nothing before that.
    void opensInDisplayOrder()
    {
        auto vm = open(*m_maya);
        // Checked straight after opening, before the event loop has run, so nothing can have been
        // delivered yet.
        QVERIFY(vm->state().isLoading);
        QCOMPARE(vm->state().count(), 0);
        QCOMPARE(vm->initialPhotoId(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        QCOMPARE(idsOf(vm->state().photos), (QStringList{m3, m2, b1, m1}));
        QCOMPARE(modelIds(*vm->photos()), (QStringList{m3, m2, b1, m1}));
        QCOMPARE(vm->state().myUid, std::optional(m_mayaUid));
        QVERIFY(vm->state().isAdmin);
        QVERIFY(!vm->state().hasMoreToLoad);
        QCOMPARE(vm->currentReactionKey(), QString());
        // With no photo id the viewer starts on the newest photo.
        QCOMPARE(vm->state().seedId(QString()), m3);
        // An id that is not in the list falls back to the newest photo in the same way, while a
        // listed one is kept.
        QCOMPARE(vm->state().seedId(QStringLiteral("gone")), m3);
        QCOMPARE(vm->state().seedId(b1), b1);
    }

    // BEN is a placeholder that filters() swaps for the real uid. The match is case-sensitive, so
    // the display name Ben after the second colon stays as it is.
    void filters_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("count");
        QTest::newRow("all") << "all" << 4;
        QTest::newRow("starred") << "fav" << 1;
        QTest::newRow("one uploader") << "by:BEN:Ben" << 1;
        QTest::newRow("blank uploader means all") << "by::Ben" << 4;
        QTest::newRow("unknown text means all") << "stars" << 4;
    }
    void filters()
    {
        QFETCH(QString, raw);
        QFETCH(int, count);
        raw.replace(QStringLiteral("BEN"), m_benUid);
        // The star is set for each row, so "fav" has exactly one match and the other rows show
        // that a star does not change their count.
        QVERIFY(sync(m_maya->photoRepository().setFavorite(m_gid, m2, true)));
        auto vm = open(*m_maya, {}, raw);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, count), kWait);
        // A count of 1 would also fit a wrong photo, so the rows with one result check which photo
        // it is.
        if (raw == QLatin1String("fav"))
            QCOMPARE(vm->state().photos.first().id, m2);
        if (raw.startsWith(QLatin1String("by:")) && count == 1)
            QCOMPARE(vm->state().photos.first().id, b1);
        QVERIFY(sync(m_maya->photoRepository().setFavorite(m_gid, m2, false)));
    }

    // Who may delete and who may caption which photo.
    void standingInTheRoll()
    {
        // The same four photos seen by two people: Maya, who created the roll and is its admin,
        // and Ben, a plain member who uploaded b1.
        auto maya = open(*m_maya);
        auto ben = open(*m_ben);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*maya, 4) && loaded(*ben, 4), kWait);
        QVERIFY(!ben->state().isAdmin);
        QVERIFY(ben->canDelete(b1));
        QVERIFY(!ben->canDelete(m1));
        QVERIFY(maya->canDelete(b1));
        QVERIFY(maya->canDelete(m1));
        QVERIFY(!maya->canDelete(QStringLiteral("not listed")));
        // Captions follow the uploader alone: the admin may delete Ben's photo but not edit its
        // caption.
        QCOMPARE(maya->state().currentPhoto(b1).value(QStringLiteral("canEditCaption")).toBool(), false);
        QCOMPARE(ben->state().currentPhoto(b1).value(QStringLiteral("canEditCaption")).toBool(), true);
        QCOMPARE(maya->state().currentPhoto(m1).value(QStringLiteral("canEditCaption")).toBool(), true);
        // An id that left the list shows the first photo.
        QCOMPARE(maya->state().currentPhoto(QStringLiteral("gone")).value(QStringLiteral("id")).toString(), m3);
        // Positions count from zero, so the third photo in the list has position 2.
        QCOMPARE(maya->state().currentPhoto(b1).value(QStringLiteral("position")).toInt(), 2);
    }

    // The reaction shown follows the photo reported as on screen; a second
    // tap on the same reaction takes it back, another one replaces it.
    void reactionsToggleOnThePhotoOnScreen()
    {
        auto vm = open(*m_maya, m3);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        vm->setCurrentPhotoId(m3);

        vm->toggleReaction(m3, QStringLiteral("fire"));
        // The key has to be in before the next tap, because that tap is meant to take back the
        // reaction shown. The count is waited for separately, as it belongs to the photo and not
        // to the person's own reaction.
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QStringLiteral("fire"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(photo(*vm, m3).reactionCounts.value(QStringLiteral("fire")), 1, kWait);
        vm->toggleReaction(m3, QStringLiteral("fire"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QString(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(photo(*vm, m3).reactionCounts.value(QStringLiteral("fire")), 0, kWait);
        vm->toggleReaction(m3, QStringLiteral("fire"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QStringLiteral("fire"), kWait);
        vm->toggleReaction(m3, QStringLiteral("heart"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QStringLiteral("heart"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(photo(*vm, m3).reactionCounts.value(QStringLiteral("heart")), 1, kWait);
        // One person has one reaction per photo, so choosing heart lowers fire back to 0 instead
        // of adding a second.
        QCOMPARE(photo(*vm, m3).reactionCounts.value(QStringLiteral("fire")), 0);

        // Another page: its own (no) reaction. A tap for a photo that is not
        // the one on screen sets the reaction; it never takes one back.
        vm->setCurrentPhotoId(m2);
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QString(), kWait);
        vm->toggleReaction(m2, QStringLiteral("heart"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QStringLiteral("heart"), kWait);
        // m2 is on screen with a heart, yet this tap is for m1. The count on m1 rises to 1 and the
        // key shown for m2 stays as it was.
        vm->toggleReaction(m1, QStringLiteral("heart"));
        QTRY_COMPARE_WITH_TIMEOUT(photo(*vm, m1).reactionCounts.value(QStringLiteral("heart")), 1, kWait);
        QCOMPARE(vm->currentReactionKey(), QStringLiteral("heart"));

        // Not one of the known reactions. With the stored ones removed below, the key shown still
        // has to end up empty.
        vm->toggleReaction(m2, QStringLiteral("wink"));
        for (const QString &id : {m1, m2, m3})
            QVERIFY(sync(m_maya->photoRepository().setReaction(m_gid, id, std::nullopt)));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QString(), kWait);
    }

    // setReaction() takes a Reaction and so cannot store an unknown key. The test first stores a
    // valid one, which creates the document, then overwrites its key directly. Waiting for "laugh"
    // in between proves that the empty key at the end comes from the unknown text and not from a
    // reaction that had yet to arrive.
    void unknownStoredReactionIsNone()
    {
        auto vm = open(*m_maya, m1);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        QVERIFY(sync(m_maya->photoRepository().setReaction(m_gid, m1, Reaction::laugh)));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QStringLiteral("laugh"), kWait);
        const auto ref = schema::reaction(m_gid, m1, m_mayaUid);
        sync(m_maya->firestore().update(ref, {{QStringLiteral("key"), QStringLiteral("wink")}}));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QString(), kWait);
        sync(m_maya->firestore().remove(ref));
    }

    void starToggles()
    {
        auto vm = open(*m_maya);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        vm->toggleFavorite(m1);
        QTRY_VERIFY_WITH_TIMEOUT(vm->state().currentPhoto(m1).value(QStringLiteral("isFavorite")).toBool(), kWait);
        // Compared without a wait: the star and its count must reach the state in the same update.
        // Maya's star is the only one on m1, hence 1, and the second toggle leaves none behind.
        QCOMPARE(vm->state().currentPhoto(m1).value(QStringLiteral("starCount")).toInt(), 1);
        vm->toggleFavorite(m1);
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().currentPhoto(m1).value(QStringLiteral("starCount")).toInt(), 0, kWait);
        QVERIFY(!vm->state().currentPhoto(m1).value(QStringLiteral("isFavorite")).toBool());
    }

    void captionIsSetAndCleared()
    {
        auto vm = open(*m_maya);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        // Blanks and line breaks around the text are dropped on the way to the stored caption.
        vm->setCaption(m1, QStringLiteral("  Beach day\n"));
        QTRY_COMPARE_WITH_TIMEOUT(photo(*vm, m1).caption, std::optional(QStringLiteral("Beach day")), kWait);
        QCOMPARE(vm->state().currentPhoto(m1).value(QStringLiteral("hasCaption")).toBool(), true);
        // An invalid QVariant clears the caption; it is the value CaptionDraft::captionToSave()
        // gives for blank text.
        vm->setCaption(m1, QVariant());
        QTRY_COMPARE_WITH_TIMEOUT(photo(*vm, m1).caption, std::nullopt, kWait);
        QCOMPARE(vm->state().currentPhoto(m1).value(QStringLiteral("hasCaption")).toBool(), false);
    }

    // The same result twice is shown twice.
    void savingTwiceReportsTwice()
    {
        auto vm = open(*m_maya);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        // Connected after loading, so the list holds what the commands below cause.
        Events events(*vm);
        vm->download(m2);
        QTRY_COMPARE_WITH_TIMEOUT(events.seen.size(), 1, kWait);
        // The second save gives an event equal to the first. It is still seen because the first
        // was cleared, which lets the new one count as a change.
        vm->download(m2);
        QTRY_COMPARE_WITH_TIMEOUT(events.seen.size(), 2, kWait);
        for (const CarouselEvent &e : events.seen) {
            QCOMPARE(e.kindName(), QStringLiteral("saved"));
            QCOMPARE(e.snackText(), QStringLiteral("Saved to your photos"));
        }
        QVERIFY(!QDir(m_maya->paths().picturesDir).entryList(QDir::Files).isEmpty());
        QVERIFY(!vm->pendingEvent());
    }

    void shareCarriesTheCaption()
    {
        auto vm = open(*m_maya);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        Events events(*vm);
        vm->share(m3);
        QTRY_COMPARE_WITH_TIMEOUT(events.seen.size(), 1, kWait);
        // Taking the event out empties the list, so the later wait for size 1 really waits for the
        // second share.
        CarouselEvent e = events.seen.takeFirst();
        QCOMPARE(e.kindName(), QStringLiteral("shareReady"));
        QCOMPARE(e.caption, std::nullopt);
        QCOMPARE(QFileInfo(e.filePath()).fileName(), QStringLiteral("Brelic_") + m3 + QStringLiteral(".jpg"));
        QVERIFY(QFileInfo::exists(e.filePath()));

        QVERIFY(sync(m_maya->photoRepository().setCaption(m_gid, m3, QStringLiteral("Tram 28"))));
        // The caption is written past the view model, so the test waits until the view model has
        // it before it shares again.
        QTRY_COMPARE_WITH_TIMEOUT(photo(*vm, m3).caption, std::optional(QStringLiteral("Tram 28")), kWait);
        vm->share(m3);
        QTRY_COMPARE_WITH_TIMEOUT(events.seen.size(), 1, kWait);
        QCOMPARE(events.seen.first().captionText(), QStringLiteral("Tram 28"));
        QVERIFY(sync(m_maya->photoRepository().setCaption(m_gid, m3, std::nullopt)));
    }

    // A failed delete, save, share or report shows the error, or the
    // fallback when it has no message; a report is thanked only when it was recorded.
    void failuresAreShown_data()
    {
        // Four commands with two errors each make eight rows. The offline error carries its own
        // text; the unknown one has none and must give the fallback.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("withMessage");
        for (const char *command : {"delete", "download", "share", "report"}) {
            QTest::addRow("%s offline", command) << QString::fromLatin1(command) << true;
            QTest::addRow("%s without a message", command) << QString::fromLatin1(command) << false;
        }
    }
    void failuresAreShown()
    {
        QFETCH(QString, command);
        QFETCH(bool, withMessage);
        // Declared before the view model that calls it, so it is destroyed after it.
        FaultyPhotos photos(m_maya->photoRepository());
        photos.failWith = withMessage ? AppError::offline() : AppError::unknown();
        // open() builds on a container's own services, so its steps are repeated here with the
        // photo repository swapped.
        CarouselViewModel vm(testing::swapped(m_maya->services(), photos));
        vm.setGroupId(m_gid);
        vm.setFilterRaw(QStringLiteral("all"));
        vm.componentComplete();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(vm, 4), kWait);
        Events events(vm);
        if (command == QLatin1String("delete"))
            vm.deletePhoto(m1);
        else if (command == QLatin1String("download"))
            vm.download(m1);
        else if (command == QLatin1String("share"))
            vm.share(m1);
        else
            vm.report(m1, QStringLiteral("inappropriate"));
        QTRY_COMPARE_WITH_TIMEOUT(events.seen.size(), 1, kWait);
        QCOMPARE(events.seen.first().kindName(), QStringLiteral("failed"));
        QCOMPARE(events.seen.first().snackText(),
                 withMessage ? QStringLiteral("You're offline") : QStringLiteral("That didn't work"));
    }

    void recordedReportIsThanked()
    {
        auto vm = open(*m_ben);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        Events events(*vm);
        vm->report(m1, QStringLiteral("inappropriate"));
        QTRY_COMPARE_WITH_TIMEOUT(events.seen.size(), 1, kWait);
        QCOMPARE(events.seen.first().kindName(), QStringLiteral("saved"));
        QCOMPARE(events.seen.first().snackText(), QStringLiteral("Reported — thanks for flagging it"));
        // Read through Maya's container to show that the report reached the backend. Exactly one
        // is expected because the failing reports of failuresAreShown() stop at the decorator.
        const auto reports = sync(m_maya->firestore().get(schema::reports().whereEqualTo(QStringLiteral("groupId"), m_gid)));
        QCOMPARE(reports.documents.size(), 1);
    }

    void everyLoadOlderWidens()
    {
        FaultyPhotos photos(m_maya->photoRepository());
        CarouselViewModel vm(testing::swapped(m_maya->services(), photos));
        vm.setGroupId(m_gid);
        vm.setFilterRaw(QStringLiteral("all"));
        vm.componentComplete();
        // Three calls in a row with no wait between them: a request must go out even while an
        // earlier one may still be running, so none is merged or dropped.
        vm.loadOlder();
        vm.loadOlder();
        vm.loadOlder();
        QCOMPARE(photos.widened, 3);
        // The decorator passed the widenings on to the repository Maya's container keeps using, so
        // the page size is put back for later tests.
        m_maya->photoRepository().resetPagination(m_gid);
    }

    // Ticks move to the next photo and stop at the end of a full list.
    void slideshowAdvancesAndEnds()
    {
        auto vm = open(*m_maya);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        Slideshow show;
        show.setViewModel(vm.get());
        show.setInterval(20);
        QSignalSpy started(&show, &Slideshow::started);
        QSignalSpy advanced(&show, &Slideshow::advance);
        QSignalSpy ended(&show, &Slideshow::reachedEnd);
        // Feeds the new id back, as a screen does when its page turns. Without this the show would
        // step from m2 again on each tick.
        connect(&show, &Slideshow::advance, &show, &Slideshow::setCurrentId);
        show.setCurrentId(m2);
        show.setRunning(true);
        QCOMPARE(started.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, kWait);
        // From m2 the show moves to b1 and then m1, and the next tick finds nothing after it: two
        // advances, then one end.
        QCOMPARE(advanced.size(), 2);
        QCOMPARE(advanced.at(0).at(0).toString(), b1);
        QCOMPARE(advanced.at(1).at(0).toString(), m1);
    }

    // Last: the photos go. Another member's photo stays; the uploader's own
    // goes, and the reaction shown for it with it.
    void deletion()
    {
        auto ben = open(*m_ben);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*ben, 4), kWait);
        Events benEvents(*ben);
        // Ben is neither the uploader nor an admin, so the command has to come back with the
        // permission error, and m1 must remain for the second half of the test.
        ben->deletePhoto(m1);
        QTRY_COMPARE_WITH_TIMEOUT(benEvents.seen.size(), 1, kWait);
        QCOMPARE(benEvents.seen.first().kindName(), QStringLiteral("failed"));
        QCOMPARE(benEvents.seen.first().snackText(), AppError::permissionDenied().message().value());

        auto vm = open(*m_maya, m1);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*vm, 4), kWait);
        vm->setCurrentPhotoId(m1);
        vm->toggleReaction(m1, QStringLiteral("cry"));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QStringLiteral("cry"), kWait);
        Events events(*vm);
        vm->deletePhoto(m1);
        QTRY_COMPARE_WITH_TIMEOUT(events.seen.size(), 1, kWait);
        QCOMPARE(events.seen.first().kindName(), QStringLiteral("deleted"));
        // The deleted event and the shorter list arrive separately, so the count is waited for
        // even after the event was seen.
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().count(), 3, kWait);
        QCOMPARE(modelIds(*vm->photos()), (QStringList{m3, m2, b1}));
        QTRY_COMPARE_WITH_TIMEOUT(vm->currentReactionKey(), QString(), kWait);
        // The bars fall back to the first photo when asked for one that left.
        QCOMPARE(vm->state().currentPhoto(m1).value(QStringLiteral("id")).toString(), m3);
    }
};

// Runs on a QCoreApplication without a window system, which is enough for the event loop, the
// repositories and QImage.
QTEST_GUILESS_MAIN(TestCarouselViewModel)
#include "tst_carouselviewmodel.moc"
