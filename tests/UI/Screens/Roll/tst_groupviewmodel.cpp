// The roll view model against the real repositories of a temporary backend:
// Maya makes a roll, Ben joins it from his own phone.
#include "UI/Screens/Roll/GroupViewModel.h"
#include "UI/Screens/Roll/GroupSettingsViewModel.h"

#include "Data/Repository/Schema.h"
#include "Data/Storage/ImageStore.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/Pictures.h"
#include "Support/Seed.h"
#include "Support/StateLog.h"
#include "Support/SwappedServices.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <mutex>

// Runs the roll view model on containers signed up as two people, plus one that nobody has signed
// in to, and checks the state it publishes together with the list rows built from that state. The
// containers are made once and shared by the tests, so each test makes a roll of its own to stay
// clear of the others' data. A typical test writes documents or queue rows behind the view model's
// back, waits with the QTRY macros until the streams have carried the change into the state, and
// then compares ids. Where the calls themselves matter, a logging photo repository is put between
// the view model and the real one. The plugin imports link in the QML modules for the test that
// goes through QML.
Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_Screens_RollPlugin)

using namespace brelic;
using namespace brelic::ui;
using brelic::testing::sync;

namespace {

// An upper bound in milliseconds. The QTRY macros return as soon as their condition holds, so a
// generous value costs time only when a test fails.
constexpr int kWait = 20000;

// One person's installation: the container with its repositories, and the uid that signing up
// gave. Holding the container in a unique_ptr makes a Phone movable but not copyable.
struct Phone {
    std::unique_ptr<AppContainer> container;
    QString uid;
};

// A real encoded picture, so code that decodes or copies the file gets valid JPEG data.
QByteArray jpeg(QColor colour)
{
    return testing::encoded(testing::plainPicture({48, 32}, colour), "JPEG", 90);
}

// The container's photo repository, with a log of the calls the view model
// makes and deletions that can be made to fail.
class ScriptedPhotos : public PhotoRepository {
public:
    // Keeps only a reference, so the wrapped repository must outlive this object. Tests likewise
    // declare this object before the view model using it, so that it is destroyed after it.
    explicit ScriptedPhotos(PhotoRepository &inner) : m_inner(inner) {}

    // Read on each deletePhotos call, so a test can switch it between two attempts. deletePhoto
    // does not look at it.
    bool failDeletes = false;

    // Returns the log and leaves it empty, so each comparison covers just the calls since the
    // previous take(). A test calls it once without looking at the result to drop the calls of its
    // setup.
    QStringList take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_log, {});
    }
    // This list and the two below get one entry per enqueueUpload call, in call order. take()
    // leaves them alone; a test that wants a fresh start clears them itself.
    QList<std::optional<QString>> captions;
    QList<qint64> capturedAts;
    QList<QUrl> enqueued;

    // The filter is logged by the number of its kind: the unfiltered view appears as "observe 0"
    // and the favourites as "observe 1".
    rx::Stream<PhotoPage> observePhotos(QString groupId, PhotoFilter filter) const override
    {
        log(QStringLiteral("observe ") + QString::number(int(filter.kind())));
        return m_inner.observePhotos(std::move(groupId), std::move(filter));
    }
    // Forwarded without a log entry, as are the other methods that do not call log(). Tests
    // compare the whole log exactly, so adding an entry here could break them.
    rx::Stream<std::optional<Photo>> observePhoto(QString groupId, QString photoId) const override
    {
        return m_inner.observePhoto(std::move(groupId), std::move(photoId));
    }
    // Not a coroutine itself: the entry is written at the call, and the inner repository's task is
    // handed back unchanged. A call therefore counts even while its loading is still running.
    QCoro::Task<void> loadOlder(QString groupId) override
    {
        log(QStringLiteral("older"));
        return m_inner.loadOlder(std::move(groupId));
    }
    void resetPagination(QString groupId) override
    {
        log(QStringLiteral("reset"));
        m_inner.resetPagination(std::move(groupId));
    }
    // The bookkeeping and the check for the file run at the call, before the inner repository sees
    // anything. The arguments are moved away in the last statement only, after the lists have
    // taken their copies.
    QCoro::Task<Result<QString>> enqueueUpload(QString groupId, QUrl localUrl, std::optional<QString> caption,
                                               qint64 capturedAt) override
    {
        log(QStringLiteral("enqueue ") + localUrl.fileName());
        enqueued.append(localUrl);
        captions.append(caption);
        capturedAts.append(capturedAt);
        // The file is still there while it is being queued.
        if (!QFile::exists(localUrl.toLocalFile()))
            log(QStringLiteral("missing ") + localUrl.fileName());
        return m_inner.enqueueUpload(std::move(groupId), std::move(localUrl), std::move(caption), capturedAt);
    }
    QCoro::Task<Result<void>> deletePhoto(QString groupId, QString photoId) override
    {
        return m_inner.deletePhoto(std::move(groupId), std::move(photoId));
    }
    // The ids are logged in the order given and joined by commas, so b1 alone gives "delete b1".
    // The entry is written before the failure switch is looked at, so a refused attempt is logged
    // too.
    QCoro::Task<Result<int>> deletePhotos(QString groupId, QList<QString> photoIds) override
    {
        log(QStringLiteral("delete ") + QStringList(photoIds).join(QLatin1Char(',')));
        // Returns without reaching the inner repository, so the photos are still there for a
        // second attempt.
        if (failDeletes)
            return failedCount();
        return m_inner.deletePhotos(std::move(groupId), std::move(photoIds));
    }
    QCoro::Task<Result<void>> setCaption(QString g, QString p, std::optional<QString> c) override
    {
        return m_inner.setCaption(std::move(g), std::move(p), std::move(c));
    }
    QCoro::Task<Result<void>> setReaction(QString g, QString p, std::optional<Reaction> r) override
    {
        return m_inner.setReaction(std::move(g), std::move(p), std::move(r));
    }
    QCoro::Task<Result<void>> setFavorite(QString g, QString p, bool f) override
    {
        return m_inner.setFavorite(std::move(g), std::move(p), f);
    }
    QCoro::Task<Result<void>> reportPhoto(QString g, QString p, QString r) override
    {
        return m_inner.reportPhoto(std::move(g), std::move(p), std::move(r));
    }
    QCoro::Task<Result<void>> downloadToGallery(Photo photo) override
    {
        return m_inner.downloadToGallery(std::move(photo));
    }
    QCoro::Task<Result<int>> downloadAllToGallery(QList<Photo> photos, Progress onProgress) override
    {
        return m_inner.downloadAllToGallery(std::move(photos), std::move(onProgress));
    }
    QCoro::Task<Result<QUrl>> prepareForSharing(Photo photo) override
    {
        return m_inner.prepareForSharing(std::move(photo));
    }

