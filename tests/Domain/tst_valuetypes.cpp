// A type with its own qHash before the field templates: hashing must still build.
#include "Domain/PhotoFilter.h"
#include "Domain/Models.h"

#include "Core/Clock.h"

#include <QSet>
#include <QtTest>

using namespace brelic;

namespace {

// Builds a new but identical photo on each call, so comparing two results tests content rather
// than a shared object. The values are positional and must follow the order of Photo's fields.
// They must also differ from the values set in photoEqualityCoversEveryField, such as a heart
// count of 3.
Photo samplePhoto()
{
    return Photo{"p1", "g1", "u1", "Ada", std::nullopt, "https://img/full", "https://img/thumb",
                 "groups/g1/full/p1.jpg", "groups/g1/thumbs/p1.jpg", QStringLiteral("Caf\u00e9"), 4000, 3000, 123456,
                 1000, 900, {{"heart", 2}, {"fire", 1}}, std::nullopt, {"u1", "u2"}};
}

} // namespace

// Checks what containers and views rely on in the domain types: equality, hashes that agree with
// it, swapping, and small derived values such as initials and invite state. The slots are
// independent and build their own values.
class TstValueTypes : public QObject {
    Q_OBJECT
private slots:
    void photoEqualityCoversEveryField()
    {
        const Photo base = samplePhoto();
        QCOMPARE(base, samplePhoto());

        using Change = std::function<void(Photo &)>;
        // Each entry alters one field of a fresh copy of base, and its text is the message shown
        // when the altered copy still compares equal.
        const QList<QPair<const char *, Change>> changes{
            {"myReaction", [](Photo &p) { p.myReaction = "heart"; }},
            {"favoritedBy order", [](Photo &p) { p.favoritedBy = {"u2", "u1"}; }},
            {"absent vs empty caption", [](Photo &p) { p.caption = QString(); }},
            {"capturedAt absent", [](Photo &p) { p.capturedAt.reset(); }},
            {"reaction count", [](Photo &p) { p.reactionCounts["heart"] = 3; }},
            {"extra reaction key", [](Photo &p) { p.reactionCounts["cry"] = 1; }},
            {"sizeBytes", [](Photo &p) { p.sizeBytes += 1; }},
            {"thumbnail path", [](Photo &p) { p.thumbnailStoragePath += "x"; }},
            {"uploader photo", [](Photo &p) { p.uploaderPhotoUrl = "https://a"; }},
        };
        for (const auto &[name, change] : changes) {
            Photo other = base;
            change(other);
            QVERIFY2(!(base == other), name);
        }

        // Canonically equivalent captions are the same caption.
        Photo decomposed = base;
        decomposed.caption = QStringLiteral("Cafe\u0301");
        QCOMPARE(decomposed, base);
        // Equal values must hash alike, or the set below could keep both spellings of the caption
        // instead of one entry.
        QCOMPARE(qHash(decomposed), qHash(base));
        QSet<Photo> set{base, decomposed};
        QCOMPARE(set.size(), qsizetype(1));

        // Reaction keys in different normal forms sort apart in the map but are the same keys.
        Photo composedKeys = base;
        composedKeys.reactionCounts = {{QStringLiteral("\u00e9"), 1}, {"f", 2}};
        Photo decomposedKeys = base;
        // U+00E9 sorts after f, while e followed by U+0301 sorts before it. The two maps therefore
        // hold their entries in opposite orders, and walking them in step would compare the
        // accented key with f.
        decomposedKeys.reactionCounts = {{QStringLiteral("e\u0301"), 1}, {"f", 2}};
        QCOMPARE(composedKeys, decomposedKeys);
        QCOMPARE(qHash(composedKeys), qHash(decomposedKeys));
        // This overwrites the count under the existing key, so the keys still agree and only 3
        // against 1 makes the photos differ.
        decomposedKeys.reactionCounts[QStringLiteral("e\u0301")] = 3;
        QVERIFY(!(composedKeys == decomposedKeys));

        // Keyed by content, not by id.
        Photo sameId = base;
        // The set holds one photo at this point. The same id with another caption must become a
        // second entry.
        sameId.caption = "Other";
        set.insert(sameId);
        QCOMPARE(set.size(), qsizetype(2));
    }

