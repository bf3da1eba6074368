/*
 * Builds signed-in phones on one temporary backend and drives their repositories for QML. The
 * constructor signs up the owner on the shared container and makes the fixture the top share
 * presenter, so a share from the screen lands in lastSharedFile and raises a signal.
 * rollWithPhotos() creates a roll, queues generated pictures and returns once they can be
 * observed; its ids feed the other calls. reactAs() and starAs() go through a second container,
 * made on first use and joined to the roll by the code from inviteCode(). Failed uploads,
 * deletions and waits end the process with qFatal, so a test does not go on with half a roll.
 */
#pragma once

// Rolls with photos uploaded through the real queue, for the viewer's screen
// tests and pictures. QML reaches it as the singleton ViewerFixture of
// "Brelic.ViewerFixture"; the app-wide container is Maya's phone.
#include "Data/Repository/Schema.h"
#include "Domain/BuildTimeline.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Repositories/PhotoRepository.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/Seed.h"
#include "Support/TaskSync.h"
#include "Support/TestBackend.h"
#include "UI/Shell/Sharing.h"

#include <QCoreApplication>
#include <QHash>
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVariantMap>

namespace brelic::testing {

class ViewerFixture : public QObject, public ui::SharePresenter {
    Q_OBJECT
    Q_PROPERTY(QString myUid READ myUid CONSTANT)
    // The file of the last share sheet.
    Q_PROPERTY(QString lastSharedFile READ lastSharedFile NOTIFY shared)

public:
    static ViewerFixture &instance()
    {
        // Made on the first call and not deleted, so the backend and the phones stay up until the
        // process ends, whichever caller came first.
        static ViewerFixture *fixture = new ViewerFixture;
        return *fixture;
    }
    static void registerIn(QQmlEngine *)
    {
        qmlRegisterSingletonInstance("Brelic.ViewerFixture", 1, 0, "ViewerFixture", &instance());
    }

    QString myUid() const { return m_myUid; }
    QString lastSharedFile() const { return m_lastSharedFile; }
    void presentShare(const ui::ShareRequest &request) override
    {
        m_lastSharedFile = request.filePath;
        emit shared();
    }