private:
    // deletePhotos returns tasks without being a coroutine, so it cannot co_return an error. This
    // small coroutine wraps the error in a task for it.
    static QCoro::Task<Result<int>> failedCount() { co_return AppError::unknown(); }
    // Const because observePhotos is const and logs as well, which is also why the mutex and the
    // list are mutable.
    void log(const QString &event) const
    {
        std::lock_guard lock(m_mutex);
        m_log.append(event);
    }
    PhotoRepository &m_inner;
    mutable std::mutex m_mutex;
    mutable QStringList m_log;
};

// Every state the view model announced, in order, and the bulk progress
// steps among them.
struct StateLog : testing::StateLog<GroupViewModel> {
    using testing::StateLog<GroupViewModel>::StateLog;
    // Collapses runs of equal values. States carrying deleting 0/1, deleting 0/1, none, none come
    // out as deleting 0/1, none, so a test need not know how many states were announced in
    // between.
    QList<std::optional<BulkProgress>> bulks() const
    {
        QList<std::optional<BulkProgress>> out;
        for (const GroupUiState &s : states) {
            // The check for an empty list comes first because last() must not be called on one. It
            // also lets the first state through whatever it holds, even no progress at all.
            if (out.isEmpty() || out.last() != s.bulkProgress)
                out.append(s.bulkProgress);
        }
        return out;
    }
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList ids(const QList<Photo> &photos)
{
    QStringList out;
    for (const Photo &p : photos)
        out.append(p.id);
    return out;
}

// Reads the ids through data(), as a view would. A row id carries its kind and its photos, for
// example "tiles-p1|p0", so one comparison of lists checks layout, grouping and order together.
QStringList rowIds(const GroupRowListModel &model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(model.data(model.index(i), GroupRowListModel::RowIdRole).toString());
    return out;
}

// How a person's membership of a roll comes to an end.
enum Ending { adminLeaves, adminDeletes, lastMemberLeaves, removedByAdmin, removedAfterRefusedDelete,
              removedAfterLeavingAndJoiningAgain, deletedByAdmin };

// Lets everything already posted run (queued reports, then the states they cause).
void settle()
{
    // Several passes, because handling one posted event can post the next. This is for checks that
    // nothing happened; it does not wait for work still running on another thread, so expected
    // changes are awaited with QTRY instead.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestGroupViewModel : public QObject {
    Q_OBJECT

    testing::TestBackend m_backend;
    // Declared after the backend, so these containers are destroyed before the backend they came
    // from.
    Phone m_maya, m_ben;
    // Never signed up, so a view model on its services has no uid.
    std::unique_ptr<AppContainer> m_nobody;

    // The name in lower case becomes both the container's name and the first part of the mail
    // address, so "Maya" gives the container "maya". Two phones need two different names.
    Phone phone(const QString &name)
    {
        Phone p;
        p.container = m_backend.container(name.toLower());
        p.uid = testing::signUp(*p.container, name, name.toLower() + QStringLiteral("@example.com"));
        return p;
    }

    // A roll of Maya's that Ben joins.
    Group roll(const QString &name, bool withBen = true)
    {
        // Maya creates the roll, which makes her its admin; tests rely on that when they expect
        // isAdmin for her and not for Ben.
        const Group made = testing::createRoll(*m_maya.container, name);
        // Waits for the join, so the membership exists when the roll is returned. A failure ends
        // the whole run with qFatal, because QVERIFY leaves with a plain return and cannot be used
        // in a function that returns a value.
        if (withBen && !sync(m_ben.container->groupRepository().joinByInviteCode(made.inviteCode)))
            qFatal("no join");
        return made;
    }

    // A photo as the upload batch writes it, with its full image in the store
    // unless `stored` is false. Later createdAt is newer.
    void addPhoto(const QString &gid, const QString &pid, const Phone &by, qint64 createdAt, bool stored = true,
                  const QStringList &stars = {})
    {
        // The image is stored before the document is written, so a view model that hears of the
        // photo can already fetch it. With `stored` false the document points at an image that
        // this call did not upload.
        if (stored)
            sync(by.container->imageStore().upload(schema::fullObject(gid, pid), jpeg(Qt::darkCyan), {}));
        // The stars are the uids of the people who starred the photo. Passing Maya's uid makes it
        // a favourite on her phone and not on Ben's.
        docdb::ValueList starredBy;
        for (const QString &uid : stars)
            starredBy.append(uid);
        const docdb::ValueMap fields{
            {QStringLiteral("uploadedBy"), by.uid},
            {QStringLiteral("uploaderName"), by.uid == m_maya.uid ? QStringLiteral("Maya") : QStringLiteral("Ben")},
            {QStringLiteral("imageUrl"), QStringLiteral("https://img.example/%1.jpg").arg(pid)},
            {QStringLiteral("thumbnailUrl"), QStringLiteral("https://img.example/t/%1.jpg").arg(pid)},
            {QStringLiteral("storagePath"), schema::fullObject(gid, pid)},
            {QStringLiteral("thumbnailStoragePath"), schema::thumbObject(gid, pid)},
            {QStringLiteral("createdAt"), docdb::Timestamp::fromMillis(createdAt)},
            {QStringLiteral("reactionCounts"), docdb::ValueMap()},
            {QStringLiteral("favoritedBy"), starredBy},
        };
        // Written through Maya's container even when `by` is Ben. Whose photo it is depends on the
        // uploadedBy field alone, not on who writes the document.
        sync(m_maya.container->firestore().set(schema::photo(gid, pid), fields));
    }

    // Takes away the document and leaves the stored image. A photo removed this way can be put
    // back with `stored` false and still have its image.
    void removePhotoDocument(const QString &gid, const QString &pid)
    {
        sync(m_maya.container->firestore().remove(schema::photo(gid, pid)));
    }

    // A row that has already failed, for a file that does not exist, so trying it again ends in
    // failure too. It carries no error message, which lets a test tell a new failure from this
    // initial state.
    static UploadRow failedRow(const QString &gid, const QString &owner)
    {
        UploadRow r;
        // A fresh id for each call, so upserting two rows adds two instead of replacing one.
        r.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        r.groupId = gid;
        r.ownerUid = owner;
        r.localUri = QStringLiteral("file:///nonexistent/%1.jpg").arg(r.id);
        r.createdAt = QDateTime::currentMSecsSinceEpoch();
        r.state = UploadState::failed;
        return r;
    }

    // A folder that does not exist gives an empty list, so this also works right after a test has
    // removed the folder.
    static QStringList pictures(const Phone &p)
    {
        return QDir(p.container->paths().picturesDir).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        m_maya = phone(QStringLiteral("Maya"));
        m_ben = phone(QStringLiteral("Ben"));
        m_nobody = m_backend.container(QStringLiteral("nobody"));
    }

    // The five streams make one state; rows follow it by keyed changes.
    void combinesTheStreams()
    {
        const Group r = roll(QStringLiteral("Lisbon"));
        // One base time for all three. p0 is a second older and comes last, while p1 and p2 tie
        // and are ordered by id, which gives p2, p1, p0.
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 60000;
        addPhoto(r.id, QStringLiteral("p1"), m_maya, t);
        addPhoto(r.id, QStringLiteral("p2"), m_ben, t); // same time: the greater id first
        addPhoto(r.id, QStringLiteral("p0"), m_ben, t - 1000);

        GroupViewModel vm(m_maya.container->services());
        vm.setGroupId(r.id);
        // Attached before any data arrives, so it watches every insert, move and removal from the
        // first one on and fails the test if the model's signals and its contents disagree.
        QAbstractItemModelTester tester(vm.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Counts full resets. The rows are meant to change one by one, and the check near the end
        // requires that this is still zero.
        QSignalSpy resets(vm.rows(), &QAbstractItemModel::modelReset);
        // Checked before the event loop has run: the state starts out as loading, and the header
        // is the only row.
        QVERIFY(vm.state().isLoading);
        QCOMPARE(rowIds(*vm.rows()), QStringList{QStringLiteral("header")});

        // Loading can end before all three photos are in, so the photos are awaited separately
        // below.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isLoading, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(ids(vm.state().orderedPhotos()),
                                  (QStringList{QStringLiteral("p2"), QStringLiteral("p1"), QStringLiteral("p0")}), kWait);
        const GroupUiState &s = vm.state();
        QVERIFY(s.hasGroup());
        QCOMPARE(s.groupName(), QStringLiteral("Lisbon"));
        QCOMPARE(s.myUidText(), m_maya.uid);
        QVERIFY(s.isAdmin);
        QVERIFY(!s.accessRevoked);
        // Three photos fit into the first page, so there is nothing older to load.
        QVERIFY(!s.hasMore);
        QCOMPARE(s.filterCode(), QStringLiteral("all"));
        QCOMPARE(s.photoTotal(), 3);
        // The members come from a stream of their own and may arrive after the photos.
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().memberList().size(), 2, kWait);
        // Counts the entries marked as the viewer, so neither zero nor two can pass. The order of
        // the members is left open here.
        int me = 0;
        for (const QVariant &m : vm.state().memberList())
            me += m.toMap().value(QStringLiteral("isMe")).toBool() ? 1 : 0;
        QCOMPARE(me, 1);
        // The timeline holds the photos in the same order, after its day header.
        QCOMPARE(vm.state().timelineItems().size(), 4);
        QCOMPARE(vm.state().timelineItems().at(1).photo()->id, QStringLiteral("p2"));
        // Reads the state through the property system, which is the way QML gets it.
        QCOMPARE(vm.property("state").value<GroupUiState>().photoTotal(), 3);

        // The day's key is taken from the state and not worked out here, so the expected row id
        // does not depend on the date of the run.
        const QString day = vm.state().timelineItems().first().headerData()->key;
        // Nobody has starred anything yet, so the newest photo, p2, is the hero and the other two
        // share one row of tiles.
        QCOMPARE(rowIds(*vm.rows()), (QStringList{QStringLiteral("header"), QStringLiteral("header-") + day,
                                                  QStringLiteral("hero-p2"), QStringLiteral("tiles-p1|p0")}));
        const QModelIndex hero = vm.rows()->index(2);
        QCOMPARE(hero.data(GroupRowListModel::KindRole).toString(), QStringLiteral("hero"));
        QCOMPARE(hero.data(GroupRowListModel::PhotoRole).toMap().value(QStringLiteral("uploaderName")).toString(),
                 QStringLiteral("Ben"));

        // Ben's photo is starred by Maya: it becomes the hero, and shows as her favourite.
        const QPersistentModelIndex section = vm.rows()->index(1);
        // One star puts p0 ahead of the newer p2. The hero stands at its own place in time, so the
        // tiles with p2 and p1 move up to row 2 and the hero becomes the last row.
        QVERIFY(sync(m_maya.container->photoRepository().setFavorite(r.id, QStringLiteral("p0"), true)).isOk());
        QTRY_COMPARE_WITH_TIMEOUT(rowIds(*vm.rows()).last(), QStringLiteral("hero-p0"), kWait);
        QCOMPARE(rowIds(*vm.rows()).at(2), QStringLiteral("tiles-p2|p1"));
        const QVariantMap starred = vm.rows()->index(3).data(GroupRowListModel::PhotoRole).toMap();
        QCOMPARE(starred.value(QStringLiteral("starCount")).toInt(), 1);
        QVERIFY(starred.value(QStringLiteral("favorite")).toBool());
        // The persistent index was taken before the rows changed. It still yields its label only
        // if the section row was kept; a removal or a reset would have invalidated it.
        QCOMPARE(section.data(GroupRowListModel::LabelRole).toString(), QStringLiteral("TODAY"));
        QCOMPARE(resets.count(), 0);

        // Ben sees the same roll as a plain member.
        GroupViewModel ben(m_ben.container->services());
        // The same roll through another container: the photos agree, while the admin flag and the
        // uid belong to whoever is looking.
        ben.setGroupId(r.id);
        QTRY_COMPARE_WITH_TIMEOUT(ben.state().photoTotal(), 3, kWait);
        QVERIFY(!ben.state().isAdmin);
        QCOMPARE(ben.state().myUidText(), m_ben.uid);
    }

