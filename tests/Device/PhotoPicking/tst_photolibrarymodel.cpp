// The photo library the picker shows: the folder's images newest first, and
// the choice with its order and its cap.
#include "Device/PhotoPicking/PhotoLibraryModel.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

using namespace brelic;

namespace {

const QDateTime kBase = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);

// An empty file (the listing goes by name and time, never by content),
// last modified `minutes` after a fixed moment.
void writeFile(const QString &folder, const QString &name, int minutes)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly)
        || !file.setFileTime(kBase.addSecs(60LL * minutes), QFileDevice::FileModificationTime))
        qFatal("could not write %s", qPrintable(name));
}

QStringList namesOf(const QList<LibraryPhoto> &photos)
{
    QStringList names;
    for (const LibraryPhoto &photo : photos)
        names.append(QFileInfo(photo.path).fileName());
    return names;
}

// What a view shows of the model: kept up to date only from the model's
// signals, so a change the model does not announce leaves it behind.
class ViewMirror {
public:
    explicit ViewMirror(PhotoLibraryModel &model) : m_model(model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { readAll(); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this] { readAll(); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { readAll(); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 m_orders[row] = order(row);
                         });
        readAll();
    }
    QList<int> orders() const { return m_orders; }

private:
    int order(int row) const { return m_model.index(row).data(PhotoLibraryModel::OrderRole).toInt(); }
    void readAll()
    {
        m_orders.clear();
        for (int row = 0; row < m_model.rowCount(); ++row)
            m_orders.append(order(row));
    }
    PhotoLibraryModel &m_model;
    QList<int> m_orders;
};

// A model the model tester watches for its whole life.
struct WatchedModel : PhotoLibraryModel {
    QAbstractItemModelTester tester{this, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

class TestPhotoLibraryModel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A folder of `count` photos, "p00.jpg" the oldest; the model shows the newest first.
    QString folderOf(int count)
    {
        const QString folder = m_dir.filePath(QStringLiteral("library%1").arg(count));
        if (!QDir(folder).exists()) {
            QDir().mkpath(folder);
            for (int i = 0; i < count; ++i)
                writeFile(folder, QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), i);
        }
        return folder;
    }

    static bool load(PhotoLibraryModel &model)
    {
        QSignalSpy loaded(&model, &PhotoLibraryModel::loaded);
        model.reload();
        return loaded.wait(10000) && !model.loading();
    }
    // The model over `folder`, listed.
    static bool load(PhotoLibraryModel &model, const QString &folder, bool multiple)
    {
        model.setFolder(folder);
        model.setMultiple(multiple);
        return load(model);
    }

private slots:
    void listsTheFoldersImagesNewestFirst()
    {
        const QString folder = m_dir.filePath(QStringLiteral("mixed"));
        QDir().mkpath(folder + QStringLiteral("/album"));
        writeFile(folder, QStringLiteral("a.jpg"), 3);
        writeFile(folder, QStringLiteral("B.JPG"), 5);
        writeFile(folder, QStringLiteral("d.png"), 5); // same minute as B.JPG: by name
        writeFile(folder, QStringLiteral("c.heic"), 1);
        writeFile(folder, QStringLiteral("e.webp"), 4);
        writeFile(folder, QStringLiteral("notes.txt"), 9);
        writeFile(folder, QStringLiteral(".hidden.jpg"), 9);
        writeFile(folder, QStringLiteral("album/inside.jpg"), 9);
        writeFile(folder, QStringLiteral("no-suffix"), 9);

        QCOMPARE(namesOf(PhotoPicking::listLibrary(folder)),
                 QStringList({"B.JPG", "d.png", "e.webp", "a.jpg", "c.heic"}));
        QVERIFY(PhotoPicking::listLibrary(m_dir.filePath(QStringLiteral("absent"))).isEmpty());
    }

