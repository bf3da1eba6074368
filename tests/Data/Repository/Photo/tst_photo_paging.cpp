// The paged photo list and the single-photo view over the real database.
#include "Support/Barrier.h"
#include "PhotoFixture.h"

#include <QtConcurrent/QtConcurrentRun>

using namespace brelic;
using namespace brelic::testing;

namespace {

// Subscribes to the repository's photo streams against the database the fixture starts, and checks
// which pages or single photos come out and how often. A test seeds documents, opens a stream into
// a Recorder and waits for its first value before changing data or the window, so that the number
// of recorded values ties each later one to its cause. The fixture is shared by all tests, along
// with its repository and sign-in state. Tests keep apart by using new group ids, and those that
// depend on the signed-in user set that themselves.
QStringList ids(const PhotoPage &page)
{
    QStringList out;
    for (const auto &photo : page.photos)
        out.append(photo->id);
    return out;
}

} // namespace

class TestPhotoPaging : public QObject {
    Q_OBJECT

    PhotoFixture f;

    // count usable photos p000.. (newest has the highest number), plus unusable ones.
    QString seedRoll(int count, int unusable = 0, const QString &uploader = QStringLiteral("u-ana"))
    {
        // The repository keeps a window size per roll, so a new id also keeps a window widened by
        // one test out of the next.
        const QString gid = PhotoFixture::newGroupId();
        docdb::WriteList writes;
        for (int i = 0; i < count; ++i) {
            const QString pid = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
            // The time rises with the index: with count 60, p059 gets 1059 and is the newest, p000
            // gets 1000 and is the oldest.
            writes.append({docdb::Write::Kind::Set, schema::photo(gid, pid),
                           PhotoFixture::photoFields(gid, pid, uploader, 1000 + i)});
        }
        for (int i = 0; i < unusable; ++i) {
            const QString pid = QStringLiteral("x%1").arg(i);
            // Times from 5000 up put these ahead of the usable photos as long as count is at most
            // 4000.
            auto fields = PhotoFixture::photoFields(gid, pid, uploader, 5000 + i);
            // There are two ways to be unusable: odd indexes have no imageUrl, even ones have one
            // made of white space only.
            if (i % 2)
                fields.remove(QStringLiteral("imageUrl"));
            else
                fields.insert(QStringLiteral("imageUrl"), QStringLiteral(" \t "));
            writes.append({docdb::Write::Kind::Set, schema::photo(gid, pid), fields});
        }
        // The whole roll goes in as one write list and is awaited, so a list opened on the
        // returned id does not start on half a roll.
        sync(f.db->commit(writes));
        return gid;
    }

private slots:
    void initTestCase() { f.start(); }
    void cleanupTestCase() { f.stop(); }

