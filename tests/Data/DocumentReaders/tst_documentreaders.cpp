/*
 * Checks how loosely typed document fields become typed values and then whole groups, members,
 * previews and photos. The helpers build snapshots in memory, so no database is needed. The first
 * tests put a single field "f" through one reader at a time and fix its rules for wrong types,
 * blanks, null, absence and range. The later ones feed documents to the mappers, whose fallbacks
 * rest on those rules. Whether a snapshot has pending writes matters for times: an absent time
 * then reads as now, which is why a fixed clock can be passed in.
 */
#include "Data/DocumentReaders.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace brelic;
using namespace brelic::DocumentReaders;
using docdb::DocumentSnapshot;
using docdb::Timestamp;
using docdb::Value;
using docdb::ValueList;
using docdb::ValueMap;

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kNow = 1'717'000'000'123;
// Stands in for the device clock, so that a time still waiting for the server can be compared
// exactly.
const NowFunction fixedNow = [] { return kNow; };

// Builds a document that exists, even when it has no fields. The mappers take the record's id from
// here, so tests that compare ids pass their own.
DocumentSnapshot doc(ValueMap fields, bool pending = false, const QString &id = "doc1")
{
    DocumentSnapshot d;
    d.path = "groups/" + id;
    d.id = id;
    d.exists = true;
    d.fields = std::move(fields);
    d.hasPendingWrites = pending;
    return d;
}

// Leaves exists and the fields at their defaults. This is not the same as doc({}): toMember gives
// none for this one, but a member made of fallbacks for an existing document without fields.
DocumentSnapshot missing(const QString &id = "doc1")
{
    DocumentSnapshot d;
    d.path = "groups/" + id;
    d.id = id;
    return d;
}

