// Photos from the library, through the real app in a window: real image files
// in the profile's Pictures folder, picked in the app's own photo library for
// a new roll's cover, three at once into the roll, and as the profile photo;
// each lands on the backend (documents and stored objects).
#include "ScreenNames.h"
#include "App/AppContainer.h"
#include "AppUnderTest.h"
#include "Data/Storage/ImageStore.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Domain/Repositories/UserRepository.h"
#include "Support/Pictures.h"
#include "Support/Seed.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Root/RootViewModel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <algorithm>

using namespace brelic;
using brelic::testing::AppUnderTest;
using brelic::testing::sync;
using brelic::testing::TestBackend;
using brelic::testing::WindowDriver;
namespace names = brelic::testing::names;

namespace {

// One picture to put on disk. The name serves twice: as the file name, whose extension picks the
// image format, and as the suffix by which tileOf finds the tile.
struct LibraryFile {
    QString name;
    QSize size;
    QColor color;
    int minutesOld; // the library shows the newest first
};

// The ages all differ, so the newest-first order is definite: harbour.jpg leads. The three
// pictures that go into the roll have different widths (600, 900 and 800), which lets a test tell
// from the width alone which upload is which.
const QList<LibraryFile> kLibrary = {
    {QStringLiteral("harbour.jpg"), {1600, 900}, QColor(40, 90, 150), 1},
    {QStringLiteral("river.jpg"), {900, 600}, QColor(60, 140, 90), 2},
    {QStringLiteral("tower.jpg"), {600, 900}, QColor(180, 120, 60), 3},
    {QStringLiteral("square.png"), {800, 800}, QColor(150, 60, 110), 4},
    {QStringLiteral("me.jpg"), {700, 700}, QColor(200, 170, 140), 5},
};

// Writes one library picture and sets its age. A failure ends the whole run through qFatal, since
// a QVERIFY in this helper would only return from the helper and let the tests go on without the
// file.
void writePicture(const QString &folder, const LibraryFile &file)
{
    const QImage image = brelic::testing::discPicture(file.size, file.color);
    const QString path = QDir(folder).filePath(file.name);
    QDir().mkpath(folder);
    if (!image.save(path))
        qFatal("could not write %s", qPrintable(path));
    // Saving stamps the file with the current time, so it is opened again to move its modification
    // time back. ReadWrite keeps the contents, and setFileTime needs an open file.
    QFile written(path);
    if (!written.open(QIODevice::ReadWrite)
        || !written.setFileTime(QDateTime::currentDateTime().addSecs(-60LL * file.minutesOld),
                                QFileDevice::FileModificationTime))
        qFatal("could not date %s", qPrintable(path));
}

} // namespace

// The slots run in the order they are declared and build on each other: the first makes the roll
// and leaves it open, the second adds photos to it, and the third starts by going back out of it.
// None of them can be moved on its own.
class TestPickerJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<TestBackend> m_backend;
    AppUnderTest m_app;
    WindowDriver *m_ui = nullptr;
    QString m_uid;
    // Empty until pickACoverWhileMakingARoll has read the new roll; the photo test then observes
    // that roll by it.
    QString m_rollId;

    QQuickItem *within(const QString &parent, const QString &name, int timeoutMs = 10000) const
    {
        return m_ui->within(parent, name, timeoutMs);
    }
    // A missing item gives an empty string, so a polling condition can compare the text of an item
    // that isn't there yet and simply try again.
    QString textOf(QQuickItem *item) const { return item ? item->property("text").toString() : QString(); }

    // The photo called `name` in the library sheet, once the sheet has risen.
    QQuickItem *tileOf(const QString &name)
    {
        // While the sheet is still rising its tiles move with it, and a tap could land beside the
        // one meant. The panel has arrived when its y equals its own topGap.
        const bool up = QTest::qWaitFor(
            [&] {
                QQuickItem *panel = m_ui->item(names::shell::pickerPanel);
                return panel && panel->y() == panel->property("topGap").toReal();
            },
            10000);
        return up ? within(names::shell::pickerGrid, names::shell::libraryTile_ + name) : nullptr;
    }
    bool sheetGone()
    {
        return QTest::qWaitFor([&] { return !m_ui->item(names::shell::photoLibrarySheet); }, 10000);
    }

    // The stored object's picture; null when it cannot be read.
    QImage storedImage(const QString &path)
    {
        // A download that throws becomes a null image, so the caller's size or null check fails at
        // its own line instead of an exception leaving the test.
        try {
            return QImage::fromData(sync(m_app.container->imageStore().download(path, 32 * 1024 * 1024)));
        } catch (...) {
            return {};
        }
    }

    // Waits up to a minute for the stream's newest value to satisfy `until`. Values that arrive
    // between two polls replace each other, so `until` must describe a lasting state, not a
    // passing one. `out` gets the last value even when the wait times out; it stays untouched only
    // if nothing came.
    template <typename T>
    static bool latest(rx::Stream<T> stream, const std::function<bool(const T &)> &until, T *out = nullptr)
    {
        // Empty means nothing has arrived yet. This holds even when T is itself an optional: a
        // delivered "no user" fills the outer optional and is passed to `until`.
        std::optional<T> last;
        auto sub = stream.subscribe([&last](T value) { last = std::move(value); });
        const bool ok = QTest::qWaitFor([&] { return last && until(*last); }, 60000);
        if (out && last)
            *out = *last;
        // The subscriber writes to the local `last`, so the subscription has to end before this
        // function returns.
        sub.cancel();
        return ok;
    }