    void otherTypesCompareFieldByField()
    {
        const User u{"u1", QStringLiteral("Zo\u00eb"), "zoe@example.com", std::nullopt, 0, false};
        User guest = u;
        guest.isAnonymous = true;
        QVERIFY(!(u == guest));
        User nfd = u;
        // The decomposed spelling of the same name must count as equal and hash alike, as with
        // photo captions.
        nfd.name = QStringLiteral("Zoe\u0308");
        QCOMPARE(nfd, u);
        QCOMPARE(qHash(nfd), qHash(u));

        const Group g{"g1", "Trip", std::nullopt, std::nullopt, "u1", 1, 1, 0, 1, "ABC234", std::nullopt, {"a", "b"}};
        Group reordered = g;
        // The same two entries in another order make a different group, so the list is compared by
        // position.
        reordered.recentMemberPhotos = {"b", "a"};
        QVERIFY(!(g == reordered));
        Group noExpiry = g;
        // An absent expiry and an expiry of 0 are different values and must not compare equal.
        noExpiry.inviteExpiresAt = 0;
        QVERIFY(!(g == noExpiry));

        const Member m{"u1", "Ada", std::nullopt, MemberRole::admin, 5, 2};
        Member plain = m;
        plain.role = MemberRole::member;
        QVERIFY(!(m == plain));
        // The repeated m collapses into one entry, while plain, which differs only in its role,
        // stays: two in all.
        QCOMPARE(QSet<Member>({m, m, plain}).size(), qsizetype(2));

        // Both 0.5 and 0.75 are exact in binary floating point, so rounding plays no part in this
        // comparison.
        const PendingUpload up{"r1", "g1", "file:///a.jpg", std::nullopt, 1, 2, UploadState::failed, 0.5f, 1, "Upload failed"};
        PendingUpload progressed = up;
        progressed.progress = 0.75f;
        QVERIFY(!(up == progressed));

        QVERIFY(!(NotificationPrefs{} == NotificationPrefs{true, false, true, true}));
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QVERIFY((PhotoPage{{samplePhoto()}, true, false} == PhotoPage{{samplePhoto()}, true, false}));
        QVERIFY(!(PhotoPage{{samplePhoto()}, true, false} == PhotoPage{{samplePhoto()}, true, true}));
    }

    // Moving rows of a list swaps events, so a swap must carry every field.
    void activityEventSwapCarriesEveryField()
    {
        // The two events differ in every value, and three optionals are set on one side and absent
        // on the other. A swap that leaves any field behind therefore shows up in the comparisons.
        const ActivityEvent a{"e1", "g1", "Trip", ActivityType::photosAdded, "u1", "Ada",
                              "https://a", 10, 3, "https://p", std::nullopt};
        const ActivityEvent b{"e2", "g2", "Goa", ActivityType::memberJoined, "u2", "Bo",
                              std::nullopt, 20, 0, std::nullopt, "heart"};
        ActivityEvent x = a, y = b;
        using std::swap;
        // The unqualified call picks a swap declared beside ActivityEvent if there is one and
        // otherwise falls back to std::swap.
        swap(x, y);
        QCOMPARE(x, b);
        QCOMPARE(y, a);
        QList<ActivityEvent> list{a, b, a};
        // Moves the last event to the front and shifts the other two down, so a, b, a becomes a,
        // a, b.
        list.move(2, 0);
        QCOMPARE(list, (QList<ActivityEvent>{a, a, b}));
    }