    void accessRevoked()
    {
        const Group r = roll(QStringLiteral("Porto"));
        GroupViewModel ben(m_ben.container->services());
        ben.setGroupId(r.id);
        GroupViewModel nobody(m_nobody->services());
        nobody.setGroupId(r.id);
        // Both must have loaded first, so that the false values checked below are verdicts on real
        // data and not just the values a new state starts with.
        QTRY_VERIFY_WITH_TIMEOUT(!ben.state().isLoading, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!nobody.state().isLoading, kWait);
        QVERIFY(!ben.state().accessRevoked);
        // Signed out: no uid, never revoked, nothing deletable.
        QVERIFY(!nobody.state().myUid);
        QVERIFY(!nobody.state().accessRevoked);
        QVERIFY(!nobody.state().isAdmin);

        // Removed while the roll exists.
        QVERIFY(sync(m_maya.container->groupRepository().removeMember(r.id, m_ben.uid)).isOk());
        QTRY_VERIFY_WITH_TIMEOUT(ben.state().accessRevoked, kWait);

        // A roll deleted by someone else while shown: gone, and Ben is out of it.
        const Group gone = roll(QStringLiteral("Gone"));
        GroupViewModel shown(m_ben.container->services());
        shown.setGroupId(gone.id);
        // The roll has to be on display before it is deleted. Otherwise this would be no different
        // from the last case here, a roll that was never seen.
        QTRY_VERIFY_WITH_TIMEOUT(shown.state().hasGroup(), kWait);
        QVERIFY(sync(m_maya.container->groupRepository().deleteGroup(gone.id)).isOk());
        // The missing roll and the lost membership can show in separate states, so each is awaited
        // on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.state().hasGroup(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(shown.state().accessRevoked, kWait);

        // A roll that was never there is no removal.
        GroupViewModel never(m_ben.container->services());
        never.setGroupId(QStringLiteral("no-such-roll"));
        // Loading ends even though there is no such roll. Without this wait the next check would
        // look at the initial state and prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!never.state().isLoading, kWait);
        QVERIFY(!never.state().accessRevoked);
    }