private slots:
    void initTestCase()
    {
        m_backend = std::make_unique<TestBackend>();
        // The profile's folders are known only once start hands over its paths, so the pictures
        // are written from this callback.
        const QString started = m_app.start(*m_backend, QStringLiteral("maya"), [](const AppPaths &paths) {
            for (const LibraryFile &file : kLibrary)
                writePicture(paths.picturesDir, file);
        });
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_ui = m_app.ui.get();
        QVERIFY(m_app.passIntroduction());
        m_uid = testing::signUp(*m_app.container, QStringLiteral("Maya"), QStringLiteral("maya@example.com"));
        QVERIFY(m_app.phaseIs(RootViewModel::Phase::home));
    }

    // Stops the app while m_backend, which it was started against, still exists.
    void cleanupTestCase() { m_app.stop(); }

    // "New roll": the cover card opens the library; one tap picks the cover.
    void pickACoverWhileMakingARoll()
    {
        QVERIFY(m_ui->tap(names::home::newRollButton));
        QVERIFY(m_ui->tap(names::rolls::coverTap));
        QQuickItem *tile = tileOf(QStringLiteral("harbour.jpg"));
        QVERIFY(tile);
        // Newest first: the grid's first cell holds the newest file.
        QVERIFY(tile->y() == 0 && tile->x() == 0);
        QVERIFY(m_ui->withText(QStringLiteral("Choose a photo"), m_ui->item(names::shell::photoLibrarySheet)));
        QVERIFY(m_ui->picture(QStringLiteral("AppPhotoPickerCover"), m_ui->item(names::shell::pickerPanel)));
        QVERIFY(m_ui->tap(tile));
        QVERIFY(sheetGone());
        QVERIFY(m_ui->waitFor(names::rolls::coverImage, 15000));

        QVERIFY(m_ui->typeInto(names::rolls::nameField, QStringLiteral("Harbour days")));
        QVERIFY(m_ui->tap(names::rolls::createButton));
        QVERIFY(m_ui->waitFor(names::rolls::chipCode, 15000));
        QVERIFY(m_ui->tap(names::shell::dismissButton));
        // The inner wait is cut to 100 ms because the condition is polled; with the default of 10
        // seconds, one miss would use up most of the 15.
        QVERIFY(QTest::qWaitFor(
            [&] { return textOf(within(names::roll::groupHeader, names::roll::groupName, 100)) == QStringLiteral("Harbour days"); },
            15000));

        QList<Group> rolls;
        // Maya's account is new, so her list holds exactly one roll once this one arrives.
        QVERIFY(latest<QList<Group>>(m_app.container->groupRepository().observeMyGroups(),
                                     [](const QList<Group> &g) { return g.size() == 1; }, &rolls));
        m_rollId = rolls.first().id;
        QVERIFY2(rolls.first().coverPhotoUrl.has_value() && !rolls.first().coverPhotoUrl->isEmpty(), "the roll has no cover");
        const QImage cover = storedImage(QStringLiteral("groups/%1/covers/cover.jpg").arg(m_rollId));
        // harbour.jpg is 1600 by 900; scaled by 0.8 it gives 1280 by 720, the same 16:9 shape.
        QCOMPARE(cover.size(), QSize(1280, 720));
    }

    // The roll's library button: three photos chosen in one showing, handed
    // over in the order tapped, each uploaded through the queue.
    void pickThreePhotosIntoTheRoll()
    {
        QVERIFY(m_ui->tap(within(names::roll::bottomBar, names::roll::pickerButton)));
        // Deliberately not the library's order, which is river, tower, square: a hand-over in grid
        // order would give the widths 900, 600, 800 and fail below.
        const QStringList order = {QStringLiteral("tower.jpg"), QStringLiteral("river.jpg"), QStringLiteral("square.png")};
        for (int i = 0; i < order.size(); ++i) {
            QQuickItem *tile = tileOf(order[i]);
            QVERIFY2(tile, qPrintable(order[i]));
            QVERIFY(m_ui->tap(tile));
            // The tile's number shows that the tap was counted, 1 for the first tile, before the
            // next one is tapped.
            QTRY_COMPARE_WITH_TIMEOUT(textOf(m_ui->item(names::shell::order, tile)), QString::number(i + 1), 5000);
        }
        QVERIFY(m_ui->withText(QStringLiteral("Add 3 photos")));
        QVERIFY(m_ui->picture(QStringLiteral("AppPhotoPickerThree"), m_ui->item(names::shell::pickerPanel)));
        QVERIFY(m_ui->tap(names::shell::pickerAdd));
        QVERIFY(sheetGone());

        PhotoPage page;
        QVERIFY(latest<PhotoPage>(m_app.container->photoRepository().observePhotos(m_rollId, PhotoFilter::all()),
                                  [](const PhotoPage &p) { return p.photos.size() == 3; }, &page));
        QList<Photo> photos = photosOf(page.photos);
        // The stream's own order isn't relied on; creation time shows the order in which the
        // photos were handed over.
        std::sort(photos.begin(), photos.end(), [](const Photo &a, const Photo &b) { return a.createdAt < b.createdAt; });
        QList<qint64> widths;
        for (const Photo &photo : std::as_const(photos)) {
            widths.append(photo.width);
            QVERIFY2(!storedImage(photo.storagePath).isNull(), qPrintable(photo.storagePath));
            QVERIFY2(!storedImage(photo.thumbnailStoragePath).isNull(), qPrintable(photo.thumbnailStoragePath));
        }
        QCOMPARE(widths, QList<qint64>({600, 900, 800}));
        // The staged copies are gone once queued.
        QTRY_VERIFY_WITH_TIMEOUT(
            QDir(m_app.container->capturesDir()).entryList({QStringLiteral("pick_*")}, QDir::Files).isEmpty(), 15000);
    }

    // The profile tab's photo link opens the library; one tap sets the photo.
    void pickAProfilePhoto()
    {
        // Out of the roll with the mouse's back button, as a person would.
        QTest::mouseClick(m_app.view.get(), Qt::BackButton, {}, QPoint(200, 400));
        QVERIFY(m_ui->tap(names::shell::tab_ + QStringLiteral("You")));
        QVERIFY(m_ui->tap(names::profile::photoLink));
        QQuickItem *tile = tileOf(QStringLiteral("me.jpg"));
        QVERIFY(tile);
        QVERIFY(m_ui->tap(tile));
        QVERIFY(sheetGone());

        QVERIFY(latest<std::optional<User>>(m_app.container->userRepository().observeUser(m_uid),
                                            [](const std::optional<User> &u) {
                                                return u && u->photoUrl && !u->photoUrl->isEmpty();
                                            }));
        // me.jpg is 700 by 700, so the stored avatar is a scaled-down copy, not the picked file
        // itself.
        QCOMPARE(storedImage(QStringLiteral("avatars/%1.jpg").arg(m_uid)).size(), QSize(512, 512));
        // The stored user is already right here; this waits for the open profile screen to catch
        // up. Returning null keeps waitFor polling.
        QVERIFY(m_ui->waitFor([&] {
            QQuickItem *text = m_ui->item(names::profile::photoLinkText);
            return textOf(text) == QStringLiteral("Change photo") ? text : nullptr;
        }, 15000));
    }
};

QTEST_MAIN(TestPickerJourney)

#include "tst_pickerjourney.moc"