// One field "f", or none when the value is absent.
DocumentSnapshot withField(const std::optional<Value> &v, bool pending = false)
{
    // Absent and null are two different inputs: std::nullopt leaves the key out, while
    // Value(nullptr) stores the key with a null value. The millis rows depend on that difference.
    ValueMap m;
    if (v)
        m.insert("f", *v);
    return doc(m, pending);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

using OptValue = std::optional<Value>;
using OptInt = std::optional<qint64>;
Q_DECLARE_METATYPE(OptValue)

class TstDocumentReaders : public QObject {
    Q_OBJECT
private slots:
    void str_data()
    {
        QTest::addColumn<OptValue>("value");
        QTest::addColumn<std::optional<QString>>("expected");
        using S = std::optional<QString>;
        QTest::newRow("text") << OptValue(Value("Ada")) << S("Ada");
        // Blank text counts as no text, but text that has content comes back with its outer
        // spaces.
        QTest::newRow("kept untrimmed") << OptValue(Value(" Ada ")) << S(" Ada ");
        QTest::newRow("two spaces") << OptValue(Value("  ")) << S();
        // Tabs and no-break spaces count as blank, while the line break in the next row does not,
        // so a plain trimmed-is-empty test would not give the same results.
        QTest::newRow("tab and no-break space") << OptValue(Value(QStringLiteral("\t\u00a0"))) << S();
        QTest::newRow("line break is text") << OptValue(Value("\n")) << S("\n");
        QTest::newRow("empty") << OptValue(Value("")) << S();
        QTest::newRow("number") << OptValue(Value(5)) << S();
        QTest::newRow("bool") << OptValue(Value(true)) << S();
        QTest::newRow("null") << OptValue(Value(nullptr)) << S();
        QTest::newRow("absent") << OptValue() << S();
    }
    void str()
    {
        QFETCH(OptValue, value);
        QFETCH(std::optional<QString>, expected);
        // The namespace has to be written out, since inside this class the plain name str means
        // the test slot. The calls to millis need it for the same reason.
        QCOMPARE(DocumentReaders::str(withField(value), "f"), expected);
    }

    void booleanReader()
    {
        QCOMPARE(boolean(withField(Value(false)), "f", true), false);
        QCOMPARE(boolean(withField(Value(true)), "f", false), true);
        // Numbers and text are not converted to a bool. The fallback is false here because a
        // reader that did convert 1 or "true" would return true and be caught.
        QCOMPARE(boolean(withField(Value(1)), "f", false), false);
        QCOMPARE(boolean(withField(Value("true")), "f", false), false);
        // With a fallback of true, a reader that simply returned false for a missing field would
        // fail.
        QCOMPARE(boolean(withField(std::nullopt), "f", true), true);
        QCOMPARE(boolean(withField(Value(nullptr)), "f", true), true);
    }

    void numbers_data()
    {
        QTest::addColumn<OptValue>("value");
        QTest::addColumn<qint64>("expected"); // fallback is -7
        QTest::newRow("integer") << OptValue(Value(42)) << qint64(42);
        QTest::newRow("negative integer") << OptValue(Value(-3)) << qint64(-3);
        // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Rounding down would
        // give -3 for the second.
        QTest::newRow("fraction cut") << OptValue(Value(2.9)) << qint64(2);
        QTest::newRow("negative fraction toward zero") << OptValue(Value(-2.9)) << qint64(-2);
        QTest::newRow("int64 max") << OptValue(Value(qint64(kMax))) << kMax;
        QTest::newRow("huge double saturates") << OptValue(Value(1e300)) << kMax;
        // 2^63 is one more than the largest qint64. Casting such a double to qint64 is undefined
        // in C++, so the reader has to limit it before the cast.
        QTest::newRow("2^63 saturates") << OptValue(Value(9223372036854775808.0)) << kMax;
        QTest::newRow("huge negative saturates") << OptValue(Value(-1e300)) << kMin;
        QTest::newRow("NaN falls back") << OptValue(Value(kNaN)) << qint64(-7);
        // Infinity is treated like NaN and takes the fallback, although a finite value as large as
        // 1e300 is limited to the maximum.
        QTest::newRow("infinity falls back") << OptValue(Value(kInf)) << qint64(-7);
        QTest::newRow("-infinity falls back") << OptValue(Value(-kInf)) << qint64(-7);
        QTest::newRow("numeric text") << OptValue(Value("12")) << qint64(-7);
        QTest::newRow("bool") << OptValue(Value(true)) << qint64(-7);
        // A timestamp is not a number for these readers; only the millis readers below accept one.
        QTest::newRow("timestamp") << OptValue(Value(Timestamp{5, 0})) << qint64(-7);
        QTest::newRow("null") << OptValue(Value(nullptr)) << qint64(-7);
        QTest::newRow("absent") << OptValue() << qint64(-7);
    }
    void numbers()
    {
        QFETCH(OptValue, value);
        QFETCH(qint64, expected);
        // Both readers share one expected column, so integer() must also keep the full 64-bit
        // range: the "int64 max" row would fail if it narrowed to 32 bits.
        QCOMPARE(integer(withField(value), "f", -7), expected);
        QCOMPARE(longInteger(withField(value), "f", -7), expected);
    }

    void millis_data()
    {
        QTest::addColumn<OptValue>("value");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<qint64>("expected"); // fallback is 11
        // The result of millisOrNull, which has no fallback and takes no account of pending
        // writes.
        QTest::addColumn<OptInt>("orNull");
        // Seconds times 1000 plus nanoseconds divided by 1,000,000: 1000 + 250 = 1250.
        QTest::newRow("timestamp 1.25 s") << OptValue(Value(Timestamp{1, 250'000'000})) << false << qint64(1250)
                                          << OptInt(1250);
        // 500,000 ns is half a millisecond, so 1000.5 becomes 1001, while 499,999 ns stays at
        // 1000.
        QTest::newRow("half a millisecond rounds up") << OptValue(Value(Timestamp{1, 500'000})) << false
                                                      << qint64(1001) << OptInt(1001);
        QTest::newRow("just under half rounds down") << OptValue(Value(Timestamp{1, 499'999})) << false
                                                     << qint64(1000) << OptInt(1000);
        // -1.9995 s is -1999.5 ms: halves round away from zero.
        QTest::newRow("negative half away from zero") << OptValue(Value(Timestamp{-2, 500'000})) << false
                                                      << qint64(-2000) << OptInt(-2000);
        QTest::newRow("number as millis") << OptValue(Value(1500)) << false << qint64(1500) << OptInt(1500);
        // A plain number is already in milliseconds and is cut like any other number: 1500.7 gives
        // 1500, where a timestamp would have been rounded.
        QTest::newRow("double as millis") << OptValue(Value(1500.7)) << false << qint64(1500) << OptInt(1500);
        // A tenth of the maximum in seconds is a hundred times the maximum in milliseconds, so the
        // multiplication must not wrap around.
        QTest::newRow("huge timestamp saturates") << OptValue(Value(Timestamp{kMax / 10, 0})) << false << kMax
                                                  << OptInt(kMax);
        QTest::newRow("NaN falls back") << OptValue(Value(kNaN)) << false << qint64(11) << OptInt();
        QTest::newRow("null falls back") << OptValue(Value(nullptr)) << false << qint64(11) << OptInt();
        // A stored null is a value somebody set, so it takes the fallback even while a write is
        // pending.
        QTest::newRow("null while pending falls back") << OptValue(Value(nullptr)) << true << qint64(11) << OptInt();
        QTest::newRow("text falls back") << OptValue(Value("2024")) << false << qint64(11) << OptInt();
        QTest::newRow("absent") << OptValue() << false << qint64(11) << OptInt();
        // Only a field that is absent while a write is pending reads as now. millisOrNull still
        // gives none for it.
        QTest::newRow("absent while pending is now") << OptValue() << true << kNow << OptInt();
        QTest::newRow("present while pending is the value") << OptValue(Value(Timestamp{2, 0})) << true
                                                            << qint64(2000) << OptInt(2000);
    }
    void millis()
    {
        QFETCH(OptValue, value);
        QFETCH(bool, pending);
        QFETCH(qint64, expected);
        QFETCH(OptInt, orNull);
        const DocumentSnapshot d = withField(value, pending);
        QCOMPARE(DocumentReaders::millis(d, "f", 11, fixedNow), expected);
        QCOMPARE(millisOrNull(d, "f"), orNull);
    }

    void millisPendingDefaultsToDeviceClock()
    {
        // Without a clock argument the reader uses the device's, so the result can only be checked
        // to lie between two readings taken around the call.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 read = DocumentReaders::millis(withField(std::nullopt, true), "f", 0);
        // The reader rounds to the nearest millisecond; QDateTime cuts.
        QVERIFY(read >= before && read <= QDateTime::currentMSecsSinceEpoch() + 1);
    }

    void collections()
    {
        const DocumentSnapshot d = doc({
            {"list", ValueList{Value("a"), Value(""), Value(3), Value(nullptr), Value(" b ")}},
            {"counts", ValueMap{{"heart", Value(2)}, {"fire", Value(0)}, {"cry", Value(-1)}, {"laugh", Value("3")},
                                {"thumbs", Value(1.9)}, {"odd", Value(kNaN)}, {"big", Value(1e30)}}},
            {"text", Value("x")},
        });
        // Entries that are not text are dropped, but empty and padded strings stay as they are and
        // in order. The blank rule of str() does not apply inside lists.
        QCOMPARE(stringList(d, "list"), (QList<QString>{"a", "", " b "}));
        QCOMPARE(stringList(d, "text"), QList<QString>());
        QCOMPARE(stringList(d, "none"), QList<QString>());
        // Only counts above zero stay. Zero, -1, the text "3" and NaN are dropped, 1.9 is cut to 1
        // and 1e30 is limited to the maximum.
        QCOMPARE(intMap(d, "counts"), (QMap<QString, qint64>{{"heart", 2}, {"thumbs", 1}, {"big", kMax}}));
        // A field of the wrong type reads as an empty collection, the same as an absent one.
        QCOMPARE(intMap(d, "list"), (QMap<QString, qint64>()));
        QCOMPARE(intMap(d, "none"), (QMap<QString, qint64>()));
    }

    void missingDocumentsMapToNone()
    {
        QCOMPARE(toGroup(missing()), std::nullopt);
        QCOMPARE(toMember(missing()), std::nullopt);
        QCOMPARE(toGroupPreview(missing(), true), std::nullopt);
        QCOMPARE(toPhoto(missing(), "g"), std::nullopt);
    }

    void groupFromFullAndEmptyDocuments()
    {
        // The expected values are listed by position, and several neighbours share a type, so a
        // change to the order of the Group fields has to be carried over here. Timestamps of 10,
        // 20 and 30 seconds become 10,000, 20,000 and 30,000 ms.
        const Group full = *toGroup(doc({{"name", " Trip "}, {"description", "Lisbon"}, {"coverPhotoUrl", "https://c"},
                                         {"createdBy", "u1"}, {"createdAt", Value(Timestamp{10, 0})},
                                         {"memberCount", 3}, {"photoCount", 4},
                                         {"lastActivityAt", Value(Timestamp{20, 0})}, {"inviteCode", "ABC234"},
                                         {"inviteExpiresAt", Value(Timestamp{30, 0})},
                                         {"recentMemberPhotos", ValueList{Value("p1")}}},
                                        false, "g1"));
        QCOMPARE(full, (Group{"g1", " Trip ", "Lisbon", "https://c", "u1", 10'000, 3, 4, 20'000, "ABC234", 30'000, {"p1"}}));

        // A blank name and a missing one get the same placeholder title, and optional texts become
        // none. The invite code is a plain string, so it stays empty.
        const Group empty = *toGroup(doc({{"name", "  "}, {"description", nullptr}, {"inviteCode", ""},
                                          {"inviteExpiresAt", nullptr}},
                                         false, "g2"));
        QCOMPARE(empty, (Group{"g2", "Untitled group", std::nullopt, std::nullopt, "", 0, 0, 0, 0, "", std::nullopt, {}}));

        // A roll just written locally: its server times read as now until confirmed.
        const Group pending = *toGroup(doc({{"name", "New"}}, true, "g3"), fixedNow);
        QCOMPARE(pending.createdAt, kNow);
        QCOMPARE(pending.lastActivityAt, kNow);
        // The expiry is optional, so its absence means no expiry even while writes are pending.
        // Reading it as now would make a new invite look expired at once.
        QCOMPARE(pending.inviteExpiresAt, std::nullopt);
    }

    void memberRole_data()
    {
        QTest::addColumn<OptValue>("role");
        QTest::addColumn<MemberRole>("expected");
        QTest::newRow("ADMIN") << OptValue(Value("ADMIN")) << MemberRole::admin;
        QTest::newRow("lower-case admin") << OptValue(Value("admin")) << MemberRole::admin;
        // Upper and lower case are treated alike but spaces are not trimmed, so "admin " gives the
        // lesser role. Anything unrecognised does the same.
        QTest::newRow("admin with a space") << OptValue(Value("admin ")) << MemberRole::member;
        QTest::newRow("MEMBER") << OptValue(Value("MEMBER")) << MemberRole::member;
        QTest::newRow("other") << OptValue(Value("OWNER")) << MemberRole::member;
        QTest::newRow("blank") << OptValue(Value(" ")) << MemberRole::member;
        QTest::newRow("number") << OptValue(Value(1)) << MemberRole::member;
        QTest::newRow("absent") << OptValue() << MemberRole::member;
    }
    void memberRole()
    {
        QFETCH(OptValue, role);
        QFETCH(MemberRole, expected);
        ValueMap fields{{"name", "Ada"}};
        // The key is added only when the row has a value, so the "absent" row really tests a
        // document without a role.
        if (role)
            fields.insert("role", *role);
        QCOMPARE(toMember(doc(fields, false, "u1"))->role, expected);
    }

    void memberFallbacks()
    {
        QCOMPARE(*toMember(doc({}, false, "u9")), (Member{"u9", "Someone", std::nullopt, MemberRole::member, 0, 0}));
        QCOMPARE(*toMember(doc({{"name", "Ada"}, {"photoUrl", "https://p"}, {"role", "ADMIN"},
                                {"joinedAt", Value(Timestamp{1, 0})}, {"photoCount", 7}},
                               false, "u1")),
                 (Member{"u1", "Ada", "https://p", MemberRole::admin, 1000, 7}));
    }

    void previewUsesStoredGroupId()
    {
        // The document's own id here is the invite code, so the group id has to come from the
        // groupId field. The bare document below shows that the code is not used in its place.
        const GroupPreview p = *toGroupPreview(
            doc({{"groupId", "g1"}, {"groupName", "Trip"}, {"memberCount", 2}, {"photoCount", 5}}, false, "ABC234"),
            true);
        QCOMPARE(p, (GroupPreview{"g1", "Trip", std::nullopt, std::nullopt, 2, 5, true}));
        const GroupPreview bare = *toGroupPreview(doc({}, false, "ABC234"), false);
        QCOMPARE(bare, (GroupPreview{"", "A group", std::nullopt, std::nullopt, 0, 0, false}));
    }

    void photo()
    {
        // The size is above the 32-bit range, so it catches a narrowing read, and the capture time
        // of 90 s plus 1,000,000 ns must give 90,001 ms.
        const ValueMap stored{
            {"uploadedBy", "u1"}, {"uploaderName", "Ada"}, {"uploaderPhotoUrl", nullptr}, {"imageUrl", "https://full"},
            {"thumbnailUrl", "https://thumb"}, {"storagePath", "groups/g1/full/p1.jpg"},
            {"thumbnailStoragePath", "groups/g1/thumbs/p1.jpg"}, {"caption", "Hi"}, {"width", 4000},
            {"height", 3000}, {"sizeBytes", Value(qint64(5'000'000'000))}, {"createdAt", Value(Timestamp{100, 0})},
            {"capturedAt", Value(Timestamp{90, 1'000'000})},
            {"reactionCounts", ValueMap{{"heart", Value(2)}, {"fire", Value(0)}}},
            {"favoritedBy", ValueList{Value("u2")}}, {"myReaction", "heart"}};
        const Photo p = *toPhoto(doc(stored, false, "p1"), "g1");
        // The stored "myReaction" does not reach the result: the optional after the counts is
        // expected to be empty. The zero "fire" count is dropped as well.
        QCOMPARE(p, (Photo{"p1", "g1", "u1", "Ada", std::nullopt, "https://full", "https://thumb",
                           "groups/g1/full/p1.jpg", "groups/g1/thumbs/p1.jpg", "Hi", 4000, 3000, 5'000'000'000,
                           100'000, 90'001, {{"heart", 2}}, std::nullopt, {"u2"}}));

        ValueMap noThumb = stored;
        // With an absent or blank thumbnail the full image takes its place, so a mapped photo has
        // something to show.
        noThumb.remove("thumbnailUrl");
        QCOMPARE(toPhoto(doc(noThumb, false, "p1"), "g1")->thumbnailUrl, QStringLiteral("https://full"));
        ValueMap blankThumb = stored;
        blankThumb.insert("thumbnailUrl", " ");
        QCOMPARE(toPhoto(doc(blankThumb, false, "p1"), "g1")->thumbnailUrl, QStringLiteral("https://full"));

        // The image address is the one field a photo cannot do without. Blank, empty, null or of
        // another type, it makes the whole document map to none.
        for (const Value &bad : {Value(" "), Value(""), Value(nullptr), Value(3)}) {
            ValueMap m = stored;
            m.insert("imageUrl", bad);
            QCOMPARE(toPhoto(doc(m, false, "p1"), "g1"), std::nullopt);
        }
        ValueMap noImage = stored;
        noImage.remove("imageUrl");
        QCOMPARE(toPhoto(doc(noImage, false, "p1"), "g1"), std::nullopt);

        // The image address alone is enough. Numbers become 0, the uploader gets a placeholder
        // name, and the thumbnail repeats the image.
        const Photo sparse = *toPhoto(doc({{"imageUrl", "https://i"}}, false, "p2"), "g2");
        QCOMPARE(sparse, (Photo{"p2", "g2", "", "Someone", std::nullopt, "https://i", "https://i", "", "",
                                std::nullopt, 0, 0, 0, 0, std::nullopt, {}, std::nullopt, {}}));
    }
};

QTEST_GUILESS_MAIN(TstDocumentReaders)
#include "tst_documentreaders.moc"