    void modelShowsTheListingAndStartsEmptyEachTime()
    {
        const QString folder = folderOf(3);
        WatchedModel model;
        QVERIFY(load(model, folder, true));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(0).data(PhotoLibraryModel::NameRole).toString(), QStringLiteral("p002.jpg"));
        QCOMPARE(model.index(0).data(PhotoLibraryModel::UrlRole).toUrl(),
                 QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("p002.jpg"))));

        model.toggle(1);
        writeFile(folder, QStringLiteral("new.png"), 60);
        QVERIFY(load(model));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0).data(PhotoLibraryModel::NameRole).toString(), QStringLiteral("new.png"));
        QCOMPARE(model.chosenCount(), 0);
        QVERIFY(model.chosenUrls().isEmpty());
        QFile::remove(QDir(folder).filePath(QStringLiteral("new.png")));
    }

    // Only the last listing asked for counts: an earlier one that finishes
    // later never adds its rows as well.
    void aLaterReloadWins()
    {
        WatchedModel model;
        QSignalSpy loaded(&model, &PhotoLibraryModel::loaded);
        model.setFolder(folderOf(40));
        model.reload();
        model.setFolder(folderOf(3));
        model.reload();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(model.rowCount(), 3);
        // Let the first listing finish, whenever it does.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(loaded.count(), 1);
    }

    // Taps on rows (by index) and the order each row shows afterwards.
    void choiceFollowsTheTaps_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QList<int>>("taps");
        QTest::addColumn<QList<int>>("orders"); // per row: place in the choice, 0 when not chosen

        QTest::newRow("several, in the order tapped") << true << QList<int>{3, 0, 4} << QList<int>{2, 0, 0, 1, 3};
        QTest::newRow("letting go moves the later ones up") << true << QList<int>{3, 0, 4, 2, 0}
                                                            << QList<int>{0, 0, 3, 1, 2};
        QTest::newRow("chosen again goes last") << true << QList<int>{1, 2, 1, 1} << QList<int>{0, 2, 1, 0, 0};
        QTest::newRow("all let go") << true << QList<int>{1, 2, 2, 1} << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("one: another replaces it") << false << QList<int>{3, 0} << QList<int>{1, 0, 0, 0, 0};
        QTest::newRow("one: tapped again lets go") << false << QList<int>{3, 3} << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("rows outside are ignored") << true << QList<int>{-1, 5, 2} << QList<int>{0, 0, 1, 0, 0};
    }
    void choiceFollowsTheTaps()
    {
        QFETCH(bool, multiple);
        QFETCH(QList<int>, taps);
        QFETCH(QList<int>, orders);

        WatchedModel model;
        QVERIFY(load(model, folderOf(5), multiple));
        ViewMirror view(model);
        for (int row : taps)
            model.toggle(row);

        QCOMPARE(view.orders(), orders);
        QList<QUrl> expected(std::count_if(orders.cbegin(), orders.cend(), [](int o) { return o > 0; }));
        for (int row = 0; row < orders.size(); ++row) {
            QCOMPARE(model.orderOf(row), orders[row]);
            if (orders[row] > 0)
                expected[orders[row] - 1] = model.index(row).data(PhotoLibraryModel::UrlRole).toUrl();
        }
        QCOMPARE(model.chosenUrls(), expected);
        QCOMPARE(model.chosenCount(), expected.size());
    }

    void aChoiceHoldsAtMostAHundred()
    {
        WatchedModel model;
        QVERIFY(load(model, folderOf(105), true));
        QSignalSpy refused(&model, &PhotoLibraryModel::refused);

        for (int row = 0; row < 105; ++row)
            QCOMPARE(model.toggle(row), row < 100);
        QCOMPARE(model.chosenCount(), 100);
        QVERIFY(model.full());
        QCOMPARE(refused.count(), 5);
        QCOMPARE(model.orderOf(104), 0);
        QCOMPARE(model.chosenUrls().constLast(), model.index(99).data(PhotoLibraryModel::UrlRole).toUrl());

        // Letting one go makes room for one more, which goes last.
        QVERIFY(!model.toggle(10));
        QVERIFY(model.toggle(104));
        QCOMPARE(model.orderOf(104), 100);
        QCOMPARE(model.orderOf(11), 11);
        QCOMPARE(model.chosenCount(), 100);
    }

    void switchingToOneKeepsTheFirstChosen()
    {
        WatchedModel model;
        QVERIFY(load(model, folderOf(5), true));
        ViewMirror view(model);
        model.toggle(4);
        model.toggle(1);
        model.toggle(2);
        model.setMultiple(false);
        QCOMPARE(view.orders(), QList<int>({0, 0, 0, 0, 1}));
        QCOMPARE(model.chosenCount(), 1);
    }

    // The composition root names the app's library; a model without a folder of its own shows it.
    void theLibraryFolderIsTheAppsUnlessGiven()
    {
        const QString folder = folderOf(3);
        PhotoPicking::setLibraryFolder(folder);
        WatchedModel model;
        QCOMPARE(model.shownFolder(), folder);
        QVERIFY(load(model));
        QCOMPARE(model.rowCount(), 3);
        PhotoPicking::setLibraryFolder({});
        QVERIFY(!PhotoPicking::libraryFolder().isEmpty());
        QVERIFY(PhotoPicking::libraryFolder() != folder);
    }
};

QTEST_GUILESS_MAIN(TestPhotoLibraryModel)

#include "tst_photolibrarymodel.moc"
