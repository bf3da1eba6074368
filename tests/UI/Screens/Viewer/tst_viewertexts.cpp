// The viewer's text rules, caption limit, zoom geometry, paging and slideshow steps.
#include "UI/Screens/Viewer/CaptionDraft.h"
#include "UI/Screens/Viewer/CarouselViewModel.h"
#include "UI/Screens/Viewer/PagingRule.h"
#include "UI/Screens/Viewer/Slideshow.h"
#include "UI/Screens/Viewer/ViewerTexts.h"
#include "UI/Screens/Viewer/ZoomMath.h"

#include <QtTest>

#include <cmath>

using namespace brelic;
using namespace brelic::ui;

Q_DECLARE_METATYPE(QPointF)

namespace {

Photo photo(const QString &id)
{
    Photo p;
    p.id = id;
    return p;
}

// A finished state holding just what the paging and slideshow rules read: the ids in display order
// and whether older photos can still be loaded.
CarouselUiState stateOf(const QStringList &ids, bool hasMore)
{
    CarouselUiState s;
    for (const QString &id : ids)
        s.photos.append(photo(id));
    s.isLoading = false;
    s.hasMoreToLoad = hasMore;
    return s;
}

} // namespace

// Table-driven checks of plain calculations, with no backend and no waiting. A _data slot fills
// the rows and the slot of the same name runs once per row, with its columns fetched by name and
// type.
class TestViewerTexts : public QObject {
    Q_OBJECT
    ViewerTexts texts;
    ZoomMath zoom;

private slots:
    // An edit is taken only when it stays within 140 user-perceived characters.
    void captionLimit_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("remaining");
        // The remaining text is 140 minus the characters in the draft, so a full caption has 0
        // left. A stored caption may be longer than the limit, which the 150-character text stands
        // for.
        const QString full(140, QLatin1Char('a'));
        const QString over(150, QLatin1Char('b'));
        QTest::newRow("empty") << "" << "" << true << "140 left";
        QTest::newRow("a word") << "" << "Tram" << true << "136 left";
        QTest::newRow("exactly the limit") << "" << full << true << "0 left";
        QTest::newRow("one past the limit") << full << full + "a" << false << "0 left";
        // 139 + 2 = 141 characters are too many. Nothing is cut to fit: the draft keeps "Hi",
        // which leaves 138.
        QTest::newRow("a paste past the limit is refused whole") << "Hi" << QString(139, 'x') + "yz" << false
                                                                   << "138 left";
        // The family is several code points joined together and the flag below is two, yet each is
        // one character to a reader: 139 + 1 = 140. Counting QChars would refuse both.
        QTest::newRow("emoji count one each") << "" << QString(139, 'x') + "👨‍👩‍👧" << true << "0 left";
        QTest::newRow("a flag after 139 fits") << "" << QString(139, 'x') + "🇵🇹" << true << "0 left";
        // 149 characters are still over the limit, so the edit is refused and the draft keeps all
        // 150: 140 - 150 = -10. Only a cut down to the limit or below is taken.
        QTest::newRow("too long stored, still too long after a delete") << over << over.chopped(1) << false
                                                                          << "-10 left";
        QTest::newRow("too long stored, cut back to the limit") << over << over.left(140) << true << "0 left";
    }
    void captionLimit()
    {
        QFETCH(QString, start);
        QFETCH(QString, edit);
        QFETCH(bool, taken);
        QFETCH(QString, remaining);
        CaptionDraft draft;
        // Loading takes text of any length; the limit is applied by edit().
        draft.load(start);
        QCOMPARE(draft.edit(edit), taken);
        QCOMPARE(draft.text(), taken ? edit : start);
        QCOMPARE(draft.remainingText(), remaining);
    }

    void captionToSave_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("saved");
        // An invalid QVariant stands for no caption, and blank text counts as none. Trimming works
        // on the ends and leaves line breaks inside the text alone.
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("blank") << " \t\n " << QVariant();
        QTest::newRow("trimmed both ends") << "\n Beach day \n" << QVariant(QStringLiteral("Beach day"));
        QTest::newRow("inner breaks stay") << "a\nb" << QVariant(QStringLiteral("a\nb"));
    }
    void captionToSave()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, saved);
        CaptionDraft draft;
        draft.load(text);
        QCOMPARE(draft.captionToSave(), saved);
    }

    void barTexts()
    {
        // The position comes in counted from zero and is shown counted from one.
        QCOMPARE(texts.positionText(0, 1), QStringLiteral("1 / 1"));
        QCOMPARE(texts.positionText(2, 12), QStringLiteral("3 / 12"));
        // With no stars the text is empty instead of naming a zero.
        QCOMPARE(texts.starredByText(0), QString());
        QCOMPARE(texts.starredByText(3), QStringLiteral("Starred by 3"));
        QCOMPARE(texts.starLabel(true), QStringLiteral("Starred"));
        QCOMPARE(texts.starLabel(false), QStringLiteral("Star"));
        QCOMPARE(texts.starAccessibleName(true), QStringLiteral("Remove star"));
        QCOMPARE(texts.starAccessibleName(false), QStringLiteral("Star this photo"));
        // 90 seconds ago is one minute.
        QCOMPARE(ViewerTexts::relativeTime(1'000'000'000'000, 1'000'000'090'000), QStringLiteral("1m ago"));
    }

    void menu_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("canEditCaption");
        QTest::addColumn<bool>("hasCaption");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<QStringList>("labels");
        // hasCaption matters only to someone who may edit: here it is true, but there is no
        // caption entry because canEditCaption is false. When editing is allowed it chooses
        // between "Add a caption" and "Edit caption".
        QTest::newRow("someone else's photo") << false << false << true << false
                                              << QStringList{"Play slideshow", "Report photo"};
        QTest::newRow("own photo, no caption") << false << true << false << true
                                               << QStringList{"Play slideshow", "Add a caption", "Delete photo",
                                                              "Report photo"};
        QTest::newRow("own photo with caption, playing") << true << true << true << true
                                                         << QStringList{"Pause slideshow", "Edit caption",
                                                                        "Delete photo", "Report photo"};
        QTest::newRow("admin on another's photo") << false << false << false << true
                                                  << QStringList{"Play slideshow", "Delete photo", "Report photo"};
    }
    void menu()
    {
        QFETCH(bool, running);
        QFETCH(bool, canEditCaption);
        QFETCH(bool, hasCaption);
        QFETCH(bool, canDelete);
        QFETCH(QStringList, labels);
        QStringList shown;
        for (const QVariant &entry : texts.menuEntries(running, canEditCaption, hasCaption, canDelete)) {
            const QVariantMap map = entry.toMap();
            shown.append(map.value("label").toString());
            // Deleting is the one destructive entry, whatever the rest of the menu holds.
            QCOMPARE(map.value("destructive").toBool(), map.value("action").toString() == "delete");
        }
        QCOMPARE(shown, labels);
    }

    void reactionChips_data()
    {
        QTest::addColumn<QVariantMap>("counts");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QStringList>("shown"); // per chip: "" or the count
        QTest::addColumn<QString>("gold");       // the chip drawn as the person's own
        QTest::newRow("no reactions") << QVariantMap() << "" << QStringList{"", "", "", "", ""} << "";
        QTest::newRow("zero stored shows no number") << QVariantMap{{"fire", 0}} << "" << QStringList{"", "", "", "", ""}
                                                     << "";
        // Chips come in a fixed order (heart, laugh, fire, cry, thumbs), so these counts read 2,
        // none, 1, none, 12.
        QTest::newRow("counts and mine") << QVariantMap{{"heart", 2}, {"fire", 1}, {"thumbs", 12}} << "fire"
                                         << QStringList{"2", "", "1", "", "12"} << "fire";
        // A key outside the five adds no chip and marks none as the person's own, even when it has
        // a count.
        QTest::newRow("unknown own key") << QVariantMap{{"wink", 4}} << "wink" << QStringList{"", "", "", "", ""} << "";
    }
    void reactionChips()
    {
        QFETCH(QVariantMap, counts);
        QFETCH(QString, mine);
        QFETCH(QStringList, shown);
        QFETCH(QString, gold);
        const QVariantList chips = texts.reactionChips(counts, mine);
        QCOMPARE(chips.size(), 5);
        const QStringList keys{"heart", "laugh", "fire", "cry", "thumbs"};
        const QStringList glyphs{"❤️", "😂", "🔥", "😭", "👍"};
        for (int i = 0; i < 5; ++i) {
            const QVariantMap chip = chips.at(i).toMap();
            QCOMPARE(chip.value("key").toString(), keys.at(i));
            QCOMPARE(chip.value("glyph").toString(), glyphs.at(i));
            // A chip that hides its number is compared as an empty string, which keeps a hidden
            // zero apart from a shown "0".
            QCOMPARE(chip.value("showsCount").toBool() ? chip.value("count").toString() : QString(), shown.at(i));
            // When gold is empty no key equals it, so all five chips must be unmarked.
            QCOMPARE(chip.value("mine").toBool(), keys.at(i) == gold);
        }
    }

    void dismissDrag_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("offset");
        // A drag that starts more up or down than sideways moves the photo by dy. Equal distances,
        // as in 20 and 20, go to the pager and give 0.
        QTest::newRow("vertical start follows") << 3.0 << 40.0 << 0.0 << 40.0;
        QTest::newRow("upwards too") << 3.0 << -40.0 << 0.0 << -40.0;
        QTest::newRow("sideways start is the pager's") << 40.0 << 12.0 << 0.0 << 0.0;
        QTest::newRow("diagonal is the pager's") << 20.0 << 20.0 << 0.0 << 0.0;
        // The current offset of 25 shows the drag has already begun, so it keeps following dy
        // although dx is now the larger.
        QTest::newRow("begun vertically, turned sideways") << 80.0 << 30.0 << 25.0 << 30.0;
    }
    void dismissDrag()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, current);
        QFETCH(double, offset);
        QCOMPARE(texts.dismissOffset(dx, dy, current), offset);
    }

    void dismissThreshold()
    {
        const double t = ViewerTexts::kDismissThreshold;
        QCOMPARE(t, 116.36363636363636);
        // The threshold itself does not close the viewer. nextafter() gives the very next double
        // above it, which does, in either direction.
        QVERIFY(!texts.dismissCloses(t));
        QVERIFY(!texts.dismissCloses(-t));
        QVERIFY(texts.dismissCloses(std::nextafter(t, 200.0)));
        QVERIFY(texts.dismissCloses(-std::nextafter(t, 200.0)));
        QCOMPARE(texts.dismissProgress(0), 0.0);
        // Progress is the distance over the threshold without its sign, capped at 1: half the
        // threshold upwards gives 0.5, and 500 gives 1.
        QCOMPARE(texts.dismissProgress(-t / 2), 0.5);
        QCOMPARE(texts.dismissProgress(500), 1.0);
    }

    void asksForOlder_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("asks");
        // Older photos are asked for from the third-last photo on: with ten photos index 7 asks
        // and index 6 does not. With three or fewer, the first photo already asks.
        QTest::newRow("first of three") << 0 << 3 << true;
        QTest::newRow("first of one") << 0 << 1 << true;
        QTest::newRow("first of ten") << 0 << 10 << false;
        QTest::newRow("seventh of ten") << 6 << 10 << false;
        QTest::newRow("eighth of ten") << 7 << 10 << true;
        QTest::newRow("last of ten") << 9 << 10 << true;
    }
    void asksForOlder()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(bool, asks);
        QCOMPARE(texts.asksForOlder(index, count), asks);
    }

    void doubleTap_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<double>("toScale");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("centre") << 1.0 << QPointF(200, 400) << 2.5 << QPointF(0, 0);
        // The page is 400 by 800 with its centre at (200, 400). The offset is the distance from
        // the tap to the centre times 2.5 - 1: (200 - 0) * 1.5 = 300 and (400 - 0) * 1.5 = 600.
        // Near the centre, 20 * 1.5 = 30.
        QTest::newRow("top-left corner") << 1.0 << QPointF(0, 0) << 2.5 << QPointF(300, 600);
        QTest::newRow("bottom-right corner") << 1.0 << QPointF(400, 800) << 2.5 << QPointF(-300, -600);
        QTest::newRow("near the centre keeps the point") << 1.0 << QPointF(180, 380) << 2.5 << QPointF(30, 30);
        // A scale of 1.005 still counts as not zoomed, so the tap zooms in. At 3.0 the tap goes
        // back to 1 and the place tapped no longer matters.
        QTest::newRow("just below the zoom threshold") << 1.005 << QPointF(200, 400) << 2.5 << QPointF(0, 0);
        QTest::newRow("zoomed goes back") << 3.0 << QPointF(10, 10) << 1.0 << QPointF(0, 0);
    }
    void doubleTap()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, at);
        QFETCH(double, toScale);
        QFETCH(QPointF, offset);
        // The page starts with an offset of (50, 50) that appears in none of the expected results:
        // a double tap replaces the offset and does not add to it.
        const auto z = ZoomMath::doubleTap({400, 800}, {scale, {50, 50}}, at);
        QCOMPARE(z.scale, toScale);
        QCOMPARE(z.offset, offset);
    }

    void pinch_data()
    {
        QTest::addColumn<double>("m");
        QTest::addColumn<double>("base");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("toScale");
        QTest::addColumn<QPointF>("toOffset");
        // The new scale is base times m, held between 1 and 4: 1.5 * 0.5 = 0.75 becomes 1, and in
        // the next row 2 * 3 = 6 becomes 4.
        QTest::newRow("below 1 stops at 1") << 0.5 << 1.5 << QPointF(40, 40) << 1.0 << QPointF(0, 0);
        QTest::newRow("beyond the maximum stops there") << 3.0 << 2.0 << QPointF(10, 10) << 4.0 << QPointF(10, 10);
        // The tiny scale is kept and not snapped to 1, although zoomed() does not count it as
        // zoomed.
        QTest::newRow("released under the threshold") << 1.005 << 1.0 << QPointF(0, 0) << 1.005 << QPointF(0, 0);
        // 3 * 2/3 = 2. At scale 2 the picture reaches past the page by half its size on each side,
        // 200 across and 400 down, so (400, -800) is pulled in to (200, -400).
        QTest::newRow("shrinking pulls the offset in") << 2.0 / 3.0 << 3.0 << QPointF(400, -800) << 2.0
                                                       << QPointF(200, -400);
    }
    void pinch()
    {
        QFETCH(double, m);
        QFETCH(double, base);
        QFETCH(QPointF, offset);
        QFETCH(double, toScale);
        QFETCH(QPointF, toOffset);
        const auto z = ZoomMath::pinch({400, 800}, {base, offset}, m, base, 4.0);
        // The product of 2/3 and 3 need not be exactly 2 in floating point, so the scale is
        // compared with a tolerance.
        QVERIFY(qFuzzyCompare(z.scale, toScale));
        QCOMPARE(z.offset, toOffset);
        QCOMPARE(zoom.zoomed(z.scale), z.scale > 1.01);
    }

    void pan_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("base");
        QTest::addColumn<QPointF>("t");
        QTest::addColumn<QPointF>("offset");
        // The movement is added to the base offset and then held to the edge: (10, 10) + (50, -30)
        // = (60, -20). At scale 2 the edge is at 200 and 400; at scale 1 it is at 0, so nothing
        // moves.
        QTest::newRow("within the limit") << 2.0 << QPointF(10, 10) << QPointF(50, -30) << QPointF(60, -20);
        QTest::newRow("never past the edge") << 2.0 << QPointF(0, 0) << QPointF(5000, -5000) << QPointF(200, -400);
        QTest::newRow("unzoomed cannot move") << 1.0 << QPointF(0, 0) << QPointF(30, 30) << QPointF(0, 0);
    }
    void pan()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, base);
        QFETCH(QPointF, t);
        QFETCH(QPointF, offset);
        QCOMPARE(ZoomMath::pan({400, 800}, scale, base, t), offset);
    }

    void slideshowStep_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("next");
        using K = Slideshow::Step::Kind;
        QTest::newRow("next photo") << QStringList{"a", "b", "c"} << false << "a" << int(K::advance) << "b";
        // At the last photo hasMore decides between asking for older ones and ending. Neither step
        // names a photo, so the id is empty.
        QTest::newRow("last with more to load") << QStringList{"a", "b"} << true << "b" << int(K::loadOlder) << "";
        QTest::newRow("last of all") << QStringList{"a", "b"} << false << "b" << int(K::end) << "";
        // With no current photo, or one that is not listed, there is no place to step from. The
        // show waits and does not take this for the end.
        QTest::newRow("no current") << QStringList{"a"} << false << "" << int(K::wait) << "";
        QTest::newRow("current left the list") << QStringList{"a", "b"} << false << "x" << int(K::wait) << "";
    }
    void slideshowStep()
    {
        QFETCH(QStringList, ids);
        QFETCH(bool, hasMore);
        QFETCH(QString, current);
        QFETCH(int, kind);
        QFETCH(QString, next);
        const auto step = Slideshow::nextStep(stateOf(ids, hasMore), current);
        // The kind travels through the table as an int, so the enum needs no metatype registration
        // of its own.
        QCOMPARE(int(step.kind), kind);
        QCOMPARE(step.photoId, next);
    }

    void pageTexts()
    {
        Photo p = photo("p");
        p.uploaderName = "Ana";
        QCOMPARE(CarouselListModel::accessibleName(p), QStringLiteral("Photo by Ana"));
        // An empty caption counts as none, so the name falls back to the uploader. A real caption
        // is read out as typed, with its markup characters kept.
        p.caption = QString();
        QCOMPARE(CarouselListModel::accessibleName(p), QStringLiteral("Photo by Ana"));
        p.caption = QStringLiteral("<b>Tram</b>");
        QCOMPARE(CarouselListModel::accessibleName(p), QStringLiteral("<b>Tram</b>"));
        QCOMPARE(CarouselListModel::address("https://img.example/a.jpg"), QUrl("https://img.example/a.jpg"));
        QCOMPARE(CarouselListModel::address(""), QUrl());
        // Text that cannot serve as an address gives an empty QUrl: this one has no scheme, and
        // the next has a space in its host.
        QCOMPARE(CarouselListModel::address("not a url"), QUrl());
        QCOMPARE(CarouselListModel::address("http://exa mple.com/a.jpg"), QUrl());
    }

    // The bars' own photo map: a caption of spaces is a caption; an empty one is none.
    void currentPhotoCaption()
    {
        CarouselUiState s = stateOf({"a", "b"}, false);
        s.photos[0].caption = QStringLiteral("   ");
        s.photos[1].caption = QString();
        QCOMPARE(s.currentPhoto("a").value("hasCaption").toBool(), true);
        QCOMPARE(s.currentPhoto("b").value("hasCaption").toBool(), false);
        QCOMPARE(s.currentPhoto("b").value("position").toInt(), 1);
        QCOMPARE(s.currentPhoto("b").value("total").toInt(), 2);
        // An empty state has no first photo to fall back to, so the map says that none is present.
        QCOMPARE(CarouselUiState().currentPhoto("a").value("present").toBool(), false);
        // Without a capture time, the time shown is that of the photo's creation.
        s.photos[1].capturedAt = std::nullopt;
        s.photos[1].createdAt = 77;
        QCOMPARE(s.currentPhoto("b").value("shownAt").toLongLong(), 77);
    }

    // A swipe pages past a fifth of the width or faster than 500 px/s; left is
    // on to the next photo; never beyond the ends.
    void pagingRule_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("settled");
        // Width 400: the distance is 80.
        QTest::newRow("short, slow: back") << 2 << 5 << -79.0 << -499.0 << 2;
        // Both limits are exclusive: 400 / 5 = 80 px is not enough, 81 is, and the same holds for
        // 500 and 501 px/s.
        QTest::newRow("exactly a fifth: back") << 2 << 5 << -80.0 << 0.0 << 2;
        QTest::newRow("past a fifth left: next") << 2 << 5 << -81.0 << 0.0 << 3;
        QTest::newRow("past a fifth right: previous") << 2 << 5 << 81.0 << 0.0 << 1;
        QTest::newRow("exactly 500 px/s: back") << 2 << 5 << -10.0 << -500.0 << 2;
        QTest::newRow("fast left fling: next") << 2 << 5 << -10.0 << -501.0 << 3;
        QTest::newRow("fast right fling: previous") << 2 << 5 << 10.0 << 501.0 << 1;
        // Velocity is looked at before distance: the finger ended 30 px to the right, but the
        // fling to the left decides, so page 2 goes to 3.
        QTest::newRow("left fling wins over a short drag right") << 2 << 5 << 30.0 << -600.0 << 3;
        QTest::newRow("left past the last stays") << 4 << 5 << -200.0 << 0.0 << 4;
        QTest::newRow("right past the first stays") << 0 << 5 << 200.0 << 0.0 << 0;
        // With no pages the result has to be 0, not the -1 that count - 1 would give.
        QTest::newRow("no pages") << 0 << 0 << -200.0 << -900.0 << 0;
    }
    void pagingRule()
    {
        QFETCH(int, from);
        QFETCH(int, count);
        QFETCH(double, dx);
        QFETCH(double, velocity);
        QFETCH(int, settled);
        QCOMPARE(PagingRule().settledIndex(from, count, dx, velocity, 400), settled);
    }
};

QTEST_GUILESS_MAIN(TestViewerTexts)
#include "tst_viewertexts.moc"
