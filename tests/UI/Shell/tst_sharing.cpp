// Share texts, the topmost presenter and the system layer's sheets.
#include "UI/Shell/Sharing.h"
#include "UI/Shell/SystemLayer.h"
#include "Support/Barrier.h"
#include "Support/TaskSync.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace brelic;
using namespace brelic::ui;

namespace {

// Keeps a copy of each request in call order, so a test can count and inspect them after the share
// calls have returned.
struct RecordingPresenter : SharePresenter {
    QList<ShareRequest> shown;
    void presentShare(const ShareRequest &request) override { shown.append(request); }
};

// Restores whatever presenter was installed.
struct PresenterScope {
    // The default initializer runs before the constructor body, so it reads the old presenter
    // before the new one replaces it.
    SharePresenter *previous = Sharing::topPresenter();
    explicit PresenterScope(SharePresenter *presenter) { Sharing::setTopPresenter(presenter); }
    // Declare the presenter before its scope: locals go in reverse order, so the old pointer is
    // back before the presenter dies.
    ~PresenterScope() { Sharing::setTopPresenter(previous); }
};

} // namespace

class TestSharing : public QObject {
    Q_OBJECT

private slots:
    void inviteText()
    {
        const ShareRequest request =
            Sharing::inviteRequest(QStringLiteral("Ski Trip"), QStringLiteral("ABC234"),
                                   QStringLiteral("https://brelic.app/join/ABC234"));
        QCOMPARE(request.texts.size(), 1);
        // Splitting keeps empty parts, so the two blank lines count and the text must come to
        // exactly five lines.
        const QStringList lines = request.texts.first().split(u'\n');
        QCOMPARE(lines, (QStringList{QStringLiteral("Join our \"Ski Trip\" roll on Brelic \U0001F4F8"), QString(),
                                     QStringLiteral("https://brelic.app/join/ABC234"), QString(),
                                     QStringLiteral("Or enter the code in Brelic: ABC234")}));
        // The subject carries the roll name without the quotation marks that the message text puts
        // around it.
        QCOMPARE(request.subject, std::optional<QString>(QStringLiteral("Join Ski Trip on Brelic")));
        QVERIFY(request.filePath.isEmpty());
    }

    void photoCaption_data()
    {
        // A missing caption and an empty one both give no texts. The rows also separate the test
        // for blankness from the text itself: spaces and tabs alone count as blank, yet "  Sunset
        // " keeps its outer spaces.
        QTest::addColumn<std::optional<QString>>("caption");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("none") << std::optional<QString>() << QStringList();
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringList();
        QTest::newRow("spaces and tabs") << std::optional<QString>(QStringLiteral(" \t ")) << QStringList();
        QTest::newRow("kept as given") << std::optional<QString>(QStringLiteral("  Sunset ")) << QStringList{"  Sunset "};
        QTest::newRow("line feeds count") << std::optional<QString>(QStringLiteral("\n\n")) << QStringList{"\n\n"};
    }
    void photoCaption()
    {
        QFETCH(std::optional<QString>, caption);
        QFETCH(QStringList, texts);
        const ShareRequest request = Sharing::photoRequest(QStringLiteral("/tmp/p.jpg"), caption);
        QCOMPARE(request.filePath, QStringLiteral("/tmp/p.jpg"));
        QCOMPARE(request.texts, texts);
        // Tests that the optional holds no value at all; a present but empty subject would fail
        // here.
        QVERIFY(!request.subject);
    }

    void sharesGoToTheTopPresenterOnly()
    {
        {
            // The inner block ends before the recorder is installed, so the null presenter is gone
            // by then and the two scopes do not overlap.
            PresenterScope none(nullptr);
            Sharing::shareInvite(QStringLiteral("A"), QStringLiteral("ABC234"), QStringLiteral("l")); // nothing, no crash
        }
        RecordingPresenter presenter;
        PresenterScope scope(&presenter);
        Sharing::shareInvite(QStringLiteral("A"), QStringLiteral("ABC234"), QStringLiteral("l"));
        Sharing::sharePhoto(QStringLiteral("/x.jpg"), QStringLiteral("hi"));
        QCOMPARE(presenter.shown.size(), 2);
        // Requests are recorded in call order, so index 1 is the photo and index 0 the invite.
        QCOMPARE(presenter.shown[1].texts, QStringList{QStringLiteral("hi")});
    }

    // Without a shown window nothing is presented; the newest layer in a shown window wins.
    void systemLayerIsTopOnlyInAShownWindow()
    {
        SystemLayer layer;
        QCOMPARE(SystemLayer::top(), nullptr);
        // Declared after the layer, so it is destroyed first and the layer outlives the item that
        // hosts it.
        QQuickWindow window;
        layer.setHost(window.contentItem());
        QCOMPARE(SystemLayer::top(), nullptr);
        window.show();
        // Showing a window completes through events, so the test waits for exposure before it asks
        // for the top layer.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(SystemLayer::top(), &layer);

        Sharing::shareInvite(QStringLiteral("Ski"), QStringLiteral("ABC234"), QStringLiteral("link"));
        QVERIFY(layer.shareShown());
        QCOMPARE(layer.shareSubject(), QStringLiteral("Join Ski on Brelic"));

        window.hide();
        QCOMPARE(SystemLayer::top(), nullptr);
        // Closes the sheet left from the first share; otherwise shareShown() would still be true
        // and say nothing about the second one.
        layer.closeShare();
        Sharing::shareInvite(QStringLiteral("Ski"), QStringLiteral("ABC234"), QStringLiteral("link"));
        QVERIFY(!layer.shareShown());
    }