    void filterEquality()
    {
        QCOMPARE(PhotoFilter(), PhotoFilter::all());
        QVERIFY(!(PhotoFilter::all() == PhotoFilter::favorites()));
        // The name is part of the filter's identity: the same uid with another name is a different
        // filter.
        QVERIFY(!(PhotoFilter::byUploader("u1", "Ada") == PhotoFilter::byUploader("u1", "Ada L")));
        QVERIFY(!(PhotoFilter::byUploader("u1", "Ada") == PhotoFilter::byUploader("u2", "Ada")));
        QCOMPARE(qHash(PhotoFilter::byUploader("u1", "Ada")), qHash(PhotoFilter::byUploader("u1", "Ada")));
    }

    void timelineItemEquality()
    {
        QCOMPARE(TimelineItem::header("TODAY", "2024-005"), TimelineItem::header("TODAY", "2024-005"));
        // The label alone does not identify a header: the same TODAY with another second text is a
        // different item.
        QVERIFY(!(TimelineItem::header("TODAY", "2024-005") == TimelineItem::header("TODAY", "2024-006")));
        QVERIFY(!(TimelineItem::header("TODAY", "2024-005") == TimelineItem::item(samplePhoto())));
        QCOMPARE(TimelineItem::item(samplePhoto()), TimelineItem::item(samplePhoto()));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << "ada lovelace" << "AL";
        // At most two initials are produced, so the third word is ignored.
        QTest::newRow("three words") << "Ada King Lovelace" << "AK";
        QTest::newRow("one word") << "ada" << "A";
        QTest::newRow("runs of spaces") << "  ada    lovelace  " << "AL";
        // A tab is not a word separator here, so the text is a single word and gives one letter.
        QTest::newRow("tab does not split") << "ada\tlovelace" << "A";
        QTest::newRow("line break does not split") << "ada\nlovelace" << "A";
        QTest::newRow("empty") << "" << "?";
        QTest::newRow("only spaces") << " \t  " << "?";
        // The first character is taken before upper-casing, which turns sharp s into SS. Two words
        // can therefore give three letters.
        QTest::newRow("sharp s") << QStringLiteral("\u00dfo bo") << "SSB";
        // The three people joined by U+200D form one grapheme. Taking a single QChar would cut the
        // first emoji in half.
        QTest::newRow("emoji grapheme") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 fam")
                                        << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467F");
        QTest::newRow("combining accent kept") << QStringLiteral("e\u0301mile zola") << QStringLiteral("E\u0301Z");
        // No-break spaces are dropped at the ends but do not separate words, so only one initial
        // results.
        QTest::newRow("no-break space trimmed, not split") << QStringLiteral("\u00a0ada\u00a0lovelace")
                                                           << QStringLiteral("A");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(User::initials(name), expected);
    }