    // The roll screen under the settings screen, as the app stacks them: the
    // person's own leave or deletion there ends their membership without the
    // roll screen calling it a removal; an admin's removal still is one.
    void ownEndingIsNoRemoval_data()
    {
        // The enum travels as an int, a type that the test data table knows without registration,
        // and is cast back in the switch.
        QTest::addColumn<int>("ending");
        QTest::addColumn<bool>("revoked");
        QTest::newRow("the admin leaves, the roll stays") << int(adminLeaves) << false;
        QTest::newRow("the admin deletes the roll") << int(adminDeletes) << false;
        QTest::newRow("the last member leaves") << int(lastMemberLeaves) << false;
        QTest::newRow("removed by an admin") << int(removedByAdmin) << true;
        QTest::newRow("removed after a refused deletion") << int(removedAfterRefusedDelete) << true;
        QTest::newRow("removed after leaving and joining again") << int(removedAfterLeavingAndJoiningAgain) << true;
        QTest::newRow("the roll deleted by its admin") << int(deletedByAdmin) << true;
    }
    void ownEndingIsNoRemoval()
    {
        QFETCH(int, ending);
        QFETCH(bool, revoked);

        // Ben is left out when the last member is to leave. Maya is then alone, and her leaving
        // ends the roll itself.
        const Group r = roll(QStringLiteral("Endings"), ending != lastMemberLeaves);
        // Maya runs the roll; in the removals Ben is the one looking at it.
        const Phone &me = revoked ? m_ben : m_maya;
        // The order matters when the test ends: the log watches *shown and is declared after it,
        // so it is destroyed first.
        std::unique_ptr<GroupViewModel> shown;
        std::unique_ptr<GroupSettingsViewModel> settings;
        std::unique_ptr<StateLog> log;
        // Opens both screens afresh for the same person and waits until they show the roll. It is
        // called a second time after joining again; the log then starts over, so states from the
        // earlier stay cannot satisfy the final check.
        const auto openScreens = [&] {
            settings.reset();
            shown = std::make_unique<GroupViewModel>(me.container->services());
            shown->setGroupId(r.id);
            // Attached right after the roll is set, before the settings screen exists, so the log
            // also covers the time in which the roll loads.
            log = std::make_unique<StateLog>(*shown);
            settings = std::make_unique<GroupSettingsViewModel>(me.container->services());
            settings->setGroupId(r.id);
            QTRY_VERIFY_WITH_TIMEOUT(shown->state().hasGroup(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(settings->state().hasGroup(), kWait);
            // `revoked` also tells whose phone this is: Maya, the admin, when it is false and Ben
            // when it is true.
            QTRY_COMPARE_WITH_TIMEOUT(shown->state().isAdmin, !revoked, kWait);
        };
        openScreens();
        // A failing QTRY macro inside the lambda returns from the lambda only, so the test has to
        // stop itself here.
        if (QTest::currentTestFailed())
            return;
        // Used directly, without a view model, so that the removal reaches Ben's screens as
        // something done elsewhere.
        GroupRepository &admin = m_maya.container->groupRepository();

        switch (Ending(ending)) {
        case adminLeaves:
            settings->leaveGroup();
            // The settings screen reports that it is done on its own; the roll screen learns of it
            // through its streams, hence the separate wait.
            QTRY_VERIFY_WITH_TIMEOUT(settings->state().finished, kWait);
            // Her own membership is gone from the roll screen, which still shows the roll.
            QTRY_VERIFY_WITH_TIMEOUT(!shown->state().isAdmin, kWait);
            QVERIFY(shown->state().hasGroup());
            break;
        case adminDeletes:
        case lastMemberLeaves:
            // Two ways to the same result: the admin deletes the roll outright, or the only member
            // leaves and the roll goes with her. Both share the checks that follow.
            if (ending == adminDeletes)
                settings->deleteGroup();
            else
                settings->leaveGroup();
            QTRY_VERIFY_WITH_TIMEOUT(settings->state().finished, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!shown->state().hasGroup() && !shown->state().isAdmin, kWait);
            break;
        case removedByAdmin:
            QVERIFY(sync(admin.removeMember(r.id, m_ben.uid)).isOk());
            break;
        case removedAfterRefusedDelete:
            // Ben is no admin, so his deletion is refused and he remains a member. An attempt that
            // failed must not make the later removal pass for his own doing.
            settings->deleteGroup();
            QTRY_VERIFY_WITH_TIMEOUT(settings->state().hasError() && !settings->state().isSaving, kWait);
            QCOMPARE(settings->state().error, std::optional(AppError::permissionDenied()));
            QVERIFY(sync(admin.removeMember(r.id, m_ben.uid)).isOk());
            break;
        case removedAfterLeavingAndJoiningAgain:
            // This time leaving succeeds and counts as his own ending. Joining again starts a new
            // membership in the same container, and whatever was remembered about the first must
            // not hide a removal from the second.
            settings->leaveGroup();
            QTRY_VERIFY_WITH_TIMEOUT(settings->state().finished, kWait);
            QVERIFY(sync(m_ben.container->groupRepository().joinByInviteCode(r.inviteCode)).isOk());
            openScreens();
            if (QTest::currentTestFailed())
                return;
            QVERIFY(sync(admin.removeMember(r.id, m_ben.uid)).isOk());
            break;
        case deletedByAdmin:
            QVERIFY(sync(admin.deleteGroup(r.id)).isOk());
            QTRY_VERIFY_WITH_TIMEOUT(!shown->state().hasGroup(), kWait);
            break;
        }

        if (revoked) {
            // Raised once it turns true, whatever follows.
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(log->states.cbegin(), log->states.cend(),
                                                 [](const GroupUiState &s) { return s.accessRevoked; }),
                                     kWait);
        } else {
            // Looks at every announced state, because a flag that was true for a moment and then
            // fell back would be missed in the final one.
            for (const GroupUiState &state : std::as_const(log->states))
                QVERIFY(!state.accessRevoked);
        }
    }

    void selectionAndFilters()
    {
        const Group r = roll(QStringLiteral("Selections"));
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 60000;
        // The three photos are chosen so that each filter gives a different list: all shows a, b,
        // c; favourites shows b; Ben's shows b, c; Maya's shows a.
        addPhoto(r.id, QStringLiteral("a"), m_maya, t);
        addPhoto(r.id, QStringLiteral("b"), m_ben, t - 1000, true, {m_maya.uid});
        addPhoto(r.id, QStringLiteral("c"), m_ben, t - 2000);

        ScriptedPhotos photos(m_maya.container->photoRepository());
        // Maya's services with just the photo repository replaced, so the other streams remain the
        // real ones.
        GroupViewModel vm(testing::swapped(m_maya.container->services(), photos));
        vm.setGroupId(r.id);
        QAbstractItemModelTester tester(vm.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().photoTotal(), 3, kWait);
        // The first page starts from a fresh window.
        QCOMPARE(photos.take(), (QStringList{QStringLiteral("reset"), QStringLiteral("observe 0")}));

        vm.toggleSelection(QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().selectedIdList(), QStringList{QStringLiteral("b")}, kWait);
        QVERIFY(vm.state().selecting());
        // Selecting: no roll header, no hero, and the tile knows it is selected.
        QCOMPARE(rowIds(*vm.rows()).size(), 2);
        // The two rows are the section and one row holding all three photos as tiles, in the order
        // a, b, c. Index 1 among the tiles is therefore b, the selected and starred one.
        const QVariantList tiles = vm.rows()->index(1).data(GroupRowListModel::PhotosRole).toList();
        QCOMPARE(tiles.size(), 3);
        QVERIFY(tiles.at(1).toMap().value(QStringLiteral("selected")).toBool());
        QVERIFY(!tiles.at(0).toMap().value(QStringLiteral("selected")).toBool());
        QVERIFY(tiles.at(1).toMap().value(QStringLiteral("favorite")).toBool());

        // Two toggles without a wait in between. With b selected, the first gives b and c and the
        // second takes b out again, leaving c. The second has to build on the first even if no
        // state was announced yet.
        vm.toggleSelection(QStringLiteral("c"));
        vm.toggleSelection(QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().selectedIdList(), QStringList{QStringLiteral("c")}, kWait);
        vm.selectAll();
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().selectedCount(), 3, kWait);
        QCOMPARE(vm.state().selectedIdList(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

        // A photo that leaves the list leaves the selection, and comes back selected.
        removePhotoDocument(r.id, QStringLiteral("c"));
        // The selection was made by id, and the ids of photos not in the list are left out of the
        // count, so three becomes two.
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().selectedCount(), 2, kWait);
        QCOMPARE(vm.state().selectedPhotos().size(), 2);
        // The image from the first upload is still stored, so only the document is written again.
        // Nobody toggles c a second time: its id was still remembered.
        addPhoto(r.id, QStringLiteral("c"), m_ben, t - 2000, false);
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().selectedCount(), 3, kWait);

        // The filter in force changes nothing; another one clears the selection.
        vm.setFilterCode(QStringLiteral("all"));
        // Gives a change time to show up before checking that there is none. The empty log then
        // proves that the stream was not opened again.
        settle();
        QCOMPARE(vm.state().selectedCount(), 3);
        QCOMPARE(photos.take(), QStringList());

        vm.setFilterFavorites();
        // Once the new list is there, the log must hold exactly one reset followed by one observe,
        // as for the first page.
        QTRY_COMPARE_WITH_TIMEOUT(ids(vm.state().orderedPhotos()), QStringList{QStringLiteral("b")}, kWait);
        QCOMPARE(vm.state().filterKind(), 1);
        QCOMPARE(vm.state().filterCode(), QStringLiteral("fav"));
        QCOMPARE(vm.state().selectedCount(), 0);
        QCOMPARE(photos.take(), (QStringList{QStringLiteral("reset"), QStringLiteral("observe 1")}));

        // A filter that still shows the selected photo clears it too.
        vm.toggleSelection(QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().selectedCount(), 1, kWait);
        // b is Ben's, so it stays in view under this filter. Its selection must go because the
        // filter changed, not because the photo disappeared.
        vm.setFilterUploader(m_ben.uid, QStringLiteral("Ben"));
        QTRY_COMPARE_WITH_TIMEOUT(ids(vm.state().orderedPhotos()), (QStringList{QStringLiteral("b"), QStringLiteral("c")}), kWait);
        QCOMPARE(vm.state().selectedCount(), 0);
        QCOMPARE(vm.state().filterUid(), m_ben.uid);
        QCOMPARE(vm.state().filterName(), QStringLiteral("Ben"));

        // Nothing from Maya under her own filter... after her photo goes.
        removePhotoDocument(r.id, QStringLiteral("a"));
        vm.setFilterUploader(m_maya.uid, QStringLiteral("Maya Lin"));
        // The row id is "empty" with or without a filter. The kind checked next is what tells the
        // two cases apart.
        QTRY_COMPARE_WITH_TIMEOUT(rowIds(*vm.rows()), (QStringList{QStringLiteral("header"), QStringLiteral("empty")}),
                                  kWait);
        QCOMPARE(vm.rows()->index(1).data(GroupRowListModel::KindRole).toString(), QStringLiteral("emptyFiltered"));
        // The filter was given the name "Maya Lin", and the title uses its first word only.
        QCOMPARE(vm.rows()->index(1).data(GroupRowListModel::TitleRole).toString(), QStringLiteral("No photos from Maya"));
        vm.setFilterAll();
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().photoTotal(), 2, kWait);
        // b and c are left, so the section row takes the place of the empty row.
        QCOMPARE(vm.rows()->index(1).data(GroupRowListModel::KindRole).toString(), QStringLiteral("section"));
    }

    // As a member, only the own photo is deleted; the whole selection clears on success.
    void deletesOnlyWhatMayBeDeleted()
    {
        const Group r = roll(QStringLiteral("Deletions"));
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 60000;
        // One of the three photos is Ben's, so with everything selected he can delete just b1.
        addPhoto(r.id, QStringLiteral("m1"), m_maya, t);
        addPhoto(r.id, QStringLiteral("b1"), m_ben, t - 1000);
        addPhoto(r.id, QStringLiteral("m2"), m_maya, t - 2000);

        ScriptedPhotos photos(m_ben.container->photoRepository());
        GroupViewModel ben(testing::swapped(m_ben.container->services(), photos));
        ben.setGroupId(r.id);
        QTRY_COMPARE_WITH_TIMEOUT(ben.state().photoTotal(), 3, kWait);
        // Carries the number of deleted photos as its argument. It is attached before the first
        // attempt, so it also shows that the failed ones announce nothing.
        QSignalSpy deleted(&ben, &GroupViewModel::deleted);

        // Nothing deletable: nothing starts.
        ben.toggleSelection(QStringLiteral("m1"));
        QTRY_COMPARE_WITH_TIMEOUT(ben.state().selectedCount(), 1, kWait);
        QCOMPARE(ben.state().deletableCount(), 0);
        // Drops the calls made while loading, so the next take() shows whether a deletion was
        // asked for.
        photos.take();
        ben.deleteSelection();
        settle();
        QVERIFY(!ben.state().hasBulk());
        QCOMPARE(photos.take(), QStringList());

        ben.selectAll();
        QTRY_COMPARE_WITH_TIMEOUT(ben.state().selectedCount(), 3, kWait);
        QCOMPARE(ben.state().deletableCount(), 1);

        // A failure keeps the selection and reports once, with the fallback text.
        photos.failDeletes = true;
        // Started once the selection is in place, so the first progress recorded is the start of
        // the deletion. It reads 0 of 1 and not 0 of 3: the total counts what may be deleted, not
        // what is selected.
        StateLog failing(ben);
        ben.deleteSelection();
        QTRY_VERIFY_WITH_TIMEOUT(ben.state().hasError(), kWait);
        QCOMPARE(ben.state().errorMessage(), QStringLiteral("That didn't work"));
        QVERIFY(!ben.state().hasBulk());
        // All three stay selected after the failure, which lets the second attempt below run
        // without selecting anything again.
        QCOMPARE(ben.state().selectedCount(), 3);
        QCOMPARE(failing.bulks(), (QList<std::optional<BulkProgress>>{BulkProgress{BulkAction::deleting, 0, 1},
                                                                           std::nullopt}));
        // The error stays until it is cleared. Clearing it here makes the later check for no error
        // speak about the second attempt alone.
        ben.clearError();
        QTRY_VERIFY_WITH_TIMEOUT(!ben.state().hasError(), kWait);
        QCOMPARE(deleted.count(), 0);

        photos.failDeletes = false;
        // Throws away the entry of the refused attempt, which reads the same as the one expected
        // next.
        photos.take();
        ben.deleteSelection();
        QTRY_COMPARE_WITH_TIMEOUT(deleted.count(), 1, kWait);
        QCOMPARE(deleted.first().first().toInt(), 1);
        // Three photos are selected, yet only Ben's own id is passed on to the repository.
        QCOMPARE(photos.take(), QStringList{QStringLiteral("delete b1")});
        QTRY_COMPARE_WITH_TIMEOUT(ids(ben.state().orderedPhotos()), (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}),
                                  kWait);
        // m1 and m2 were selected too and still exist. They are deselected with the rest, since a
        // success clears the whole selection.
        QCOMPARE(ben.state().selectedCount(), 0);
        QVERIFY(!ben.state().hasBulk());
        QVERIFY(!ben.state().hasError());

        // An admin may delete every selected photo.
        GroupViewModel maya(m_maya.container->services());
        maya.setGroupId(r.id);
        QTRY_COMPARE_WITH_TIMEOUT(maya.state().photoTotal(), 2, kWait);
        maya.selectAll();
        QTRY_COMPARE_WITH_TIMEOUT(maya.state().deletableCount(), 2, kWait);
    }

    // One of three cannot be saved: two arrive in the pictures folder; the bar
    // follows the saving and is gone for good at the end.
    void savesTheSelection()
    {
        const Group r = roll(QStringLiteral("Saving"));
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 60000;
        addPhoto(r.id, QStringLiteral("s1"), m_maya, t);
        addPhoto(r.id, QStringLiteral("s2"), m_ben, t - 1000, false); // its image was never stored
        addPhoto(r.id, QStringLiteral("s3"), m_ben, t - 2000);
        // Tests share Maya's pictures folder. Removing it makes the count below exact, and also
        // requires saving to create the folder again.
        QDir(m_maya.container->paths().picturesDir).removeRecursively();

        GroupViewModel vm(m_maya.container->services());
        vm.setGroupId(r.id);
        QAbstractItemModelTester tester(vm.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().photoTotal(), 3, kWait);
        QSignalSpy saved(&vm, &GroupViewModel::saved);

        vm.saveSelectionToDevice(); // nothing selected: nothing starts
        settle();
        QVERIFY(!vm.state().hasBulk());

        vm.selectAll();
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().selectedCount(), 3, kWait);
        // Attached after selecting, so the first progress in the log is the start of the saving, 0
        // of 3.
        StateLog log(vm);
        vm.saveSelectionToDevice();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, kWait);
        // The signal carries the number that arrived, not the number selected. Two of three still
        // count as a success, which is why no error is expected further down.
        QCOMPARE(saved.first().first().toInt(), 2);
        QCOMPARE(pictures(m_maya).size(), 2);
        // The signal can come before the state that clears the selection and the bar, so that
        // state is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().selecting() && !vm.state().hasBulk(), kWait);
        // Lets progress reports that are still queued run. One that is delivered late must not
        // bring the bar back.
        settle();
        QVERIFY(!vm.state().hasBulk());
        QVERIFY(!rowIds(*vm.rows()).contains(QStringLiteral("bulk")));

        const auto bulks = log.bulks();
        QCOMPARE(bulks.first(), std::optional<BulkProgress>(BulkProgress{BulkAction::saving, 0, 3}));
        QCOMPARE(bulks.last(), std::optional<BulkProgress>());
        // Leaves out the last entry, which is the empty one at the end. Requiring a value in all
        // the others means the bar may not vanish and return halfway.
        for (const auto &b : bulks.mid(0, bulks.size() - 1))
            QVERIFY(b && b->action == BulkAction::saving && b->total == 3);
        QVERIFY(bulks.size() >= 3); // at least one report between start and end
        QVERIFY(!vm.state().hasError());

        // Every one fails: the failure is shown and the selection stays.
        vm.toggleSelection(QStringLiteral("s2"));
        // Just the photo without a stored image is selected now, so nothing can be saved and the
        // outcome is an error instead of a count.
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().selectedCount(), 1, kWait);
        vm.saveSelectionToDevice();
        QTRY_VERIFY_WITH_TIMEOUT(vm.state().hasError(), kWait);
        QVERIFY(!vm.state().errorMessage().isEmpty());
        QCOMPARE(vm.state().selectedIdList(), QStringList{QStringLiteral("s2")});
        // Still the one signal from the first saving: a saving in which nothing arrives does not
        // announce itself as saved.
        QCOMPARE(saved.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().hasBulk(), kWait);
    }

    // A save still running when the screen goes finishes its work.
    void saveOutlivesTheViewModel()
    {
        const Group r = roll(QStringLiteral("Leaving"));
        addPhoto(r.id, QStringLiteral("x1"), m_maya, QDateTime::currentMSecsSinceEpoch() - 5000);
        // Starts without the folder, so the one file counted below can only come from this saving.
        QDir(m_maya.container->paths().picturesDir).removeRecursively();
        auto vm = std::make_unique<GroupViewModel>(m_maya.container->services());
        vm->setGroupId(r.id);
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().photoTotal(), 1, kWait);
        vm->selectAll();
        QTRY_COMPARE_WITH_TIMEOUT(vm->state().selectedCount(), 1, kWait);
        vm->saveSelectionToDevice();
        // Destroyed straight after the start, with no event processing in between here. The saving
        // has to carry on without its view model.
        vm.reset();
        QTRY_COMPARE_WITH_TIMEOUT(pictures(m_maya).size(), 1, kWait);
        // Runs what the finished saving may still have posted, now that the view model is gone.
        settle();
    }

    // Records already on their way when the screen goes are dropped with it.
    void nothingArrivesAfterItGoes()
    {
        const Group r = roll(QStringLiteral("Goodbye"), false);
        // A second view model on the same roll. When it shows the new photo, the record has been
        // delivered, so silence from the other one cannot be put down to slow delivery.
        GroupViewModel witness(m_maya.container->services());
        witness.setGroupId(r.id);
        auto vm = std::make_unique<GroupViewModel>(m_maya.container->services());
        vm->setGroupId(r.id);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->state().isLoading && !witness.state().isLoading, kWait);
        int after = 0;
        QObject guard;
        connect(vm.get(), &GroupViewModel::stateChanged, &guard, [&after] { ++after; });
        addPhoto(r.id, QStringLiteral("late"), m_maya, QDateTime::currentMSecsSinceEpoch() - 1000);
        // Taken after the photo is written, because waiting for the write may already have let
        // some states through. Only what comes after this point counts.
        const int before = after;
        // Queued for delivery, not yet delivered.
        vm->toggleSelection(QStringLiteral("p"));
        // No event loop runs between these calls and the destruction, so whatever they posted is
        // still waiting when the view model goes.
        vm->setFilterFavorites();
        vm.reset();
        QCOMPARE(after, before);
        QTRY_COMPARE_WITH_TIMEOUT(witness.state().photoTotal(), 1, kWait);
        settle();
        QCOMPARE(after, before);
    }

    void loadsOlderOnce()
    {
        const Group r = roll(QStringLiteral("Paging"), false);
        // The photos are a millisecond apart from here on, so p060 is the newest and p000 the
        // oldest.
        const qint64 t = QDateTime::currentMSecsSinceEpoch() - 3600000;
        // Written in one commit, so 61 photos do not need 61 round trips.
        docdb::WriteList writes;
        for (int i = 0; i < 61; ++i) {
            // Padded to three digits, so the ids sort in the same order as the times: p000, p001
            // and so on up to p060.
            const QString pid = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
            writes.append({docdb::Write::Kind::Set, schema::photo(r.id, pid),
                           {{QStringLiteral("uploadedBy"), m_maya.uid},
                            {QStringLiteral("imageUrl"), QStringLiteral("https://img.example/%1.jpg").arg(pid)},
                            {QStringLiteral("createdAt"), docdb::Timestamp::fromMillis(t + i)}}});
        }
        sync(m_maya.container->firestore().commit(writes));

        ScriptedPhotos photos(m_maya.container->photoRepository());
        GroupViewModel vm(testing::swapped(m_maya.container->services(), photos));
        vm.setGroupId(r.id);
        // A page holds 60, so the 61st photo, p000, is left over and hasMore is true.
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().photoTotal(), 60, kWait);
        QVERIFY(vm.state().hasMore);
        // The extra row at the end is there for as long as older photos remain.
        QCOMPARE(rowIds(*vm.rows()).last(), QStringLiteral("loading-more"));
        photos.take();

        // The second call comes while the first is still loading and has to be ignored. The log
        // below must hold a single "older".
        vm.loadOlder();
        vm.loadOlder();
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().photoTotal(), 61, kWait);
        QCOMPARE(photos.take(), QStringList{QStringLiteral("older")});
        // The photo and the end of the list can arrive in separate states, so this is awaited as
        // well.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().hasMore, kWait);
        QVERIFY(!rowIds(*vm.rows()).contains(QStringLiteral("loading-more")));

        // Nothing more: nothing asked.
        vm.loadOlder();
        settle();
        QCOMPARE(photos.take(), QStringList());
    }

    // Gallery files are queued one after another, each then removed; picks
    // are staged into the captures folder first and the originals kept.
    void uploadsFromTheGallery()
    {
        const Group r = roll(QStringLiteral("Uploads"), false);
        ScriptedPhotos photos(m_maya.container->photoRepository());
        GroupViewModel vm(testing::swapped(m_maya.container->services(), photos));
        vm.setGroupId(r.id);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isLoading, kWait);
        photos.take();

        // These files already lie in the captures folder and are uploaded from there directly,
        // after which they are removed.
        const QString captures = m_maya.container->capturesDir();
        QStringList files;
        for (const QString &name : {QStringLiteral("one.jpg"), QStringLiteral("two.jpg"), QStringLiteral("three.jpg")}) {
            const QString path = QDir(captures).filePath(name);
            // Closed at the end of each pass when it goes out of scope, so the content is on disk
            // before the upload starts.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpeg(Qt::red));
            files.append(path);
        }
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // The middle entry is a file URL in text form and the others are plain paths; both forms
        // have to be understood.
        vm.uploadFromGallery(QStringList{files.at(0), QUrl::fromLocalFile(files.at(1)).toString(), files.at(2)});
        // Waiting for the last file is enough: they are handled in order, so by then the first two
        // must be gone already.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(files.at(2)), kWait);
        QVERIFY(!QFile::exists(files.at(0)) && !QFile::exists(files.at(1)));
        // An exact comparison, so it also shows that no "missing" entry was logged and each file
        // still existed when it was queued.
        QCOMPARE(photos.take(), (QStringList{QStringLiteral("enqueue one.jpg"), QStringLiteral("enqueue two.jpg"),
                                             QStringLiteral("enqueue three.jpg")}));
        QCOMPARE(photos.captions, (QList<std::optional<QString>>{std::nullopt, std::nullopt, std::nullopt}));
        for (qint64 at : std::as_const(photos.capturedAts))
            QVERIFY(at >= before && at <= QDateTime::currentMSecsSinceEpoch());
        // They reach the roll through the real queue and worker.
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().photoTotal(), 3, 60000);

        // Lies outside the captures folder, like a picture that belongs to the user and must
        // survive the upload.
        QTemporaryDir library;
        const QString original = library.filePath(QStringLiteral("beach.jpg"));
        {
            QFile f(original);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpeg(Qt::blue));
        }
        // Only this list is emptied, so that its first entry is the pick. The captions and times
        // of the three earlier files stay in theirs.
        photos.enqueued.clear();
        // The second file does not exist. It is passed over, and the pick that does exist is
        // queued all the same.
        vm.uploadPicks({QUrl::fromLocalFile(original), QUrl::fromLocalFile(library.filePath(QStringLiteral("gone.jpg")))});
        QTRY_COMPARE_WITH_TIMEOUT(photos.enqueued.size(), 1, kWait);
        const QString staged = photos.enqueued.first().toLocalFile();
        // What is queued is a copy in the captures folder under a new name. That copy may be
        // deleted afterwards without touching the original.
        QCOMPARE(QFileInfo(staged).absolutePath(), QFileInfo(captures).absoluteFilePath());
        QVERIFY(QFileInfo(staged).fileName().startsWith(QStringLiteral("pick_")));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(staged), kWait);
        QVERIFY(QFile::exists(original));
        // Tells whether the staged copy was still there when it was queued; deleting it too early
        // would have logged a "missing" entry.
        QVERIFY(!photos.take().join(QLatin1Char(' ')).contains(QStringLiteral("missing")));
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().photoTotal(), 4, 60000);
    }

    void failedUploadsRetryAndCancel()
    {
        const Group r = roll(QStringLiteral("Queue"), false);
        GroupViewModel vm(m_maya.container->services());
        vm.setGroupId(r.id);
        QAbstractItemModelTester tester(vm.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.state().isLoading, kWait);
        QCOMPARE(rowIds(*vm.rows()), (QStringList{QStringLiteral("header"), QStringLiteral("empty")}));

        UploadQueueStore &queue = m_maya.container->queueStore();
        const UploadRow first = failedRow(r.id, m_maya.uid);
        const UploadRow second = failedRow(r.id, m_maya.uid);
        // Written straight into the queue's store. The view model follows the store, so no upload
        // has to fail first.
        queue.upsert(first);
        queue.upsert(second);
        // A row in the same roll that belongs to another uid. It must not show up, so the count is
        // two although the queue holds three rows.
        queue.upsert(failedRow(r.id, QStringLiteral("someone-else")));
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().failedCount(), 2, kWait);
        const QStringList rows = rowIds(*vm.rows());
        // The failed row sums up the failures, and the pending row shows the same two uploads one
        // by one with both ids in its own id.
        QCOMPARE(rows, (QStringList{QStringLiteral("header"), QStringLiteral("failed"),
                                    QStringLiteral("uploading-header"),
                                    QStringLiteral("pending-") + first.id + QLatin1Char('|') + second.id}));
        QCOMPARE(vm.rows()->index(1).data(GroupRowListModel::CountRole).toInt(), 2);
        const QVariantList uploads = vm.rows()->index(3).data(GroupRowListModel::UploadsRole).toList();
        QCOMPARE(uploads.size(), 2);
        QCOMPARE(uploads.first().toMap().value(QStringLiteral("id")).toString(), first.id);
        QVERIFY(uploads.first().toMap().value(QStringLiteral("failed")).toBool());
        QCOMPARE(uploads.first().toMap().value(QStringLiteral("localUri")).toString(), first.localUri);

        vm.cancelUpload(first.id);
        QTRY_COMPARE_WITH_TIMEOUT(vm.state().failedCount(), 1, kWait);
        // The id of the pending row is made from its uploads, so it changes when one of them is
        // cancelled.
        QCOMPARE(rowIds(*vm.rows()).last(), QStringLiteral("pending-") + second.id);

        // Retried, the row is taken up again (and fails again: its file never existed).
        vm.retryFailed();
        // The row can leave the failed state and fall back into it between two polls. A new
        // failure leaves an error message, which the row did not have at first, so either sign
        // proves that it was taken up.
        const auto taken = [&queue, id = second.id] {
            for (const UploadRow &row : queue.rows()) {
                if (row.id == id)
                    return row.state != UploadState::failed || row.errorMessage.has_value();
            }
            // A row that has disappeared does not count as taken up.
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(taken(), kWait);
    }
    // What the screen reads and calls, through QML, on a view model it makes
    // itself over the app's one container.
    void servesQml()
    {
        // A view model created by QML gets no services passed in and uses the shared container, so
        // this person must be signed up there before the component is created.
        AppContainer &shared = m_backend.sharedContainer(QStringLiteral("sara"));
        testing::signUp(shared, QStringLiteral("Sara Lee"), QStringLiteral("sara@example.com"));
        const Group r = testing::createRoll(shared, QStringLiteral("Sintra"));

        QQmlEngine engine;
        // The modules linked into the program keep their files in the resources, so the engine has
        // to look for imports there.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // Each property of the probe is a binding on the view model, so reading it from the test
        // shows both that QML can reach the value and that it is updated.
        component.setData(QByteArray(
            "import QtQml\n"
            "import Brelic.Screens.Roll\n"
            "QtObject {\n"
            "    id: root\n"
            "    property string rollId\n"
            "    property GroupViewModel vm: GroupViewModel { groupId: root.rollId }\n"
            "    readonly property bool loaded: !vm.state.isLoading\n"
            "    readonly property string name: vm.state.groupName\n"
            "    readonly property string counts: RollTexts.headerCounts(vm.state.photoCount, vm.state.memberCount)\n"
            "    readonly property string firstMember: vm.state.memberList.length > 0 ? vm.state.memberList[0].name : \"\"\n"
            "    readonly property bool meFirst: vm.state.memberList.length > 0 && vm.state.memberList[0].isMe\n"
            "    readonly property int photoTotal: vm.state.photoTotal\n"
            "    readonly property int selected: vm.state.selectedIds.length\n"
            "    readonly property string filterCode: vm.state.filterCode\n"
            "    function pick(paths) {\n"
            "        const urls = []\n"
            "        for (let i = 0; i < paths.length; ++i)\n"
            "            urls.push(Qt.resolvedUrl(\"file://\" + paths[i]))\n"
            "        vm.uploadPicks(urls)\n"
            "    }\n"
            "}\n"),
            QUrl(QStringLiteral("qrc:/tst_groupviewmodel/Probe.qml")));
        // A misspelt import or property type would show here, with the engine's own message as the
        // reason.
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The roll's id is given as an initial property, so it is set before creation completes
        // and the view model picks it up through its binding.
        std::unique_ptr<QObject> probe(component.createWithInitialProperties({{QStringLiteral("rollId"), r.id}}));
        QVERIFY(probe);
        QTRY_VERIFY_WITH_TIMEOUT(probe->property("loaded").toBool(), kWait);
        QCOMPARE(probe->property("name").toString(), QStringLiteral("Sintra"));
        // The member count includes the viewer, so a roll with nobody else in it reads as one
        // friend.
        QTRY_COMPARE_WITH_TIMEOUT(probe->property("counts").toString(), QStringLiteral("0 exposures · 1 friend"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(probe->property("firstMember").toString(), QStringLiteral("Sara Lee"), kWait);
        QVERIFY(probe->property("meFirst").toBool());
        QCOMPARE(probe->property("filterCode").toString(), QStringLiteral("all"));

        // The view model that QML created, used from here on side by side with the bindings on it.
        auto *vm = qvariant_cast<GroupViewModel *>(probe->property("vm"));
        QVERIFY(vm);
        QCOMPARE(vm->groupId(), r.id);
        QCOMPARE(rowIds(*vm->rows()), (QStringList{QStringLiteral("header"), QStringLiteral("empty")}));

        QTemporaryDir library;
        const QString file = library.filePath(QStringLiteral("picked.jpg"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpeg(Qt::green));
        }
        // A function declared in QML takes its arguments as QVariant, so the list of paths is
        // wrapped in one. The function turns each path into a file URL, the form that uploadPicks
        // expects.
        QMetaObject::invokeMethod(probe.get(), "pick", Q_ARG(QVariant, QVariant(QStringList{file})));
        QTRY_COMPARE_WITH_TIMEOUT(probe->property("photoTotal").toInt(), 1, 60000);
        QVERIFY(QFile::exists(file));
        // The staged copy goes once it has been queued, while the user's file checked above stays.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(shared.capturesDir()).entryList(QDir::Files), QStringList(), kWait);
        // Called from C++ and read back through the QML binding, so the change has to be announced
        // for this to pass.
        vm->selectAll();
        QTRY_COMPARE_WITH_TIMEOUT(probe->property("selected").toInt(), 1, kWait);
    }
};

// Supplies main(). The include after it is needed because the class with Q_OBJECT is declared in
// this source file and not in a header.
QTEST_MAIN(TestGroupViewModel)
#include "tst_groupviewmodel.moc"
