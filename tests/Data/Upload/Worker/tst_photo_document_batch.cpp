// The photo batch against the real document database, and the sorting of
// failures into final and worth a retry.
#include "Core/AppError.h"
#include "Data/Repository/Schema.h"
#include "Core/ImageStoreError.h"
#include "Data/Upload/Worker/PhotoDocumentBatch.h"
#include "Backend/DocumentDb/DocumentDb.h"
#include "Support/TaskSync.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

// Checks two halves of PhotoDocumentBatch. The writing half seeds a roll and a member in a
// DocumentDb kept in a temporary folder, runs writePhotoDocument, then reads back the photo
// record, both counters, the cover and the activity entry. The sorting half hands exception
// pointers to classify and compares the outcome it returns. A message handler installed for the
// whole run counts the worker's failure log entries, so tests compare the counter before and after
// a call. The metatype declarations let the data tables hold these types in their columns.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(brelic::UploadOutcome)
Q_DECLARE_METATYPE(brelic::docdb::Value)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace brelic {
// QCOMPARE finds this by argument-dependent lookup, so it has to stand in the namespace of the
// type it prints; that is why Value gets its own overload inside docdb. Without them a failed
// comparison could not show the two values.
char *toString(const UploadOutcome &outcome)
{
    QString text;
    // The temporary QDebug writes into text and is destroyed at the end of this statement, so the
    // string is complete before the next line copies it.
    QDebug(&text) << outcome;
    // Qt Test frees the returned text with delete[], which matches what qstrdup allocates.
    // Returning a pointer into the local string would leave it dangling.
    return qstrdup(qPrintable(text));
}
namespace docdb {
char *toString(const Value &value)
{
    QString text;
    QDebug(&text) << value;
    return qstrdup(qPrintable(text));
}
} // namespace docdb
} // namespace brelic

using namespace brelic;
using namespace brelic::docdb;
using brelic::testing::failureOf;
using brelic::testing::sync;

namespace {

const QString kGid = QStringLiteral("roll1");
const QString kUid = QStringLiteral("alice");
const QString kPid = QStringLiteral("photo1");

// Atomic because Qt may call a message handler from whichever thread logs. It is not reset between
// tests, so they look at differences and not at the total.
std::atomic<int> g_workerLogEntries{0};
QtMessageHandler g_previousHandler = nullptr;

// Takes the upload worker's log category out of the test output and passes everything else to the
// handler that was installed before. Within that category an entry counts when it is critical and
// starts with the expected words.
void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message may come without a category, so the pointer is tested first. Wrapping it in a
    // QByteArray compares the text and not the addresses.
    if (context.category && QByteArray(context.category) == "com.tavisto.shared.UploadWorker") {
        if (type == QtCriticalMsg && message.startsWith(QStringLiteral("Upload attempt failed: ")))
            ++g_workerLogEntries;
        // Worker messages that did not count are dropped here too. A change to the prefix or the
        // severity therefore shows up as a difference of 0 where the tests expect 1.
        return;
    }
    g_previousHandler(type, context, message);
}

// The default capture time ends in 123 ms on purpose: stored as a timestamp it must become
// 1'700'000'000 s and 123'000'000 ns, so a conversion that loses the fraction is noticed.
UploadRow rowWith(std::optional<QString> caption = std::nullopt, qint64 capturedAt = 1'700'000'000'123)
{
    UploadRow row;
    row.id = QStringLiteral("ROW-1");
    row.groupId = kGid;
    row.ownerUid = kUid;
    row.localUri = QStringLiteral("file:///staging/a.jpg");
    row.caption = std::move(caption);
    row.capturedAt = capturedAt;
    row.createdAt = 1;
    row.remotePhotoId = kPid;
    return row;
}

// The two images differ in byte count and dimensions, so a record that took its size from the
// thumbnail would show 99 instead of 1234. The bytes are filler and not a real JPEG. Leaving
// capturedAt empty makes the row's own time apply.
ProcessedUpload processedWith(std::optional<qint64> capturedAt = std::nullopt)
{
    ProcessedUpload p;
    p.full = {QByteArray(1234, 'f'), 2560, 1920};
    p.thumbnail = {QByteArray(99, 't'), 480, 360};
    p.capturedAt = capturedAt;
    return p;
}