    void inviteActive_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<qint64>>("expiresAt");
        QTest::addColumn<bool>("active");
        // Must equal the time passed to isInviteActive in the test slot below, since the expiry
        // rows are offsets from it.
        const qint64 now = 1'700'000'000'000;
        QTest::newRow("no expiry") << "ABC234" << std::optional<qint64>() << true;
        QTest::newRow("empty code") << "" << std::optional<qint64>() << false;
        QTest::newRow("spaces only, no expiry") << "  \t" << std::optional<qint64>() << false;
        // A code of spaces and tabs counts as blank, but a line break does not, so ordinary
        // whitespace trimming would fail this row.
        QTest::newRow("line break is a code") << "\n" << std::optional<qint64>() << true;
        QTest::newRow("expiry later") << "ABC234" << std::optional<qint64>(now + 1) << true;
        // The expiry is exclusive: an invite is already inactive at the very millisecond it names.
        QTest::newRow("expiry exactly now") << "ABC234" << std::optional<qint64>(now) << false;
        QTest::newRow("expired") << "ABC234" << std::optional<qint64>(now - 1) << false;
    }
    void inviteActive()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<qint64>, expiresAt);
        QFETCH(bool, active);
        Group g;
        g.inviteCode = code;
        g.inviteExpiresAt = expiresAt;
        QCOMPARE(g.isInviteActive(1'700'000'000'000), active);
    }

    void inviteActiveByDeviceClock()
    {
        Group g;
        g.inviteCode = "ABC234";
        // Called without a time, the check is measured against the device clock. A minute of
        // margin keeps a slow run from reaching the expiry, while one millisecond in the past is
        // already expired.
        g.inviteExpiresAt = deviceNowMillis() + 60'000;
        QVERIFY(g.isInviteActive());
        g.inviteExpiresAt = deviceNowMillis() - 1;
        QVERIFY(!g.isInviteActive());
    }

    void totalReactions()
    {
        Photo p;
        QCOMPARE(p.totalReactions(), qint64(0));
        p.reactionCounts = {{"heart", 2}, {"fire", 3}, {"custom", 1}};
        QCOMPARE(p.totalReactions(), qint64(6));
        // Adding 3 to the largest qint64 would overflow, so the total is expected to stop at the
        // maximum.
        p.reactionCounts = {{"heart", std::numeric_limits<qint64>::max()}, {"fire", 3}};
        QCOMPARE(p.totalReactions(), std::numeric_limits<qint64>::max());
    }

    void storedCodes()
    {
        for (auto [role, code] : {std::pair{MemberRole::admin, "ADMIN"}, {MemberRole::member, "MEMBER"}}) {
            QCOMPARE(toStored(role), QString(code));
            QCOMPARE(fromStored<MemberRole>(code), std::optional(role));
        }
        // The codes stand in the order of allReactions. The loop uses one index for both lists, so
        // a new reaction needs its code here at the same position.
        const QStringList reactionCodes{"heart", "laugh", "fire", "cry", "thumbs"};
        for (size_t i = 0; i < allReactions.size(); ++i) {
            QCOMPARE(toStored(allReactions[i]), reactionCodes[qsizetype(i)]);
            QCOMPARE(fromStored<Reaction>(reactionCodes[qsizetype(i)]), std::optional(allReactions[i]));
        }
        // Two types sharing one stored code would fail here, because the code can be read back as
        // only one of them. The unknown type has a stored code of its own too.
        for (auto t : {ActivityType::photosAdded, ActivityType::memberJoined, ActivityType::memberLeft,
                       ActivityType::reaction, ActivityType::groupCreated, ActivityType::unknown})
            QCOMPARE(fromStored<ActivityType>(toStored(t)), std::optional(t));
        QCOMPARE(toStored(ActivityType::photosAdded), QStringLiteral("PHOTOS_ADDED"));
        for (auto s : {UploadState::queued, UploadState::uploading, UploadState::failed, UploadState::completed,
                       UploadState::cancelled})
            QCOMPARE(fromStored<UploadState>(toStored(s)), std::optional(s));
        QCOMPARE(toStored(UploadState::cancelled), QStringLiteral("CANCELLED"));
    }

    void fromStoredIsExact_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("lower-case role") << "admin";
        QTest::newRow("trailing space") << "ADMIN ";
        QTest::newRow("capitalised reaction") << "Heart";
        QTest::newRow("empty") << "";
        QTest::newRow("lower-case state") << "queued";
    }
    void fromStoredIsExact()
    {
        QFETCH(QString, code);
        // Each text is tried against all four enums and must give no value. For ActivityType that
        // means an unrecognised code yields nullopt, not ActivityType::unknown.
        QCOMPARE(fromStored<MemberRole>(code), std::nullopt);
        QCOMPARE(fromStored<Reaction>(code), std::nullopt);
        QCOMPARE(fromStored<ActivityType>(code), std::nullopt);
        QCOMPARE(fromStored<UploadState>(code), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TstValueTypes)
#include "tst_valuetypes.moc"
