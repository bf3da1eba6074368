// Staging picked photos into the captures folder.
#include "Device/PhotoPicking/PhotoPicking.h"
#include "Support/TaskSync.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace brelic;
using brelic::testing::sync;

namespace {

// Returns the file as a local URL, the form in which picks are passed to stage. A failed or short
// write ends the run at once, since no test could mean anything after it.
QUrl writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("could not write %s", qPrintable(name));
    return QUrl::fromLocalFile(file.fileName());
}

// A file that can't be opened gives empty bytes, so comparing with non-empty content fails instead
// of passing by accident.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test passes URLs to PhotoPicking::stage, waits for the task through sync, and checks the
// returned paths against the files on disk. Picks and staged copies have separate temporary
// folders, so a copy can't be mistaken for its source.
class TestPhotoPicking : public QObject {
    Q_OBJECT

private slots:
    void stagesBytesUnchangedInOrderSkippingUnreadable()
    {
        QTemporaryDir picks, caches;
        // The length is the \x89 byte plus 14 characters. That byte is not valid UTF-8 here, so
        // any passage through text would change the content.
        const QByteArray first("\x89PNG not really", 15);
        const QByteArray third("any bytes at all");
        // Of the five items, the missing file, the remote address and the empty file are dropped,
        // which leaves a.png and c.heic in that order.
        const QList<QUrl> items{writeFile(picks, "a.png", first), QUrl::fromLocalFile(picks.filePath("gone.jpg")),
                                QUrl(QStringLiteral("https://example.com/x.jpg")), writeFile(picks, "c.heic", third),
                                writeFile(picks, "empty.jpg", {})};
        // Neither level of this path exists yet, so staging has to create both.
        const QString folder = caches.filePath(QStringLiteral("captures/nested"));

        const QStringList staged = sync(PhotoPicking::stage(items, folder));

        QCOMPARE(staged.size(), 2);
        QCOMPARE(readAll(staged[0]), first);
        QCOMPARE(readAll(staged[1]), third);
        // The name is built from an upper-case UUID and ends in .img whatever suffix the pick had.
        static const QRegularExpression name(
            QStringLiteral("^pick_[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.img$"));
        for (const QString &path : staged) {
            QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder).absolutePath());
            QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        }
        // Nothing else was left in the folder (no temporary files).
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void sameItemTwiceGivesTwoFiles()
    {
        QTemporaryDir picks, caches;
        const QUrl item = writeFile(picks, "a.jpg", "same");
        const QStringList staged = sync(PhotoPicking::stage({item, item}, caches.path()));
        QCOMPARE(staged.size(), 2);
        // Names are made per staged copy and not from the item, so a repeated pick doesn't
        // overwrite the first copy.
        QVERIFY(staged[0] != staged[1]);
        QCOMPARE(readAll(staged[1]), QByteArray("same"));
    }

    void emptyListCreatesTheFolder()
    {
        QTemporaryDir caches;
        const QString folder = caches.filePath(QStringLiteral("captures"));
        QVERIFY(sync(PhotoPicking::stage({}, folder)).isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
    }

    void folderBlockedByAFileStagesNothing()
    {
        QTemporaryDir picks, caches;
        const QUrl item = writeFile(picks, "a.jpg", "bytes");
        const QString blocked = caches.filePath(QStringLiteral("captures"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A plain file already has the folder's name, so the folder can't be made; the caller sees
        // an empty list.
        QVERIFY(sync(PhotoPicking::stage({item}, blocked)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPhotoPicking)
#include "tst_photopicking.moc"
