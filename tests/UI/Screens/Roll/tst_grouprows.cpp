// The roll's rows, heroes and empty titles, from states written as short texts.
#include "UI/Screens/Roll/GroupRows.h"

#include <QtTest>

using namespace brelic;
using namespace brelic::ui;

namespace {

// "d1: a b** c; d2: e" - days in timeline order, each photo newest first;
// every "*" after an id is one star.
QList<TimelineItem> timeline(const QString &text)
{
    // For "d1: a b*" the list becomes a header with key d1, photo a without fans and photo b with
    // one. Empty text leaves no parts to loop over, so the timeline is empty.
    QList<TimelineItem> items;
    for (const QString &day : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Trimming drops the space that follows a semicolon, so "d1: a; d2: b" gives the key "d2"
        // and not " d2".
        const QString key = day.section(QLatin1Char(':'), 0, 0).trimmed();
        items.append(TimelineItem::header(QStringLiteral("Day ") + key, key));
        // Takes everything after the first colon. For "d1: " that is one space, which splits into
        // no tokens, so the day keeps its header but has no photos.
        const QString photos = day.section(QLatin1Char(':'), 1);
        for (QString token : photos.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            Photo p;
            // Stars come off the end one at a time, and the list's size before each append numbers
            // the fan: "c**" becomes id c, favorited by fan0 and fan1. The token is a copy because
            // chop changes it.
            while (token.endsWith(QLatin1Char('*'))) {
                token.chop(1);
                p.favoritedBy.append(QStringLiteral("fan%1").arg(p.favoritedBy.size()));
            }
            p.id = token;
            p.uploaderName = QStringLiteral("Ana");
            items.append(TimelineItem::item(p));
        }
    }
    return items;
}

// The first uploads are the failed ones: uploads(3, 2) gives u1 and u2 failed and u3 still
// uploading.
QList<PendingUpload> uploads(int count, int failed)
{
    QList<PendingUpload> out;
    for (int i = 1; i <= count; ++i) {
        PendingUpload u;
        u.id = QStringLiteral("u%1").arg(i);
        u.state = i <= failed ? UploadState::failed : UploadState::uploading;
        out.append(u);
    }
    return out;
}

// Builds a loaded state whose flat photo list is derived from the timeline, so the two always hold
// the same photos in the same order. Headers return no photo and are skipped.
GroupUiState stateOf(const QString &days)
{
    GroupUiState state;
    state.isLoading = false;
    state.timeline = timeline(days);
    for (const TimelineItem &item : std::as_const(state.timeline)) {
        if (const Photo *p = item.photo())
            state.photos.append(*p);
    }
    return state;
}

// Turns a row into a short word, adding only what tells rows of that kind apart: the failed count,
// the key, or the hero's photo id. A hero row must hold at least one photo, since first() is
// called on its list.
QString describe(const GridRow &row)
{
    using K = GridRow::Kind;
    switch (row.kind) {
    case K::header:
        return QStringLiteral("header");
    case K::bulk:
        return QStringLiteral("bulk");
    case K::failed:
        return QStringLiteral("failed:%1").arg(row.count);
    case K::empty:
        return QStringLiteral("empty");
    case K::emptyFiltered:
        return QStringLiteral("emptyFiltered");
    case K::uploadingHeader:
        return QStringLiteral("uploading");
    case K::pending:
        return QStringLiteral("pending:") + row.key;
    case K::section:
        return QStringLiteral("section:") + row.key;
    case K::hero:
        return QStringLiteral("hero:") + row.photos.first().id;
    case K::tiles:
        return QStringLiteral("tiles:") + row.key;
    case K::loadingMore:
        return QStringLiteral("more");
    }
    // A kind without a case above ends here as empty text, which would show up as a stray space in
    // the joined list and fail the comparison.
    return {};
}

QString describe(const QList<GridRow> &rows)
{
    QStringList out;
    for (const GridRow &row : rows)
        out.append(describe(row));
    return out.join(QLatin1Char(' '));
}

// Heroes are picked from the same timeline the rows are built from, so an expected text covers
// both functions working together.
QString rowsOf(const GroupUiState &state)
{
    return describe(buildRows(state, pickHeroes(state.timeline)));
}

// Seven is one hero plus two full rows of three tiles, or three tile rows of 3, 3 and 1 when there
// is no hero.
const QString kSevenPhotos = QStringLiteral("d1: a b c d e f g");

} // namespace