    void shareActions()
    {
        QTemporaryDir dir;
        QFile photo(dir.filePath(QStringLiteral("Brelic_p1.jpg")));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write("jpeg bytes");
        // Closing flushes the bytes to disk before the layer copies the file.
        photo.close();

        SystemLayer layer;
        QList<QUrl> opened;
        // Stands in for the desktop's opener: addresses are recorded, nothing is launched, and
        // true reports success.
        layer.setUrlOpener([&opened](const QUrl &url) { opened.append(url); return true; });
        layer.setPicturesDir(dir.filePath(QStringLiteral("Pictures")));

        // The & in the name matters because a mailto query uses that character to separate its
        // fields.
        layer.presentShare(Sharing::inviteRequest(QStringLiteral("Ski & Co"), QStringLiteral("ABC234"),
                                                  QStringLiteral("https://brelic.app/join/ABC234")));
        layer.copyShare();
        QCOMPARE(QGuiApplication::clipboard()->text(), layer.shareText());
        layer.emailShare();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].scheme(), QStringLiteral("mailto"));
        // Full decoding turns percent-encoded spaces and signs back into plain text for the
        // comparison.
        const QString query = opened[0].query(QUrl::FullyDecoded);
        QVERIFY2(query.contains(QStringLiteral("Join Ski & Co on Brelic")), qPrintable(query));

        // Presented while the invite is still up, so the new request has to take its place.
        layer.presentShare(Sharing::photoRequest(photo.fileName(), QStringLiteral("Sunset")));
        layer.saveShareCopy();
        layer.saveShareCopy(); // never over the first copy
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Pictures/Brelic_p1.jpg"))));
        // The second copy gets its number before the extension, giving "Brelic_p1 2.jpg".
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("Pictures/Brelic_p1 2.jpg"))));
        QCOMPARE(layer.shareStatus(), QStringLiteral("Saved to Pictures"));
        layer.openShareFile();
        // The original file is opened, not one of the saved copies.
        QCOMPARE(opened.last(), QUrl::fromLocalFile(photo.fileName()));
        layer.closeShare();
        QVERIFY(!layer.shareShown());
    }

    void chooserCompletesOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pick") << "pick";
        QTest::newRow("add") << "add";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("layer destroyed") << "destroy";
    }
    // Each way of ending the chooser must resume the waiting coroutine exactly once. Only pick and
    // add deliver an account.
    void chooserCompletesOnce()
    {
        QFETCH(QString, how);
        auto layer = std::make_unique<SystemLayer>();
        const QList<google::GoogleAccountChoice> known{{QStringLiteral("maya@example.com"), QStringLiteral("Maya"), {}}};
        int completions = 0;
        std::optional<google::GoogleAccountChoice> result;
        // Everything comes in as a parameter because a coroutine frame keeps its parameters, while
        // captures stay in the lambda object. The layer pointer is not used after resumption,
        // which the destroy row depends on.
        auto waiter = [](SystemLayer *l, QList<google::GoogleAccountChoice> k, int *count,
                         std::optional<google::GoogleAccountChoice> *out) -> QCoro::Task<void> {
            *out = co_await l->chooseAccount(std::move(k));
            ++*count;
        };
        // A QCoro task starts at once and runs to its first suspension, so the chooser can be
        // checked on the next line.
        auto task = waiter(layer.get(), known, &completions, &result);
        QVERIFY(layer->chooserShown());
        QCOMPARE(layer->chooserAccounts().size(), 1);
        if (how == "pick")
            layer->pickAccount(0);
        else if (how == "add")
            layer->addAccount(QStringLiteral(" new@example.com "), QStringLiteral(" "));
        else if (how == "cancel")
            layer->cancelChooser();
        else
            layer.reset();
        // In the destroy row the pointer is null by now.
        if (layer) {
            layer->cancelChooser(); // a second ending changes nothing
            QVERIFY(!layer->chooserShown());
        }
        QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 5000);
        // The wait above ends at the first completion; counting again after settling catches a
        // late second one.
        QVERIFY(brelic::testing::settled());
        QCOMPARE(completions, 1);
        if (how == "pick")
            QCOMPARE(result->email, QStringLiteral("maya@example.com"));
        else if (how == "add")
            QVERIFY(result->email == QStringLiteral("new@example.com") && !result->name);
        else
            QVERIFY(!result);
    }
};

QTEST_MAIN(TestSharing)
#include "tst_sharing.moc"