    void pageWindow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("unusable");
        QTest::addColumn<int>("firstPage");
        // hasMore compares usable photos with the window limit, not documents: 58 photos and 2
        // unusable documents fill a window of 60, but 58 is below the limit, so it is false.
        QTest::addColumn<bool>("firstHasMore");
        // This is the total after loading older photos, not the number added.
        QTest::addColumn<int>("secondPage");
        QTest::addColumn<bool>("secondHasMore");
        QTest::newRow("59") << 59 << 0 << 59 << false << 59 << false;
        // A full window reports more even when nothing is behind it. Only the widened window of
        // 120, which finds 60, can tell that the roll has ended.
        QTest::newRow("exactly 60") << 60 << 0 << 60 << true << 60 << false;
        QTest::newRow("61") << 61 << 0 << 60 << true << 61 << false;
        // Both windows are full, 60 and then 120 of 150, so hasMore stays true.
        QTest::newRow("150") << 150 << 0 << 60 << true << 120 << true;
        // Newest documents without an image take window places but are not counted.
        QTest::newRow("58 and 2 unusable") << 58 << 2 << 58 << false << 58 << false;
    }
    void pageWindow()
    {
        QFETCH(int, count);
        QFETCH(int, unusable);
        QFETCH(int, firstPage);
        QFETCH(bool, firstHasMore);
        QFETCH(int, secondPage);
        QFETCH(bool, secondHasMore);
        const QString gid = seedRoll(count, unusable);

        Recorder<PhotoPage> pages;
        auto sub = pages.subscribe(f.repo->observePhotos(gid, PhotoFilter::all()));
        // Waiting for the first page here makes the second value below the answer to loadOlder.
        QTRY_COMPARE(pages.values.size(), 1);
        QCOMPARE(pages.last().photos.size(), firstPage);
        QCOMPARE(pages.last().hasMore, firstHasMore);
        QVERIFY(!pages.last().isLoadingMore);
        // Newest first, each read with the roll id.
        QCOMPARE(pages.last().photos.first()->id, QStringLiteral("p%1").arg(count - 1, 3, 10, QLatin1Char('0')));
        QCOMPARE(pages.last().photos.first()->groupId, gid);
        // The comparison is strict, which works because seedRoll gives no two photos the same
        // time.
        for (int i = 1; i < pages.last().photos.size(); ++i)
            QVERIFY(pages.last().photos[i - 1]->createdAt > pages.last().photos[i]->createdAt);

        sync(f.repo->loadOlder(gid));
        QTRY_COMPARE(pages.values.size(), 2);
        QCOMPARE(pages.last().photos.size(), secondPage);
        QCOMPARE(pages.last().hasMore, secondHasMore);
        // The list grows at its old end only, so the first page must be the exact beginning of the
        // second.
        QCOMPARE(ids(pages.last()).mid(0, firstPage), ids(pages.values.first()));
    }

    // The repository may be called from any thread: a page request from a
    // pool thread, which runs no event loop, still reaches the open list.
    void loadOlderFromAPoolThread()
    {
        // 90 lies between one page and two: the first window shows 60, and the widened one of 120
        // holds them all.
        const QString gid = seedRoll(90);
        Recorder<PhotoPage> pages;
        auto sub = pages.subscribe(f.repo->observePhotos(gid, PhotoFilter::all()));
        QTRY_COMPARE(pages.values.size(), 1);
        QCOMPARE(pages.last().photos.size(), 60);

        // waitForFinished waits for the call on the pool thread, not for the new page, which is
        // why the next check still polls.
        QtConcurrent::run([this, gid] { auto done = f.repo->loadOlder(gid); }).waitForFinished();
        QTRY_COMPARE(pages.values.size(), 2);
        QCOMPARE(pages.last().photos.size(), 90);

        // The list keeps following the roll afterwards.
        f.seedPhoto(gid, QStringLiteral("p999"), QStringLiteral("u-ana"), 9000);
        // 91 photos fit in the window of 120, so the newcomer is added without pushing out the
        // oldest.
        QTRY_COMPARE(pages.last().photos.size(), 91);
        QCOMPARE(pages.last().photos.first()->id, QStringLiteral("p999"));
    }

    void filters()
    {
        const QString ana = f.signInAs(QStringLiteral("ana"));
        const QString gid = PhotoFixture::newGroupId();
        auto starred = PhotoFixture::photoFields(gid, QStringLiteral("a"), ana, 3000);
        // The caller stands second in the list, so the filter has to look through all of
        // favoritedBy and not just its first entry.
        starred.insert(QStringLiteral("favoritedBy"), docdb::ValueList{QStringLiteral("someone"), ana});
        sync(f.db->set(schema::photo(gid, QStringLiteral("a")), starred));
        f.seedPhoto(gid, QStringLiteral("b"), QStringLiteral("u-ben"), 2000);
        auto otherStar = PhotoFixture::photoFields(gid, QStringLiteral("c"), QStringLiteral("u-ben"), 1000);
        // Starred by somebody else only: a filter that merely asked for a non-empty favoritedBy
        // would let this one through.
        otherStar.insert(QStringLiteral("favoritedBy"), docdb::ValueList{QStringLiteral("someone")});
        sync(f.db->set(schema::photo(gid, QStringLiteral("c")), otherStar));

        // Each call opens its own list and drops it on return. The subscription is declared after
        // the recorder, so it is destroyed first and cannot deliver into a dead one.
        auto firstPage = [&](PhotoFilter filter) {
            Recorder<PhotoPage> pages;
            auto sub = pages.subscribe(f.repo->observePhotos(gid, filter));
            // The QTest check macros return without a value on failure, which does not fit a
            // lambda that returns a list. A timeout therefore comes back as a list that matches no
            // expectation.
            if (!QTest::qWaitFor([&] { return !pages.values.isEmpty(); }, 10000))
                return QStringList{QStringLiteral("timed out")};
            return ids(pages.last());
        };
        QCOMPARE(firstPage(PhotoFilter::all()), QStringList({"a", "b", "c"}));
        QCOMPARE(firstPage(PhotoFilter::favorites()), QStringList({"a"}));
        QCOMPARE(firstPage(PhotoFilter::byUploader(QStringLiteral("u-ben"), QStringLiteral("Ben"))),
                 QStringList({"b", "c"}));
        // The display name matches existing photos' uploader in the caller's eyes but the id does
        // not, and the result is empty: the id alone selects.
        QCOMPARE(firstPage(PhotoFilter::byUploader(QStringLiteral("nobody"), QStringLiteral("Ben"))), QStringList());
        // Nobody signed in: the favourites filter has no condition.
        f.signOut();
        QCOMPARE(firstPage(PhotoFilter::favorites()), QStringList({"a", "b", "c"}));
    }

    void windowIsSharedPerRoll()
    {
        // Every photo is by u-ben, so the filtered list has the same counts as the full one. 130
        // is above two pages, so the widened window is full as well.
        const QString gid = seedRoll(130, 0, QStringLiteral("u-ben"));
        const QString otherGid = seedRoll(70);
        Recorder<PhotoPage> all, mine, other;
        auto a = all.subscribe(f.repo->observePhotos(gid, PhotoFilter::all()));
        auto b = mine.subscribe(f.repo->observePhotos(gid, PhotoFilter::byUploader(QStringLiteral("u-ben"), {})));
        auto c = other.subscribe(f.repo->observePhotos(otherGid, PhotoFilter::all()));
        // All three lists must have answered at 60 before the window moves. One that opened late
        // would start at 120 and have one value fewer than the counts below expect.
        QTRY_VERIFY(all.values.size() == 1 && mine.values.size() == 1 && other.values.size() == 1);

        sync(f.repo->loadOlder(gid));
        QTRY_VERIFY(all.values.size() == 2 && mine.values.size() == 2);
        QCOMPARE(all.last().photos.size(), 120);
        QCOMPARE(mine.last().photos.size(), 120);

        // A new subscriber starts at the widened window.
        Recorder<PhotoPage> late;
        auto d = late.subscribe(f.repo->observePhotos(gid, PhotoFilter::all()));
        QTRY_COMPARE(late.values.size(), 1);
        QCOMPARE(late.last().photos.size(), 120);

        f.repo->resetPagination(gid);
        // The window falls from 120 back to 60. The late list opened at 120, so this is its second
        // value while the others are at their third.
        QTRY_VERIFY(all.values.size() == 3 && mine.values.size() == 3 && late.values.size() == 2);
        QCOMPARE(all.last().photos.size(), 60);
        QVERIFY(all.last().hasMore);

        // A reset at one page still queries every open list again.
        f.repo->resetPagination(gid);
        QTRY_VERIFY(all.values.size() == 4 && mine.values.size() == 4);
        // The window was already at 60, so the page is the same as the third value, and only the
        // number of values shows that the query ran again.
        QCOMPARE(all.last(), all.values[2]);

        // The other roll's list moves only when its own window does: its one
        // answer since it opened comes after anything the resets asked of it.
        sync(f.repo->loadOlder(otherGid));
        QTRY_COMPARE(other.last().photos.size(), 70);
        // The count is checked after things have settled, because an unwanted extra page could
        // still be on its way when the 70 photos arrive.
        QVERIFY(testing::settled());
        QCOMPARE(other.values.size(), 2);
        // 60 of 70 shows that widening the first roll did not widen this one.
        QCOMPARE(other.values.first().photos.size(), 60);
    }

    void listFollowsChanges()
    {
        const QString gid = seedRoll(2);
        Recorder<PhotoPage> pages;
        auto sub = pages.subscribe(f.repo->observePhotos(gid, PhotoFilter::all()));
        QTRY_COMPARE(pages.values.size(), 1);
        f.seedPhoto(gid, QStringLiteral("new"), QStringLiteral("u-ana"), 9000);
        // The waits in this test compare ids and not the number of values, so an extra page in
        // between does no harm. Time 9000 puts the new photo ahead of 1001 and 1000.
        QTRY_COMPARE(ids(pages.last()), QStringList({"new", "p001", "p000"}));
        sync(f.db->remove(schema::photo(gid, QStringLiteral("p001"))));
        QTRY_COMPARE(ids(pages.last()), QStringList({"new", "p000"}));
    }

    void failedListGivesEmptyPage()
    {
        // A roll id that is not a segment makes the listener fail.
        Recorder<PhotoPage> pages;
        auto sub = pages.subscribe(f.repo->observePhotos(QStringLiteral("a/b"), PhotoFilter::all()));
        QTRY_COMPARE(pages.values.size(), 1);
        // The subscriber gets the failure as an ordinary value, a default-built page.
        QCOMPARE(pages.last(), PhotoPage());
    }

    void singlePhotoWithReaction()
    {
        const QString ana = f.signInAs(QStringLiteral("ana"));
        const QString gid = PhotoFixture::newGroupId();
        f.seedPhoto(gid, QStringLiteral("p"), ana);
        sync(f.db->set(schema::reaction(gid, QStringLiteral("p"), ana),
                       {{QStringLiteral("key"), QStringLiteral("fire")}}));
        // Someone else's reaction is not the caller's.
        sync(f.db->set(schema::reaction(gid, QStringLiteral("p"), QStringLiteral("u-ben")),
                       {{QStringLiteral("key"), QStringLiteral("heart")}}));

        Recorder<std::optional<Photo>> seen;
        auto sub = seen.subscribe(f.repo->observePhoto(gid, QStringLiteral("p")));
        // The photo and the reaction come joined in the first value. If the photo were sent ahead
        // without its reaction, the check for "fire" below would fail.
        QTRY_COMPARE(seen.values.size(), 1);
        QVERIFY(seen.last().has_value());
        QCOMPARE(seen.last()->id, QStringLiteral("p"));
        QCOMPARE(seen.last()->myReaction, std::optional<QString>(QStringLiteral("fire")));

        // The photo document is untouched here, so the second value shows that the stream also
        // follows the reaction document.
        sync(f.db->remove(schema::reaction(gid, QStringLiteral("p"), ana)));
        QTRY_COMPARE(seen.values.size(), 2);
        QVERIFY(seen.last().has_value());
        QCOMPARE(seen.last()->myReaction, std::nullopt);

        sync(f.db->remove(schema::photo(gid, QStringLiteral("p"))));
        QTRY_COMPARE(seen.values.size(), 3);
        // A deleted photo is reported as an empty optional, so a view can tell it from a photo
        // that merely lost its reaction.
        QCOMPARE(seen.last(), std::nullopt);
    }

    void singlePhotoSignedOutAndUnusable()
    {
        const QString gid = PhotoFixture::newGroupId();
        f.seedPhoto(gid, QStringLiteral("p"), QStringLiteral("u-ana"));
        auto blank = PhotoFixture::photoFields(gid, QStringLiteral("q"), QStringLiteral("u-ana"), 1);
        blank.insert(QStringLiteral("imageUrl"), QStringLiteral("  "));
        sync(f.db->set(schema::photo(gid, QStringLiteral("q")), blank));
        // The reaction is stored under ana's id, taken from the sign-in, so that its absence below
        // is due to being signed out and not to missing data.
        sync(f.db->set(schema::reaction(gid, QStringLiteral("p"), f.signInAs(QStringLiteral("ana"))),
                       {{QStringLiteral("key"), QStringLiteral("fire")}}));
        f.signOut();

        Recorder<std::optional<Photo>> signedOut, unusable, missing;
        auto a = signedOut.subscribe(f.repo->observePhoto(gid, QStringLiteral("p")));
        auto b = unusable.subscribe(f.repo->observePhoto(gid, QStringLiteral("q")));
        auto c = missing.subscribe(f.repo->observePhoto(gid, QStringLiteral("none")));
        QTRY_VERIFY(!signedOut.values.isEmpty() && !unusable.values.isEmpty() && !missing.values.isEmpty());
        QVERIFY(signedOut.last().has_value());
        QCOMPARE(signedOut.last()->myReaction, std::nullopt);
        // The document for q exists, but without a usable image it gives the same answer as an id
        // that has no document.
        QCOMPARE(unusable.last(), std::nullopt);
        QCOMPARE(missing.last(), std::nullopt);

        // Signing in later does not rebuild the stream.
        f.signInAs(QStringLiteral("ana"));
        // A stream opened after the sign-in serves as a marker: once it has answered and things
        // have settled, the older stream would have had time to emit again.
        Recorder<std::optional<Photo>> signedIn;
        auto d = signedIn.subscribe(f.repo->observePhoto(gid, QStringLiteral("p")));
        QTRY_VERIFY(!signedIn.values.isEmpty());
        QVERIFY(testing::settled());
        QCOMPARE(signedOut.values.size(), 1);
    }
};

// The tests need an event loop for their waits but no window system. The moc output is included
// after this because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPhotoPaging)
#include "tst_photo_paging.moc"
