// The page reader, which keeps what it read from documents that did not
// change, against reading every snapshot from nothing, on seeded random
// sequences of list snapshots (pages, documents arriving, leaving, edited,
// unreadable), with and without the versions the store gives documents.
#include "Data/Repository/Photo/PhotoPageReader.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace brelic;

namespace {

docdb::DocumentSnapshot document(int serial, QRandomGenerator &rng, qint64 version)
{
    const QString id = QStringLiteral("p%1").arg(serial);
    docdb::ValueMap fields{
        {QStringLiteral("createdAt"), docdb::Timestamp{1'700'000'000 - serial, 0}},
        {QStringLiteral("uploaderName"), QStringLiteral("Ana")},
    };
    // Now and then a document without a usable image, which is skipped.
    if (rng.bounded(8) != 0)
        fields.insert(QStringLiteral("imageUrl"), QStringLiteral("https://store.example/") + id);
    return docdb::DocumentSnapshot{QStringLiteral("groups/g/photos/") + id, id, true, std::move(fields), false, version};
}

} // namespace

class TestPhotoPageReader : public QObject {
    Q_OBJECT

private slots:
    void matchesReadingAfresh_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("versioned");
        for (quint32 seed = 1; seed <= 30; ++seed) {
            QTest::addRow("seed %u", seed) << seed << false;
            QTest::addRow("seed %u, versioned", seed) << seed << true;
        }
    }

    void matchesReadingAfresh()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, versioned);
        QRandomGenerator rng(seed);
        int serial = 0;
        // As the store: every write a version of its own, and documents read
        // again keep theirs.
        qint64 lastVersion = 0;
        const auto nextVersion = [&] { return versioned ? ++lastVersion : 0; };
        QList<docdb::DocumentSnapshot> docs;
        for (int i = 0; i < 10; ++i)
            docs.append(document(serial++, rng, nextVersion()));
        PhotoPageReader reader(QStringLiteral("g"));
        int limit = 10;
        for (int step = 0; step < 80; ++step) {
            const docdb::QuerySnapshot snapshot{docs};
            const PhotoPage page = reader.read(snapshot, limit);
            const PhotoPage expected = PhotoPageReader(QStringLiteral("g")).read(snapshot, limit);
            QVERIFY2(page == expected, qPrintable(QStringLiteral("step %1").arg(step)));

            const int pick = int(rng.bounded(5));
            if (pick == 0) {
                // An older page: every document again, as new values.
                limit += 5;
                for (int i = 0; i < 5; ++i)
                    docs.append(document(serial++, rng, nextVersion()));
                for (auto &doc : docs)
                    doc.fields = docdb::ValueMap(doc.fields.toStdMap());
            } else if (pick == 1 || docs.isEmpty()) {
                docs.insert(rng.bounded(int(docs.size()) + 1), document(serial++, rng, nextVersion()));
            } else if (pick == 2) {
                docs.removeAt(rng.bounded(int(docs.size())));
            } else {
                docdb::DocumentSnapshot &doc = docs[rng.bounded(int(docs.size()))];
                doc.version = nextVersion();
                if (rng.bounded(2))
                    doc.fields.insert(QStringLiteral("caption"), QStringLiteral("c%1").arg(step));
                else
                    doc.fields.remove(QStringLiteral("imageUrl"));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPhotoPageReader)
#include "tst_photopagereader.moc"