StoredPhotoObjects objects()
{
    // The order is full path, thumbnail path, full URL, thumbnail URL. All four are strings, so a
    // swap would compile and only the comparisons in the tests would catch it.
    return {schema::fullObject(kGid, kPid), schema::thumbObject(kGid, kPid), QStringLiteral("https://s/full"),
            QStringLiteral("https://s/thumb")};
}

// Builds a roll with 3 photos whose last activity lies one second after the epoch, so a fresh
// write is sure to be later. A null name or cover leaves the field out of the document instead of
// storing a null.
ValueMap rollFields(const Value &name, const Value &cover)
{
    ValueMap roll{{QStringLiteral("photoCount"), 3}, {QStringLiteral("memberCount"), 2},
                  {QStringLiteral("lastActivityAt"), Timestamp::fromMillis(1000)}};
    if (!name.isNull())
        roll.insert(QStringLiteral("name"), name);
    if (!cover.isNull())
        roll.insert(QStringLiteral("coverPhotoUrl"), cover);
    return roll;
}

} // namespace

class TestPhotoDocumentBatch : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after the folder it lives in, so it is also destroyed before it when the test
    // object goes away.
    std::unique_ptr<DocumentDb> m_db;

    DocumentSnapshot read(const DocumentReference &ref) { return sync(m_db->get(ref)); }
    QList<DocumentSnapshot> activity() { return sync(m_db->get(schema::activity(kGid))).documents; }

    // Writes the roll and, when one is given, the member document of the uploader. Both must exist
    // before write() is called, since the batch is rejected when either is missing.
    void seed(const ValueMap &roll, std::optional<ValueMap> member)
    {
        sync(m_db->set(schema::group(kGid), roll));
        if (member)
            sync(m_db->set(schema::member(kGid, kUid), *member));
    }

    void write(const UploadRow &row, const ProcessedUpload &processed)
    {
        sync(PhotoDocumentBatch::writePhotoDocument(m_db.get(), row, kPid, processed, objects()));
    }