    // A roll of Maya's with `count` photos taken a minute apart; captions
    // (optional, newest first) go with them. {id, photos: ids newest first}.
    Q_INVOKABLE QVariantMap rollWithPhotos(int count, const QStringList &captions = {})
    {
        AppContainer &c = AppContainer::shared();
        const QString gid = createRoll(c, QStringLiteral("Lisbon")).id;
        QDir().mkpath(c.capturesDir());
        static const QList<QColor> colours{QColor(0x7a, 0x4b, 0x2a), QColor(0x2d, 0x5a, 0x7b), QColor(0x8c, 0x6d, 0x1f),
                                           QColor(0x4e, 0x6b, 0x3a), QColor(0x6b, 0x2d, 0x4f)};
        for (int i = 0; i < count; ++i) {
            const QString file = c.capturesDir() + QStringLiteral("/viewer_%1_%2.jpg").arg(gid).arg(i);
            writePicture(file, colours.at(i % colours.size()), i);
            // Photos are made oldest first while captions are listed newest first, so the index is
            // turned round: with count 5, i = 0 takes captions[4] and i = 4 takes captions[0].
            const int newestFirst = count - 1 - i;
            std::optional<QString> caption;
            // A short list or an empty string leaves the caption unset, so callers can skip a
            // photo with QString().
            if (newestFirst < captions.size() && !captions.at(newestFirst).isEmpty())
                caption = captions.at(newestFirst);
            if (!sync(c.photoRepository().enqueueUpload(gid, QUrl::fromLocalFile(file), caption,
                                                        kStart + qint64(i) * 60'000)))
                qFatal("no upload");
        }
        QList<Photo> photos = waitForPhotos(gid, count);
        QStringList ids;
        for (const Photo &p : photos)
            ids.append(p.id);
        return {{QStringLiteral("id"), gid}, {QStringLiteral("photos"), ids}};
    }

    // Another member's reactions and stars on a photo.
    Q_INVOKABLE void reactAs(const QString &person, const QString &code, const QString &gid, const QString &pid,
                             const QString &reaction)
    {
        AppContainer &c = phone(person, code);
        sync(c.photoRepository().setReaction(gid, pid, fromStored<Reaction>(reaction)));
    }
    Q_INVOKABLE void starAs(const QString &person, const QString &code, const QString &gid, const QString &pid)
    {
        AppContainer &c = phone(person, code);
        sync(c.photoRepository().setFavorite(gid, pid, true));
    }
    Q_INVOKABLE QString inviteCode(const QString &gid)
    {
        return sync(AppContainer::shared().firestore().get(schema::group(gid)))
            .fields.value(QStringLiteral("inviteCode"))
            .toString();
    }
    // Deleted as if by someone else (Maya's phone runs the screen; the
    // repository call does not go through it).
    Q_INVOKABLE void removePhoto(const QString &gid, const QString &pid)
    {
        if (!sync(AppContainer::shared().photoRepository().deletePhoto(gid, pid)))
            qFatal("no deletion");
    }
    Q_INVOKABLE QString captionOf(const QString &gid, const QString &pid)
    {
        return sync(AppContainer::shared().firestore().get(schema::photo(gid, pid)))
            .fields.value(QStringLiteral("caption"))
            .toString();
    }

signals:
    void shared();

private:
    static constexpr qint64 kStart = 1'750'000'000'000;

    ViewerFixture()
    {
        m_myUid = signUp(m_backend.sharedContainer(), QStringLiteral("Maya Lindqvist"),
                         QStringLiteral("maya@example.com"));
        ui::Sharing::setTopPresenter(this);
    }

    AppContainer &phone(const QString &person, const QString &code)
    {
        // The lookup inserts an empty pointer for a new person, which the check below takes as the
        // sign to create and sign up the phone. The map is not touched again before the return, so
        // the reference stays valid.
        auto &slot = m_phones[person];
        if (!slot) {
            slot = m_backend.container(person.toLower());
            signUp(*slot, person, person.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@example.com"));
        }
        // Runs on later calls too, since the same person may be asked into another roll. The
        // result is not checked here.
        sync(slot->groupRepository().joinByInviteCode(code));
        return *slot;
    }

    static void writePicture(const QString &file, QColor colour, int i)
    {
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour.lighter(150));
        // The disc moves 150 px per photo (x = 300 for the first, 900 for the fifth), so
        // neighbouring pictures differ in shape as well as colour.
        painter.drawEllipse(QPointF(300 + 150 * i, 350), 220, 220);
        painter.setBrush(colour.darker(160));
        painter.drawRect(0, 620, 1200, 280);
        painter.end();
        if (!image.save(file, "JPEG", 88))
            qFatal("no picture");
    }

    static QList<Photo> waitForPhotos(const QString &gid, int count)
    {
        QList<Photo> photos;
        // The callback writes into the local list, and the subscription has to live through the
        // loop below. Declared after the list, it is destroyed before it.
        auto sub = AppContainer::shared().photoRepository().observePhotos(gid, PhotoFilter::all()).subscribe(
            [&](PhotoPage page) { photos = photosOf(page.photos); });
        QDeadlineTimer deadline(120000);
        // Uploads and observers need a running event loop, so it is pumped in slices of at most 50
        // ms until enough photos are in or two minutes have passed.
        while (photos.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (photos.size() < count)
            qFatal("the photos did not arrive");
        return BuildTimeline::orderedPhotos(photos);
    }

    TestBackend m_backend;
    QString m_myUid;
    QString m_lastSharedFile;
    QHash<QString, std::shared_ptr<AppContainer>> m_phones;
};

} // namespace brelic::testing