class TestGroupRows : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a timeline text with the ids expected as heroes, at most one for each day.
    void heroes_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QStringList>("heroes");
        QTest::newRow("nothing") << QString() << QStringList();
        QTest::newRow("no stars: the newest") << QStringLiteral("d1: a b c") << QStringList{QStringLiteral("a")};
        QTest::newRow("most starred") << QStringLiteral("d1: a b* c** d*") << QStringList{QStringLiteral("c")};
        QTest::newRow("equal stars: the newer") << QStringLiteral("d1: a b** c**") << QStringList{QStringLiteral("b")};
        // Days are judged apart: b wins d1 with one star although f has three, and c wins d2 with
        // none because it is alone there.
        QTest::newRow("one per day") << QStringLiteral("d1: a b*; d2: c; d3: d e f***")
                                     << QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("f")};
        QTest::newRow("day without photos") << QStringLiteral("d1: ; d2: x") << QStringList{QStringLiteral("x")};
    }
    void heroes()
    {
        QFETCH(QString, days);
        QFETCH(QStringList, heroes);
        // The result is a set, so the order in which heroes are listed in the data does not
        // matter.
        const QSet<QString> picked = pickHeroes(timeline(days));
        QCOMPARE(picked, QSet<QString>(heroes.begin(), heroes.end()));
    }

    void rows_data()
    {
        QTest::addColumn<GroupUiState>("state");
        QTest::addColumn<QString>("rows");

        // Left at its defaults instead of going through stateOf, which clears isLoading. That is
        // why no empty row is expected here, although there are no photos either.
        GroupUiState loading;
        QTest::newRow("first load") << loading << QStringLiteral("header");

        QTest::newRow("empty roll") << stateOf(QString()) << QStringLiteral("header empty");

        GroupUiState starred = stateOf(QString());
        starred.filter = PhotoFilter::favorites();
        QTest::newRow("empty under starred") << starred << QStringLiteral("header emptyFiltered");

        // Uploads get their rows even before the first load is done.
        GroupUiState loadingWithUploads;
        loadingWithUploads.pendingUploads = uploads(1, 0);
        QTest::newRow("loading with an upload") << loadingWithUploads << QStringLiteral("header uploading pending:u1");

        QTest::newRow("seven, none starred")
            << stateOf(kSevenPhotos) << QStringLiteral("header section:d1 hero:a tiles:b|c|d tiles:e|f|g");

        // The hero keeps its place in time. Photos a and b are newer than c, so they close as a
        // short row of two before it, and d to g start a new row of three.
        QTest::newRow("third starred: newer photos before the hero")
            << stateOf(QStringLiteral("d1: a b c* d e f g"))
            << QStringLiteral("header section:d1 tiles:a|b hero:c tiles:d|e|f tiles:g");

        // One selected photo is enough to change the layout. Photo a, otherwise the hero, goes
        // back among the tiles, and the seven split as 3, 3 and 1.
        GroupUiState selecting = stateOf(kSevenPhotos);
        selecting.selectedIds = {QStringLiteral("c")};
        QTest::newRow("selecting: no header, no hero")
            << selecting << QStringLiteral("section:d1 tiles:a|b|c tiles:d|e|f tiles:g");

        // Photo d is the last of its day, so its hero row follows a full tile row. Photo e is
        // picked for d2 as its newest, which leaves f alone in a row.
        QTest::newRow("tiles never span two days")
            << stateOf(QStringLiteral("d1: a b c d*; d2: e f"))
            << QStringLiteral("header section:d1 tiles:a|b|c hero:d section:d2 hero:e tiles:f");

        // Uploads are also laid out three to a row, so five make a row of three and a row of two,
        // placed before the first day.
        GroupUiState pending = stateOf(QStringLiteral("d1: a"));
        pending.pendingUploads = uploads(5, 0);
        QTest::newRow("five uploads")
            << pending << QStringLiteral("header uploading pending:u1|u2|u3 pending:u4|u5 section:d1 hero:a");

        GroupUiState pendingStarred = pending;
        pendingStarred.filter = PhotoFilter::favorites();
        QTest::newRow("uploads only under all") << pendingStarred << QStringLiteral("header section:d1 hero:a");

        // Neither the uploads nor the empty title appear: the filter hides the uploads, yet their
        // presence still holds back the emptyFiltered row.
        GroupUiState onlyUploadsStarred = stateOf(QString());
        onlyUploadsStarred.pendingUploads = uploads(2, 0);
        onlyUploadsStarred.filter = PhotoFilter::favorites();
        QTest::newRow("uploads but nothing starred") << onlyUploadsStarred << QStringLiteral("header");

        // The failed row counts only u1 and u2, while the pending row lists all three, so a failed
        // upload is shown in both.
        GroupUiState failed = stateOf(QStringLiteral("d1: a"));
        failed.pendingUploads = uploads(3, 2);
        failed.bulkProgress = BulkProgress{BulkAction::saving, 0, 1};
        QTest::newRow("failed after bulk, and still pending")
            << failed << QStringLiteral("header bulk failed:2 uploading pending:u1|u2|u3 section:d1 hero:a");

        GroupUiState more = stateOf(QStringLiteral("d1: a b c d"));
        more.hasMore = true;
        QTest::newRow("more to load") << more << QStringLiteral("header section:d1 hero:a tiles:b|c|d more");

        // Having more to load adds a last row only when there are photos above it.
        GroupUiState emptyWithMore = stateOf(QString());
        emptyWithMore.hasMore = true;
        QTest::newRow("empty: no loading row") << emptyWithMore << QStringLiteral("header empty");

        // Selecting removes the header but not the bulk row, which then comes first.
        GroupUiState bulkSelecting = stateOf(QStringLiteral("d1: a b"));
        bulkSelecting.selectedIds = {QStringLiteral("a"), QStringLiteral("b")};
        bulkSelecting.bulkProgress = BulkProgress{BulkAction::deleting, 0, 2};
        QTest::newRow("bulk while selecting") << bulkSelecting << QStringLiteral("bulk section:d1 tiles:a|b");
    }
    void rows()
    {
        QFETCH(GroupUiState, state);
        QFETCH(QString, rows);
        QCOMPARE(rowsOf(state), rows);
    }

    // Checks the id strings of the rows, built from one state that has nearly every kind at once.
    // Ids of days, heroes, tiles and pending rows carry a key or photo ids after a prefix, so the
    // day "header-d1" stays distinct from the top "header".
    void identities()
    {
        GroupUiState state = stateOf(QStringLiteral("d1: h* a b c"));
        state.pendingUploads = uploads(2, 0);
        state.hasMore = true;
        // A default value is enough for the bulk row, as the row depends on progress being set at
        // all.
        state.bulkProgress = BulkProgress{};
        state.pendingUploads.first().state = UploadState::failed;
        QStringList ids;
        for (const GridRow &row : buildRows(state, pickHeroes(state.timeline)))
            ids.append(row.id());
        QCOMPARE(ids, (QStringList{QStringLiteral("header"), QStringLiteral("bulk"), QStringLiteral("failed"),
                                   QStringLiteral("uploading-header"), QStringLiteral("pending-u1|u2"),
                                   QStringLiteral("header-d1"), QStringLiteral("hero-h"),
                                   QStringLiteral("tiles-a|b|c"), QStringLiteral("loading-more")}));

        // A tile row that loses a photo is another row.
        const GroupUiState after = stateOf(QStringLiteral("d1: h* a b"));
        // With hasMore unset no loading row follows, so the last row is the tile row. Its id is
        // made of its photo ids, and dropping c changes it.
        QCOMPARE(buildRows(after, pickHeroes(after.timeline)).last().id(), QStringLiteral("tiles-a|b"));

        // Both empty states are "empty": at most one of them is ever in a list.
        QCOMPARE(GridRow::make(GridRow::Kind::empty).id(), QStringLiteral("empty"));
        QCOMPARE(GridRow::make(GridRow::Kind::emptyFiltered).id(), QStringLiteral("empty"));
    }

    // For an uploader the title uses only the first word of the name, so "Ana Maria" becomes
    // "Ana".
    void emptyTitles_data()
    {
        QTest::addColumn<PhotoFilter>("filter");
        QTest::addColumn<QString>("title");
        QTest::newRow("all") << PhotoFilter::all() << QStringLiteral("No photos yet");
        QTest::newRow("starred") << PhotoFilter::favorites() << QStringLiteral("Nothing starred yet");
        QTest::newRow("uploader") << PhotoFilter::byUploader(QStringLiteral("u"), QStringLiteral("Ana Maria"))
                                  << QStringLiteral("No photos from Ana");
        // Spaces before the first word are skipped, and the double space after it still ends the
        // word.
        QTest::newRow("leading spaces") << PhotoFilter::byUploader(QStringLiteral("u"), QStringLiteral("  Ben  Li"))
                                        << QStringLiteral("No photos from Ben");
        QTest::newRow("no name") << PhotoFilter::byUploader(QStringLiteral("u"), QString())
                                 << QStringLiteral("No photos from ");
        // Without any word to take, the name is used as it is: its two spaces follow the one after
        // "from", making three at the end.
        QTest::newRow("only spaces") << PhotoFilter::byUploader(QStringLiteral("u"), QStringLiteral("  "))
                                     << QStringLiteral("No photos from   ");
    }
    void emptyTitles()
    {
        QFETCH(PhotoFilter, filter);
        QFETCH(QString, title);
        QCOMPARE(emptyFilterTitle(filter), title);
    }
};

// Runs the slots without creating an application object, as these tests work on plain values. The
// moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestGroupRows)
#include "tst_grouprows.moc"