private slots:
    // The handler stays in place for the whole run, and cleanupTestCase puts the earlier one back.
    // That earlier one is also where countingHandler forwards what it does not keep.
    void initTestCase() { g_previousHandler = qInstallMessageHandler(countingHandler); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    // A new folder and database for each test, so counters start from what the test seeds and the
    // fixed photo id does not meet a record written by an earlier test.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_db = std::make_unique<DocumentDb>(m_dir->path());
    }
    void cleanup()
    {
        // The database goes first, so it has let go of its files before the folder is deleted.
        m_db.reset();
        m_dir.reset();
    }

    void writesRecordCountersCoverAndEntry()
    {
        // The roll has no cover, so the new thumbnail must become it. The counters start at
        // different values, 3 for the roll and 7 for the member, so mixing them up would show.
        seed(rollFields(QStringLiteral("Lisbon"), Value()),
             ValueMap{{QStringLiteral("name"), QStringLiteral("Alice")},
                      {QStringLiteral("photoUrl"), QStringLiteral("https://a/alice.jpg")},
                      {QStringLiteral("photoCount"), 7}});
        // 200 characters go in and 140 must come out. The processed image carries no capture time,
        // so the row's is stored.
        write(rowWith(QString(200, QLatin1Char('c'))), processedWith());

        const auto photo = read(schema::photo(kGid, kPid));
        QVERIFY(photo.exists);
        const ValueMap expected{
            {QStringLiteral("uploadedBy"), kUid},
            {QStringLiteral("uploaderName"), QStringLiteral("Alice")},
            {QStringLiteral("uploaderPhotoUrl"), QStringLiteral("https://a/alice.jpg")},
            {QStringLiteral("imageUrl"), QStringLiteral("https://s/full")},
            {QStringLiteral("thumbnailUrl"), QStringLiteral("https://s/thumb")},
            {QStringLiteral("storagePath"), QStringLiteral("groups/roll1/full/photo1.jpg")},
            {QStringLiteral("thumbnailStoragePath"), QStringLiteral("groups/roll1/thumbs/photo1.jpg")},
            {QStringLiteral("caption"), QString(140, QLatin1Char('c'))},
            {QStringLiteral("width"), 2560},
            {QStringLiteral("height"), 1920},
            {QStringLiteral("sizeBytes"), 1234},
            {QStringLiteral("capturedAt"), Timestamp{1'700'000'000, 123'000'000}},
            {QStringLiteral("reactionCounts"), ValueMap{}},
            {QStringLiteral("favoritedBy"), ValueList{}},
        };
        // Comparing field by field reports the one that differs. The size check further down then
        // rules out extra fields: 14 listed here plus createdAt make 15.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(photo.fields.value(it.key()), it.value());
        // The creation time depends on when the test runs, so its type is checked and not its
        // value.
        QCOMPARE(photo.fields.value(QStringLiteral("createdAt")).type(), Value::Type::Timestamp);
        QCOMPARE(photo.fields.size(), expected.size() + 1);

        const auto roll = read(schema::group(kGid));
        QCOMPARE(roll.fields.value(QStringLiteral("photoCount")), Value(4));
        QCOMPARE(roll.fields.value(QStringLiteral("coverPhotoUrl")), Value(QStringLiteral("https://s/thumb")));
        // The seeded activity time was 1000 ms, so a later value shows that the batch moved it
        // forward.
        QVERIFY(roll.fields.value(QStringLiteral("lastActivityAt")).toTimestamp() > Timestamp::fromMillis(1000));
        QCOMPARE(read(schema::member(kGid, kUid)).fields.value(QStringLiteral("photoCount")), Value(8));

        const auto entries = activity();
        QCOMPARE(entries.size(), 1);
        const ValueMap &entry = entries.first().fields;
        QCOMPARE(entry.value(QStringLiteral("type")), Value(QStringLiteral("PHOTOS_ADDED")));
        QCOMPARE(entry.value(QStringLiteral("groupName")), Value(QStringLiteral("Lisbon")));
        QCOMPARE(entry.value(QStringLiteral("actorId")), Value(kUid));
        QCOMPARE(entry.value(QStringLiteral("actorName")), Value(QStringLiteral("Alice")));
        QCOMPARE(entry.value(QStringLiteral("actorPhotoUrl")), Value(QStringLiteral("https://a/alice.jpg")));
        // This is the number of photos the entry announces, which is 1, and not the roll's new
        // total of 4.
        QCOMPARE(entry.value(QStringLiteral("photoCount")), Value(1));
        QCOMPARE(entry.value(QStringLiteral("previewPhotoUrl")), Value(QStringLiteral("https://s/thumb")));
        QCOMPARE(entry.value(QStringLiteral("createdAt")).type(), Value::Type::Timestamp);
        // With the fields checked above this leaves no room for an extra one in the entry.
        QCOMPARE(entry.size(), 8);
    }

    // Fallbacks for what the roll and member documents lack, and which
    // capture time wins.
    void fallbacks_data()
    {
        // In the input columns a default Value stands for a field left out of the document.
        // Value(nullptr) in an expected column is what must be read back for a photo URL that was
        // not usable.
        QTest::addColumn<Value>("rollName");
        QTest::addColumn<Value>("rollCover");
        QTest::addColumn<Value>("memberName");
        QTest::addColumn<Value>("memberPhoto");
        QTest::addColumn<std::optional<qint64>>("imageCapturedAt");
        QTest::addColumn<QString>("expectedGroupName");
        QTest::addColumn<QString>("expectedCover");
        QTest::addColumn<QString>("expectedActor");
        QTest::addColumn<Value>("expectedActorPhoto");
        QTest::addColumn<qint64>("expectedCapturedAt");

        const QString old = QStringLiteral("https://s/old-cover");
        const QString thumb = QStringLiteral("https://s/thumb");
        // The image's own date of 1'720'974'605'000 beats the 1'700'000'000'123 that rowWith puts
        // in the row, and a usable cover is not overwritten by the new thumbnail.
        QTest::newRow("cover kept, image date wins")
            << Value(QStringLiteral("R")) << Value(old) << Value(QStringLiteral("Al")) << Value()
            << std::optional<qint64>(1'720'974'605'000) << "R" << old << "Al" << Value(nullptr)
            << qint64(1'720'974'605'000);
        // A cover made of blanks and tabs counts as no cover, so the thumbnail replaces it.
        // Without an image date the row's capture time is used.
        QTest::newRow("blank cover replaced, no roll name")
            << Value() << Value(QStringLiteral(" \t ")) << Value(QStringLiteral("Al")) << Value()
            << std::optional<qint64>() << "" << thumb << "Al" << Value(nullptr) << qint64(1'700'000'000'123);
        // The number 42 is not a usable cover although the field exists, so the thumbnail is
        // taken. A name of two blanks counts as no name and becomes "Someone".
        QTest::newRow("cover of another type replaced, blank member name")
            << Value(QStringLiteral("R")) << Value(42) << Value(QStringLiteral("  ")) << Value(QStringLiteral(""))
            << std::optional<qint64>() << "R" << thumb << "Someone" << Value(nullptr) << qint64(1'700'000'000'123);
        // The name falls back while the photo URL of the same member is kept: each field is judged
        // by itself.
        QTest::newRow("member name of another type")
            << Value(QStringLiteral("R")) << Value() << Value(true) << Value(QStringLiteral("https://p"))
            << std::optional<qint64>() << "R" << thumb << "Someone" << Value(QStringLiteral("https://p"))
            << qint64(1'700'000'000'123);
    }
    void fallbacks()
    {
        QFETCH(Value, rollName);
        QFETCH(Value, rollCover);
        QFETCH(Value, memberName);
        QFETCH(Value, memberPhoto);
        QFETCH(std::optional<qint64>, imageCapturedAt);
        QFETCH(QString, expectedGroupName);
        QFETCH(QString, expectedCover);
        QFETCH(QString, expectedActor);
        QFETCH(Value, expectedActorPhoto);
        QFETCH(qint64, expectedCapturedAt);

        // The member has a counter in every case, so that what varies is the name and the photo.
        // Null inputs are skipped below to leave the field really absent.
        ValueMap member{{QStringLiteral("photoCount"), 0}};
        if (!memberName.isNull())
            member.insert(QStringLiteral("name"), memberName);
        if (!memberPhoto.isNull())
            member.insert(QStringLiteral("photoUrl"), memberPhoto);
        seed(rollFields(rollName, rollCover), member);
        write(rowWith(), processedWith(imageCapturedAt));

        const auto photo = read(schema::photo(kGid, kPid)).fields;
        QCOMPARE(photo.value(QStringLiteral("uploaderName")), Value(expectedActor));
        QCOMPARE(photo.value(QStringLiteral("uploaderPhotoUrl")), expectedActorPhoto);
        // A row without a caption stores null in the record.
        QCOMPARE(photo.value(QStringLiteral("caption")), Value(nullptr));
        QCOMPARE(photo.value(QStringLiteral("capturedAt")).toTimestamp().toMillis(), expectedCapturedAt);
        QCOMPARE(read(schema::group(kGid)).fields.value(QStringLiteral("coverPhotoUrl")), Value(expectedCover));
        const ValueMap entry = activity().first().fields;
        QCOMPARE(entry.value(QStringLiteral("groupName")), Value(expectedGroupName));
        // The photo record and the activity entry must agree on the uploader, so both are held
        // against the same expected values.
        QCOMPARE(entry.value(QStringLiteral("actorName")), Value(expectedActor));
        QCOMPARE(entry.value(QStringLiteral("actorPhotoUrl")), expectedActorPhoto);
    }

    void captionsAreCutByUserPerceivedCharacters_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stored");
        // One visible character built from three emoji and two joiners: 3 × 2 + 2 = 8 UTF-16
        // units. Cutting at 140 units would keep 17 of them and split the 18th; cutting by what a
        // user sees keeps 140, which is 1120 units.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // The limit is inclusive: exactly 140 characters pass unchanged.
        QTest::newRow("140 kept") << QString(140, QLatin1Char('a')) << QString(140, QLatin1Char('a'));
        QTest::newRow("emoji count one each") << family.repeated(150) << family.repeated(140);
        QTest::newRow("empty stays empty") << QString() << QString();
    }
    void captionsAreCutByUserPerceivedCharacters()
    {
        QFETCH(QString, caption);
        QFETCH(QString, stored);
        QCOMPARE(PhotoDocumentBatch::cutCaption(caption), stored);
    }

    // A missing roll or member rejects the whole batch: no record, no entry.
    void missingDocumentsWriteNothing_data()
    {
        QTest::addColumn<bool>("withRoll");
        QTest::addColumn<bool>("withMember");
        QTest::newRow("no roll") << false << true;
        QTest::newRow("no member") << true << false;
    }
    void missingDocumentsWriteNothing()
    {
        QFETCH(bool, withRoll);
        QFETCH(bool, withMember);
        // The documents are written here one by one because seed() writes the roll without asking,
        // and one case needs it missing.
        if (withRoll)
            sync(m_db->set(schema::group(kGid), rollFields(QStringLiteral("R"), Value())));
        if (withMember)
            sync(m_db->set(schema::member(kGid, kUid), ValueMap{{QStringLiteral("photoCount"), 0}}));

        // The database's own error is kept and not just noted, so the same error can be given to
        // classify further down.
        const auto error = failureOf<PlatformError>(
            PhotoDocumentBatch::writePhotoDocument(m_db.get(), rowWith(), kPid, processedWith(), objects()));
        QVERIFY(error);
        QCOMPARE(error->code(), qint64(FirestoreCode::NotFound));
        QVERIFY(!read(schema::photo(kGid, kPid)).exists);
        QVERIFY(activity().isEmpty());
        // The roll's counter is still 3, so its increase was dropped together with the rest of the
        // batch when the member was the missing one.
        if (withRoll)
            QCOMPARE(read(schema::group(kGid)).fields.value(QStringLiteral("photoCount")), Value(3));

        const int before = g_workerLogEntries;
        // This joins the two halves: the error the database really raises for a missing document
        // must be a final failure, since trying again would meet the same gap.
        QCOMPARE(PhotoDocumentBatch::classify(std::make_exception_ptr(*error)),
                 UploadOutcome::permanent(QStringLiteral("That group no longer exists")));
        QCOMPARE(g_workerLogEntries - before, 1);
    }

    // An attempt whose batch committed but whose answer was lost comes back
    // with the same photo id: the second write must not count it again.
    void existingRecordIsNotWrittenAgain()
    {
        seed(rollFields(QStringLiteral("R"), Value()), ValueMap{{QStringLiteral("photoCount"), 0}});
        write(rowWith(QStringLiteral("first")), processedWith());
        write(rowWith(QStringLiteral("second")), processedWith());

        // One write takes the roll from 3 to 4 and the member from 0 to 1. A second count would
        // give 5 and 2.
        QCOMPARE(read(schema::group(kGid)).fields.value(QStringLiteral("photoCount")), Value(4));
        QCOMPARE(read(schema::member(kGid, kUid)).fields.value(QStringLiteral("photoCount")), Value(1));
        QCOMPARE(activity().size(), 1);
        // The first caption survives, so the second call left the record alone and did not
        // overwrite it.
        QCOMPARE(read(schema::photo(kGid, kPid)).fields.value(QStringLiteral("caption")),
                 Value(QStringLiteral("first")));
    }

    void classify_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<UploadOutcome>("outcome");
        using Kind = ImageStoreError::Kind;
        // These helpers wrap an error in an exception pointer, the form classify takes, so each
        // row below reads as one error and its expected outcome.
        const auto store = [](Kind kind, std::optional<QString> message = std::nullopt) {
            return std::make_exception_ptr(ImageStoreError(kind, std::move(message)));
        };
        const auto platform = [](const QString &domain, qint64 code) {
            return std::make_exception_ptr(PlatformError(domain, code, QStringLiteral("described")));
        };
        const auto app = [](AppError e) { return std::make_exception_ptr(AppErrorException(std::move(e))); };
        const auto permanent = [](const char *m) { return UploadOutcome::permanent(QString::fromUtf8(m)); };
        const auto retryable = [](const char *m) { return UploadOutcome::retryable(QString::fromUtf8(m)); };
        // Shared by the rows for refused access: the store's 401 and 403 and the database's two
        // permission codes all end in this one final message.
        const char *member = "You're no longer a member of this group";

        // Validation errors are final and unknown ones are worth a retry; when the error carries a
        // text, that text is shown to the user unchanged.
        QTest::newRow("unreadable image") << app(AppError::validation(QStringLiteral("Could not read that image")))
                                          << permanent("Could not read that image");
        QTest::newRow("not encodable") << app(AppError::unknown(QStringLiteral("Could not encode image")))
                                       << retryable("Could not encode image");
        QTest::newRow("unknown without text") << app(AppError::unknown()) << retryable("Upload failed");
        QTest::newRow("unknown with empty text") << app(AppError::unknown(QString())) << retryable("Upload failed");
        // The store's technical text is replaced by a fixed sentence. The same holds for the
        // "store other" row, whose "No response" becomes "Upload failed".
        QTest::newRow("store tooLarge") << store(Kind::tooLarge, QStringLiteral("Supabase upload failed: HTTP 413 "))
                                        << permanent("That image is too large");
        QTest::newRow("store 401") << store(Kind::notAuthenticated) << permanent(member);
        QTest::newRow("store 403") << store(Kind::notAuthorized) << permanent(member);
        QTest::newRow("store 507") << store(Kind::quota) << permanent("This group has run out of storage");
        // A 404 from the object store is retried, while a missing document in the database, a few
        // rows down, is final.
        QTest::newRow("store 404") << store(Kind::notFound) << retryable("That photo was deleted");
        QTest::newRow("store other") << store(Kind::other, QStringLiteral("No response")) << retryable("Upload failed");
        QTest::newRow("timed out") << platform(ErrorDomain::Url, UrlCode::TimedOut) << retryable("That took too long");
        QTest::newRow("offline") << platform(ErrorDomain::Url, UrlCode::NotConnectedToInternet)
                                 << retryable("You're offline");
        // A cancelled request is treated like a lost connection and not as a final failure, so the
        // row gets another try.
        QTest::newRow("cancelled request") << platform(ErrorDomain::Url, UrlCode::Cancelled)
                                           << retryable("You're offline");
        QTest::newRow("db not found") << platform(ErrorDomain::Firestore, FirestoreCode::NotFound)
                                      << permanent("That group no longer exists");
        QTest::newRow("db permission") << platform(ErrorDomain::Firestore, FirestoreCode::PermissionDenied)
                                       << permanent(member);
        QTest::newRow("db unauthenticated") << platform(ErrorDomain::Firestore, FirestoreCode::Unauthenticated)
                                            << permanent(member);
        QTest::newRow("db exhausted") << platform(ErrorDomain::Firestore, FirestoreCode::ResourceExhausted)
                                      << permanent("This group has run out of storage");
        QTest::newRow("db deadline") << platform(ErrorDomain::Firestore, FirestoreCode::DeadlineExceeded)
                                     << retryable("That took too long");
        QTest::newRow("db unavailable") << platform(ErrorDomain::Firestore, FirestoreCode::Unavailable)
                                        << retryable("You're offline");
        // A database code without a wording of its own stays worth a retry and shows the
        // description it came with.
        QTest::newRow("db aborted") << platform(ErrorDomain::Firestore, FirestoreCode::Aborted)
                                    << retryable("described");
        // Domain and code decide together: code 260 in this domain is final, while code 4 in the
        // same domain is retried with its own description.
        QTest::newRow("file not found") << platform(QStringLiteral("NSCocoaErrorDomain"), 260)
                                        << permanent("That photo is no longer on this device");
        QTest::newRow("other cocoa code") << platform(QStringLiteral("NSCocoaErrorDomain"), 4)
                                          << retryable("described");
        QTest::newRow("foreign exception") << std::make_exception_ptr(std::runtime_error("boom"))
                                           << retryable("boom");
        // An int can be thrown but has no what() to read, so a general sentence is used. The row
        // above, a std::runtime_error, shows its own text.
        QTest::newRow("not an exception") << std::make_exception_ptr(17) << retryable("The operation couldn't be completed.");
    }
    void classify()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(UploadOutcome, outcome);
        // Besides the outcome, each call must leave exactly one log entry, whichever kind of error
        // it was given.
        const int before = g_workerLogEntries;
        QCOMPARE(PhotoDocumentBatch::classify(error), outcome);
        QCOMPARE(g_workerLogEntries - before, 1);
    }
};

// The tests need an application object but no display. The include below brings in what moc
// generates for the Q_OBJECT class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestPhotoDocumentBatch)
#include "tst_photo_document_batch.moc"
