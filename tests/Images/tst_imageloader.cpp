/*
 * Tests the image loader together with the address rules, decoder, memory cache and disk cache it
 * is built on. A small HTTP server inside the test provides the pictures, counts requests and can
 * hold answers back, so that a test can look at a download in progress. Results come through
 * callbacks from the event loop, which is why tests wait with QTRY macros before they read a
 * result. Every test function and data row starts with a new server and an empty folder; loaders
 * created within one test share a disk folder, and some tests depend on that.
 */
#include "Support/Barrier.h"
#include "TestImageServer.h"

#include "Images/ImageDecoder.h"
#include "Images/ImageDiskCache.h"
#include "Images/ImageFraming.h"
#include "Images/ImageLoader.h"
#include "Images/ImageMemoryCache.h"
#include "Images/ImagePages.h"
#include "Images/ImageUrlRule.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace brelic;

namespace {

// Records the thread of every decode, so a test can tell none ran on the GUI thread.
class ThreadRecordingDecoder : public ImageDecoder {
public:
    // Both entry points are overridden because downloaded bytes and local files reach the decoder
    // by different calls. The base class still does the real decoding, so results are the same as
    // without the recorder.
    DecodedImage decode(const QByteArray &bytes, int maxPixelSize) const override
    {
        record();
        return ImageDecoder::decode(bytes, maxPixelSize);
    }
    DecodedImage decodeFile(const QString &path, int maxPixelSize) const override
    {
        record();
        return ImageDecoder::decodeFile(path, maxPixelSize);
    }
    // Returns a copy made under the lock, so the caller can walk the list while other decodes are
    // still adding to it.
    QList<QThread *> threads() const
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    // Decodes may run on several threads at once, so the list is changed only under the mutex.
    void record() const
    {
        std::lock_guard lock(m_mutex);
        m_threads.append(QThread::currentThread());
    }
    // Mutable because decode() and decodeFile() are const in the base class and still have to
    // record.
    mutable std::mutex m_mutex;
    mutable QList<QThread *> m_threads;
};

// Collects the results delivered to one context.
struct Results : QObject {
    QList<ImageResult> list;
    // The lambda keeps a bare pointer to this object, so the object must stay in place while a
    // callback may still run. Tests pass the same object as the context of the load, which is why
    // it is a QObject.
    ImageLoader::Callback callback()
    {
        return [this](const ImageResult &r) { list.append(r); };
    }
};

} // namespace

// The temporary folder lives for the whole run and is emptied between tests, while the server is
// replaced for each one.
class TestImageLoader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Held by pointer so that init() can build a new one; request counts and held answers from one
    // test then cannot reach the next.
    std::unique_ptr<TestImageServer> m_server;

    // Both caches get 64 MiB, far more than these pictures need, so nothing is evicted by
    // accident. Two loaders made with the same diskName within a test see the same kept downloads.
    // Only the app folder is an allowed local root.
    ImageLoaderSettings settings(const QString &diskName = QStringLiteral("disk")) const
    {
        ImageLoaderSettings s;
        s.memoryBytes = 64 << 20;
        s.diskBytes = 64 << 20;
        s.diskFolder = m_dir.filePath(diskName);
        s.localRoots = {m_dir.filePath(QStringLiteral("app"))};
        s.downloadTimeoutMs = 10'000;
        return s;
    }

    // Writes into the app folder, the one allowed root, and creates it first because cleanup()
    // removes it. The file is closed when the function returns, so the caller can load the path at
    // once.
    QString writeLocal(const QString &name, const QImage &image, const char *format = "png")
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("app")));
        const QString path = m_dir.filePath(QStringLiteral("app/") + name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(TestImageServer::encode(image, format));
        return path;
    }

    // A later download through the same loader, its callback come back, and
    // the loop settled after it: a callback still owed from before has had
    // its chance.
    bool loadedAfter(ImageLoader &loader, const QString &path)
    {
        m_server->serve(path, TestImageServer::encode(TestImageServer::picture(16, 16), "png"));
        Results later;
        loader.load({m_server->url(path), 0}, &later, later.callback());
        // The order matters: the list is read only once the wait has succeeded, so a timeout gives
        // false instead of an access to an empty list. The wait is twice the download timeout from
        // settings().
        return QTest::qWaitFor([&] { return !later.list.isEmpty(); }, 20000) && later.list[0].ok()
               && brelic::testing::settled();
    }

private slots:
    // Qt Test calls this before every test function and every data row, so rows do not share a
    // server either.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<TestImageServer>();
    }
    void cleanup()
    {
        m_server.reset();
        // Each test starts with empty caches.
        QDir(m_dir.path()).removeRecursively();
        // The folder itself went with its contents, but m_dir still hands out paths inside it, so
        // it has to exist again for the next test.
        QDir().mkpath(m_dir.path());
    }

    // The rule these rows fix: https to any named host, plain http only to this machine, and no
    // other scheme.
    void remoteRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/a.jpg" << true;
        QTest::newRow("https upper case") << "HTTPS://Example.COM/a.jpg" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/a.jpg" << true;
        QTest::newRow("http 127.x loopback") << "http://127.3.4.5/a.jpg" << true;
        QTest::newRow("http localhost") << "http://localhost:9000/a.jpg" << true;
        QTest::newRow("http [::1]") << "http://[::1]:9000/a.jpg" << true;
        QTest::newRow("http other host") << "http://example.com/a.jpg" << false;
        QTest::newRow("http private address") << "http://192.168.1.2/a.jpg" << false;
        // The host must equal localhost as a whole; a test for how the name begins would let this
        // one through.
        QTest::newRow("http localhost lookalike") << "http://localhost.example.com/a.jpg" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.jpg" << false;
        QTest::newRow("no host") << "https:///a.jpg" << false;
        QTest::newRow("relative") << "a.jpg" << false;
        QTest::newRow("empty") << "" << false;
    }
    void remoteRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(ImageUrlRule::isAllowedRemote(QUrl(url)), allowed);
    }

    void localRule()
    {
        const QString inside = writeLocal(QStringLiteral("in.png"), TestImageServer::picture(4, 4));
        // The path of app-other begins with the path of app. A comparison of plain text without
        // the folder separator would take it for a file inside the root.
        QDir().mkpath(m_dir.filePath(QStringLiteral("app-other")));
        const QString neighbour = m_dir.filePath(QStringLiteral("app-other/x.png"));
        QFile::copy(inside, neighbour);
        const QString outside = m_dir.filePath(QStringLiteral("out.png"));
        QFile::copy(inside, outside);
        const QString link = m_dir.filePath(QStringLiteral("app/link.png"));
        // The link lies inside the root and its target outside, so the decision has to be made on
        // the resolved path.
        QVERIFY(QFile::link(outside, link));
        const QStringList roots = {m_dir.filePath(QStringLiteral("app"))};

        // An allowed file comes back as its canonical path, with links resolved, not as the text
        // that was passed in. This also matters where the temporary folder itself is reached
        // through a link.
        QCOMPARE(ImageUrlRule::allowedLocalPath(QUrl::fromLocalFile(inside), roots),
                 QFileInfo(inside).canonicalFilePath());
        // Outside, by a shared name prefix, through "..", through a link, missing, not a file URL.
        QVERIFY(ImageUrlRule::allowedLocalPath(QUrl::fromLocalFile(outside), roots).isEmpty());
        QVERIFY(ImageUrlRule::allowedLocalPath(QUrl::fromLocalFile(neighbour), roots).isEmpty());
        QVERIFY(ImageUrlRule::allowedLocalPath(
                    QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("app/../out.png"))), roots).isEmpty());
        QVERIFY(ImageUrlRule::allowedLocalPath(QUrl::fromLocalFile(link), roots).isEmpty());
        QVERIFY(ImageUrlRule::allowedLocalPath(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("app/none.png"))),
                                               roots).isEmpty());
        // The root folder itself is refused: it lies within the allowed area but is not a file to
        // load.
        QVERIFY(ImageUrlRule::allowedLocalPath(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("app"))), roots)
                    .isEmpty());
        QVERIFY(ImageUrlRule::allowedLocalPath(m_server->url(QStringLiteral("/in.png")), roots).isEmpty());
        // Without roots nothing local is allowed; an empty list does not mean no restriction.
        QVERIFY(ImageUrlRule::allowedLocalPath(QUrl::fromLocalFile(inside), {}).isEmpty());
    }

    // The same file address appears with both values of local: as a remote request its scheme is
    // refused, as a local one its place outside the roots. The last row is the reverse, a network
    // address claimed to be local.
    void refusedAddressesAreNeverRequested_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::newRow("http other host") << "http://example.invalid/a.png" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("file as remote") << "file:///etc/hosts" << false;
        QTest::newRow("file outside roots") << "file:///etc/hosts" << true;
        QTest::newRow("network address as local") << "http://127.0.0.1/a.png" << true;
    }
    void refusedAddressesAreNeverRequested()
    {
        QFETCH(QString, url);
        QFETCH(bool, local);
        ImageLoader loader(settings());
        Results results;
        // A refusal takes the usual route: the callback gets one result with an error text, so a
        // view needs no separate path for it.
        loader.load({QUrl(url), 0, local}, &results, results.callback());
        QTRY_COMPARE(results.list.size(), 1);
        QVERIFY(!results.list[0].ok());
        QVERIFY(!results.list[0].error.isEmpty());
        // The loader's own count also covers downloads aimed at other hosts, which the test server
        // could not see.
        QCOMPARE(loader.downloadsStarted(), 0);
        QCOMPARE(m_server->totalRequests(), 0);
    }

    void memoryHitNeedsNoSecondRequest()
    {
        m_server->serve(QStringLiteral("/a.png"), TestImageServer::encode(TestImageServer::picture(400, 200), "png"));
        ImageLoader loader(settings());
        // The second value limits the longer side: 400x200 with a limit of 100 becomes 100x50. The
        // same request object is used for the lookups, as the size is part of what identifies a
        // cached bitmap.
        const ImageRequest request{m_server->url(QStringLiteral("/a.png")), 100};
        QVERIFY(!loader.cached(request));

        Results first;
        loader.load(request, &first, first.callback());
        QTRY_COMPARE(first.list.size(), 1);
        QVERIFY(first.list[0].ok());
        QVERIFY(!first.list[0].fromMemory);
        QCOMPARE(first.list[0].image.size(), QSize(100, 50));

        QVERIFY(loader.cached(request));
        Results second;
        loader.load(request, &second, second.callback());
        // Delivered later, never inside load().
        QCOMPARE(second.list.size(), 0);
        QTRY_COMPARE(second.list.size(), 1);
        QVERIFY(second.list[0].fromMemory);
        // Still one request after two loads, so the second result did not go back to the network.
        QCOMPARE(m_server->requests(QStringLiteral("/a.png")), 1);
    }

    // A rounded request gets what fills its frame at the decoded resolution, with
    // transparent corners and an opaque inside, and is cached apart from the
    // plain bitmap of the same address and from other frames.
    void roundedRequestsCutTheirFrame_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<QSize>("expected");
        // The shorter side is kept and the longer one cut, so 480x360 for a square frame leaves
        // 360x360. The frame sets the shape, not the resolution: the result is not reduced to 112
        // pixels.
        QTest::newRow("wide into a square tile") << QSize(480, 360) << QSizeF(112.67, 112.67) << QSize(360, 360);
        // The full width of 600 stays and the height follows the frame's aspect: 600 / 1.71 is
        // 350.9, rounded to 351.
        QTest::newRow("tall into a wide hero") << QSize(600, 800) << QSizeF(350, 350 / 1.71) << QSize(600, 351);
        QTest::newRow("same aspect keeps all") << QSize(300, 200) << QSizeF(150, 100) << QSize(300, 200);
    }
    void roundedRequestsCutTheirFrame()
    {
        QFETCH(QSize, source);
        QFETCH(QSizeF, frame);
        QFETCH(QSize, expected);
        m_server->serve(QStringLiteral("/r.png"),
                        TestImageServer::encode(TestImageServer::picture(source.width(), source.height()), "png"));
        ImageLoader loader(settings());
        // A size of 0 means no limit, so the decode keeps the source's resolution and the expected
        // sizes come from the cut alone.
        ImageRequest plain{m_server->url(QStringLiteral("/r.png")), 0};
        ImageRequest rounded = plain;
        rounded.cornerRadius = 8;
        rounded.frame = frame;

        Results results;
        loader.load(rounded, &results, results.callback());
        QTRY_COMPARE(results.list.size(), 1);
        const QImage image = results.list[0].image;
        QCOMPARE(image.size(), expected);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        // The middle of the top edge is opaque as well, so the picture reaches the edge of its
        // frame and only the corners are cleared.
        QCOMPARE(qAlpha(image.pixel(image.width() / 2, 0)), 255);

        QVERIFY(loader.cached(rounded));
        // Loading the rounded form must not leave the uncut decode behind as an entry for the
        // plain request.
        QVERIFY(!loader.cached(plain));
        ImageRequest otherRadius = rounded;
        otherRadius.cornerRadius = 6;
        QVERIFY(!loader.cached(otherRadius));
        ImageRequest otherFrame = rounded;
        // Nine tenths of the frame has the same aspect, so the cut would have the same pixel size;
        // it must still count as a different entry.
        otherFrame.frame = frame * 0.9;
        QVERIFY(!loader.cached(otherFrame));
        // The cache counts the cut bitmap it holds, not the decode it came from.
        QCOMPARE(loader.memoryCache().totalBytes(), image.sizeInBytes());
        QCOMPARE(loader.memoryCache().count(), 1);
    }

    // What the loader hands out is the decoded picture, and stays so while a
    // view holds it: after the cache let it go, after the loader is gone, and
    // beside a copy someone drew on. Photo-sized bitmaps sit on pages of their
    // own (JPEGs are decoded straight into them), so that release gives the
    // memory back; the picture to match is read by Qt alone.
    void bitmapsOutliveTheirCache_data()
    {
        // The last column tells whether the decoder alone should put the pixels on pages of their
        // own. The rows vary what that depends on: format, size, scaling and colour.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("maxPixelSize");
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QSizeF>("frame"); // non-empty: cut with rounded corners
        QTest::addColumn<bool>("decodedInPlace");
        QTest::newRow("photo-sized png") << QSize(480, 360) << QByteArray("png") << 0 << false << QSizeF() << false;
        QTest::newRow("icon-sized png") << QSize(40, 30) << QByteArray("png") << 0 << false << QSizeF() << false;
        // Neither side is a multiple of eight, so the JPEG ends in partly filled blocks at the
        // right and bottom.
        QTest::newRow("jpeg") << QSize(482, 361) << QByteArray("jpeg") << 0 << false << QSizeF() << true;
        // libjpeg scales by eighths while decoding. 1400 of 2048 lies between five eighths (1280)
        // and six eighths (1536), so a second scaling step is needed and the result is not decoded
        // in place.
        QTest::newRow("jpeg scaled after decoding")
            << QSize(2048, 1536) << QByteArray("jpeg") << 1400 << false << QSizeF() << false;
        // 800 of 1600 is exactly four eighths, so libjpeg reaches the target size by itself and
        // can write straight into the final bitmap.
        QTest::newRow("jpeg scaled by libjpeg alone")
            << QSize(1600, 1200) << QByteArray("jpeg") << 800 << false << QSizeF() << true;
        QTest::newRow("grey jpeg") << QSize(480, 360) << QByteArray("jpeg") << 0 << true << QSizeF() << false;
        QTest::newRow("rounded tile")
            << QSize(480, 360) << QByteArray("jpeg") << 0 << false << QSizeF(112.67, 112.67) << true;
    }
    void bitmapsOutliveTheirCache()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(int, maxPixelSize);
        QFETCH(bool, grey);
        QFETCH(QSizeF, frame);
        QFETCH(bool, decodedInPlace);
        QImage source = TestImageServer::picture(size.width(), size.height());
        // An 8-bit grey image is written as a JPEG with a single channel, which takes another way
        // through the decoder than a colour one.
        if (grey)
            source = source.convertToFormat(QImage::Format_Grayscale8);
        const QByteArray bytes = TestImageServer::encode(source, format.constData());
        m_server->serve(QStringLiteral("/kept"), bytes);

        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        // The target size comes from the decoder's own rule, so the reference and the loaded
        // picture are scaled to the same dimensions; what is compared is the pixels.
        const QSize target = ImageDecoder::scaledSizeFor(size, maxPixelSize);
        if (target != size)
            reader.setScaledSize(target);
        // QImage equality includes the pixel format, so the reference is brought to RGB32 before
        // it is compared.
        QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!expected.isNull());
        ImageRequest request{m_server->url(QStringLiteral("/kept")), maxPixelSize};
        if (!frame.isEmpty()) {
            request.cornerRadius = 8;
            request.frame = frame;
            expected = roundedCrop(expected, frame, 8);
        }
        expected = expected.copy(); // its pixels on the heap, whatever roundedCrop did
        // This looks at the decoder without the loader, and before any rounding. That is why the
        // rounded tile row expects true: its uncut JPEG is decoded in place.
        QCOMPARE(isOnOwnPages(ImageDecoder().decode(bytes, maxPixelSize).image), decodedInPlace);

        QImage shown;
        {
            // The inner block ends the loader's life while shown stays, so the comparison after it
            // reads pixels whose cache and loader are both gone.
            ImageLoader loader(settings());
            Results results;
            loader.load(request, &results, results.callback());
            QTRY_COMPARE(results.list.size(), 1);
            shown = results.list[0].image;
            QCOMPARE(shown, expected);
            // Here size alone decides. A large PNG is not decoded in place, yet the bitmap the
            // loader hands out must still be on pages of its own; a small icon must not be.
            QCOMPARE(isOnOwnPages(shown), shown.sizeInBytes() >= kOwnPagesMinBytes);
            loader.memoryCache().clear();
            QCOMPARE(shown, expected);
        }
        QCOMPARE(shown, expected);
        // The copy shares its pixels until fill() makes it detach. Were the fill to write into the
        // shared memory, shown would turn red too.
        QImage drawnOn = shown;
        drawnOn.fill(Qt::red);
        QCOMPARE(shown, expected);
        QCOMPARE(drawnOn.pixelColor(0, 0), QColor(Qt::red));
    }

    void sameAddressSharesOneDownload()
    {
        m_server->serve(QStringLiteral("/b.jpg"), TestImageServer::encode(TestImageServer::picture(800, 600), "jpeg"));
        // With the answer held back, all three loads are made while the one download is still
        // open; otherwise it might finish early and the later loads would be served from a cache.
        m_server->hold(true);
        ImageLoader loader(settings());
        const QUrl url = m_server->url(QStringLiteral("/b.jpg"));
        Results a, b, c;
        loader.load({url, 200}, &a, a.callback());
        loader.load({url, 200}, &b, b.callback());
        loader.load({url, 80}, &c, c.callback());
        QTRY_COMPARE(m_server->waiting(), 1);
        // The two loads of 200 share one decode job and the load of 80 has its own, while all
        // three hang on the single request.
        QCOMPARE(loader.pendingJobs(), 2); // one per size
        m_server->hold(false);
        QTRY_COMPARE(a.list.size() + b.list.size() + c.list.size(), 3);
        QCOMPARE(a.list[0].image.size(), QSize(200, 150));
        QCOMPARE(b.list[0].image.size(), QSize(200, 150));
        QCOMPARE(c.list[0].image.size(), QSize(80, 60));
        QCOMPARE(m_server->requests(QStringLiteral("/b.jpg")), 1);
        QCOMPARE(loader.pendingJobs(), 0);
    }

    void diskCacheOutlivesTheLoader()
    {
        m_server->serve(QStringLiteral("/c.png"), TestImageServer::encode(TestImageServer::picture(300, 300), "png"));
        const QUrl url = m_server->url(QStringLiteral("/c.png"));
        {
            ImageLoader loader(settings());
            Results r;
            loader.load({url, 100}, &r, r.callback());
            QTRY_COMPARE(r.list.size(), 1);
            QVERIFY(r.list[0].ok());
        }
        // A new loader starts with an empty memory cache but the same disk folder, so whatever it
        // delivers without a request must come from disk.
        ImageLoader fresh(settings());
        Results same, other;
        fresh.load({url, 100}, &same, same.callback());
        // Size 0 has to give 300x300, which works only if the disk keeps the downloaded bytes and
        // not the 100-pixel bitmap made from them.
        fresh.load({url, 0}, &other, other.callback()); // the kept download serves any size
        QTRY_COMPARE(same.list.size() + other.list.size(), 2);
        QCOMPARE(same.list[0].image.size(), QSize(100, 100));
        QCOMPARE(other.list[0].image.size(), QSize(300, 300));
        QCOMPARE(m_server->requests(QStringLiteral("/c.png")), 1);
        QCOMPARE(fresh.downloadsStarted(), 0);
    }

    void localFilesStayOutOfTheDiskCache()
    {
        const QString path = writeLocal(QStringLiteral("big.jpg"), TestImageServer::picture(4000, 3000), "jpeg");
        ImageLoader loader(settings());
        Results r;
        // The third value marks the request as local. The file lies under the app folder, so the
        // address rule lets it through.
        const ImageRequest request{QUrl::fromLocalFile(path), 300, true};
        loader.load(request, &r, r.callback());
        QTRY_COMPARE(r.list.size(), 1);
        QVERIFY2(r.list[0].ok(), qPrintable(r.list[0].error));
        QCOMPARE(r.list[0].image.size(), QSize(300, 225));
        QVERIFY(loader.cached(request));
        // The bitmap is held in memory only; a copy on disk would merely duplicate a file that is
        // already there.
        QCOMPARE(QDir(settings().diskFolder).entryList(QDir::Files).size(), 0);
    }

    // The limit applies to the longer side and the other follows: 600x1200 at 160 becomes 80x160.
    // A limit of 0, or one not below the longer side, leaves the size alone.
    void decodesDownToTheRequestedSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("maxPixelSize");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("jpeg landscape") << QSize(4000, 3000) << QByteArray("jpeg") << 300 << QSize(300, 225);
        QTest::newRow("png portrait") << QSize(600, 1200) << QByteArray("png") << 160 << QSize(80, 160);
        QTest::newRow("no size keeps full") << QSize(640, 480) << QByteArray("png") << 0 << QSize(640, 480);
        QTest::newRow("smaller never grows") << QSize(100, 50) << QByteArray("png") << 300 << QSize(100, 50);
        QTest::newRow("exact") << QSize(288, 288) << QByteArray("webp") << 288 << QSize(288, 288);
    }
    void decodesDownToTheRequestedSize()
    {
        QFETCH(QSize, source);
        QFETCH(QByteArray, format);
        QFETCH(int, maxPixelSize);
        QFETCH(QSize, expected);
        const DecodedImage decoded = ImageDecoder().decode(
            TestImageServer::encode(TestImageServer::picture(source.width(), source.height()), format), maxPixelSize);
        QVERIFY2(decoded.ok(), qPrintable(decoded.error));
        QCOMPARE(decoded.image.size(), expected);
    }

    void decodingAppliesOrientationAndRefusesOtherFormats()
    {
        // A sideways JPEG comes out upright.
        QByteArray rotated;
        {
            QBuffer buffer(&rotated);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            // The JPEG writer stores this as an EXIF orientation and leaves the pixels at 200x100,
            // so only a decoder that applies the tag returns 100x200.
            writer.setTransformation(QImageIOHandler::TransformationRotate90);
            QVERIFY(writer.write(TestImageServer::picture(200, 100)));
        }
        const DecodedImage upright = ImageDecoder().decode(rotated, 0);
        QCOMPARE(upright.image.size(), QSize(100, 200));

        // This is a well-formed SVG, so it has to be refused for its format and not because it is
        // broken.
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
        QVERIFY(!ImageDecoder().decode(svg, 0).ok());
        QVERIFY(!ImageDecoder().decode("not an image at all", 0).ok());
        QVERIFY(!ImageDecoder().decode({}, 0).ok());
    }

    void nothingDecodesOnTheGuiThread()
    {
        auto decoder = std::make_shared<ThreadRecordingDecoder>();
        m_server->serve(QStringLiteral("/d.png"), TestImageServer::encode(TestImageServer::picture(120, 90), "png"));
        const QString local = writeLocal(QStringLiteral("l.png"), TestImageServer::picture(50, 50));
        {
            // A separate loader with its own decoder fetches the picture first. The loader under
            // test then finds it on disk, and this first decode is not among those recorded.
            ImageLoader warm(settings());
            Results r;
            warm.load({m_server->url(QStringLiteral("/d.png")), 0}, &r, r.callback());
            QTRY_COMPARE(r.list.size(), 1);
        }
        ImageLoader loader(settings(), decoder);
        Results r;
        loader.load({m_server->url(QStringLiteral("/d.png")), 0}, &r, r.callback());      // from disk
        loader.load({m_server->url(QStringLiteral("/d.png")), 60}, &r, r.callback());     // another size
        loader.load({QUrl::fromLocalFile(local), 20, true}, &r, r.callback());           // a file
        m_server->serve(QStringLiteral("/e.png"), TestImageServer::encode(TestImageServer::picture(30, 30), "png"));
        loader.load({m_server->url(QStringLiteral("/e.png")), 0}, &r, r.callback());     // a download
        QTRY_COMPARE(r.list.size(), 4);
        for (const ImageResult &result : std::as_const(r.list))
            QVERIFY2(result.ok(), qPrintable(result.error));
        // Four requests, four decodes: the two sizes of /d.png are decoded separately and nothing
        // comes from memory. The exact count also shows that the recording decoder was really the
        // one in use, without which the loop below would prove nothing.
        QCOMPARE(decoder->threads().size(), 4);
        for (QThread *t : decoder->threads())
            QVERIFY(t != QThread::currentThread());
    }

    void cancellingStopsTheDownloadAndTheCallback()
    {
        m_server->serve(QStringLiteral("/f.png"), TestImageServer::encode(TestImageServer::picture(64, 64), "png"));
        m_server->hold(true);
        ImageLoader loader(settings());
        Results r;
        const quint64 ticket = loader.load({m_server->url(QStringLiteral("/f.png")), 0}, &r, r.callback());
        // Cancelling waits until the request has reached the server, so the test covers stopping a
        // running download and not one that never began.
        QTRY_COMPARE(m_server->waiting(), 1);
        loader.cancel(ticket);
        // Dropping the callback is not enough: the server must see the connection close, as no one
        // else wants this picture.
        QTRY_COMPARE(m_server->hungUp(), 1);
        QCOMPARE(loader.pendingJobs(), 0);
        m_server->hold(false);
        // A callback that must not come cannot be waited for. A complete later download gives a
        // stray one time to arrive before the list is checked; the hold is lifted first so that
        // this download gets its answer.
        QVERIFY(loadedAfter(loader, QStringLiteral("/f-after.png")));
        QCOMPARE(r.list.size(), 0);
        QVERIFY(!loader.cached({m_server->url(QStringLiteral("/f.png")), 0}));
    }

    void cancellingOneOfTwoKeepsTheOther()
    {
        m_server->serve(QStringLiteral("/g.png"), TestImageServer::encode(TestImageServer::picture(64, 64), "png"));
        m_server->hold(true);
        ImageLoader loader(settings());
        const QUrl url = m_server->url(QStringLiteral("/g.png"));
        Results gone, kept, otherSize;
        // The first two loads share a job and the third has its own, all on one download.
        // Cancelling the first leaves its job alive for kept, while cancelling the third ends that
        // job.
        const quint64 ticket = loader.load({url, 0}, &gone, gone.callback());
        loader.load({url, 0}, &kept, kept.callback());
        const quint64 otherTicket = loader.load({url, 32}, &otherSize, otherSize.callback());
        QTRY_COMPARE(m_server->waiting(), 1);
        loader.cancel(ticket);
        loader.cancel(otherTicket); // its job is gone, the shared download is not
        m_server->hold(false);
        QTRY_COMPARE(kept.list.size(), 1);
        QVERIFY(kept.list[0].ok());
        QVERIFY(loadedAfter(loader, QStringLiteral("/g-after.png")));
        QCOMPARE(gone.list.size(), 0);
        QCOMPARE(otherSize.list.size(), 0);
        // The connection must stay open through both cancels, because one request still needs its
        // bytes.
        QCOMPARE(m_server->hungUp(), 0);
    }

    void failuresReportErrorsAndCacheNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("maxDownload");
        QTest::newRow("not found") << 404 << QByteArray("missing") << qint64(1 << 20);
        // The body is a valid PNG, so this row fails only if the status is looked at before the
        // content.
        QTest::newRow("server error with image body")
            << 500 << TestImageServer::encode(TestImageServer::picture(8, 8), "png") << qint64(1 << 20);
        QTest::newRow("not an image") << 200 << QByteArray("<html>hello</html>") << qint64(1 << 20);
        QTest::newRow("empty") << 200 << QByteArray() << qint64(1 << 20);
        // The limit is 1000 bytes here instead of 1 MiB, and the encoded 400x400 picture is larger
        // than that.
        QTest::newRow("too large")
            << 200 << TestImageServer::encode(TestImageServer::picture(400, 400), "png") << qint64(1000);
    }
    void failuresReportErrorsAndCacheNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, maxDownload);
        m_server->serve(QStringLiteral("/h"), TestImageServer::Answer{status, body, {}});
        ImageLoaderSettings s = settings();
        s.maxDownloadBytes = maxDownload;
        ImageLoader loader(s);
        Results r;
        const ImageRequest request{m_server->url(QStringLiteral("/h")), 0};
        loader.load(request, &r, r.callback());
        QTRY_COMPARE(r.list.size(), 1);
        QVERIFY(!r.list[0].ok());
        QVERIFY(!r.list[0].error.isEmpty());
        QVERIFY(!loader.cached(request));
        // A second cache object on the same folder counts what was really written to disk. Bytes
        // that turned out not to be an image must not stay there, or later loads would keep
        // failing on them.
        QCOMPARE(ImageDiskCache(s.diskFolder, s.diskBytes, s.diskExpiryMs).totalBytes(), 0);
        // A failure is not remembered: the next view asks again.
        Results again;
        loader.load(request, &again, again.callback());
        QTRY_COMPARE(again.list.size(), 1);
        // Exactly two requests for two loads also shows that the loader does not repeat a failed
        // download by itself.
        QCOMPARE(m_server->requests(QStringLiteral("/h")), 2);
    }

    void redirectsFollowTheSameRule()
    {
        const QByteArray png = TestImageServer::encode(TestImageServer::picture(16, 16), "png");
        m_server->serve(QStringLiteral("/real.png"), png);
        m_server->serve(QStringLiteral("/hop"), TestImageServer::Answer{
            302, {}, m_server->url(QStringLiteral("/real.png")).toEncoded()});
        // The first address is allowed but the redirect leads to plain http on a host that is not
        // this machine, so the rule must be applied to the target as well.
        m_server->serve(QStringLiteral("/away"), TestImageServer::Answer{302, {}, "http://example.invalid/x.png"});
        ImageLoader loader(settings());
        Results ok, refused;
        loader.load({m_server->url(QStringLiteral("/hop")), 0}, &ok, ok.callback());
        loader.load({m_server->url(QStringLiteral("/away")), 0}, &refused, refused.callback());
        QTRY_COMPARE(ok.list.size() + refused.list.size(), 2);
        QVERIFY(ok.list[0].ok());
        QVERIFY(!refused.list[0].ok());
    }

    void memoryLimitEvictsLeastRecentlyUsed()
    {
        const QImage image = TestImageServer::picture(100, 100); // 40,000 bytes as RGB32
        ImageMemoryCache cache(100'000, 0);
        // Two pictures take 80,000 bytes and a third would make 120,000, over the limit of
        // 100,000. One has to go, and the get() below makes that b and not the older a.
        cache.insert(QStringLiteral("a"), image);
        cache.insert(QStringLiteral("b"), image);
        QVERIFY(cache.get(QStringLiteral("a"))); // a is now the most recent
        cache.insert(QStringLiteral("c"), image);
        QVERIFY(cache.contains(QStringLiteral("a")));
        QVERIFY(!cache.contains(QStringLiteral("b")));
        QVERIFY(cache.contains(QStringLiteral("c")));
        QVERIFY(cache.totalBytes() <= 100'000);
        // Larger than the whole limit: not kept, and nothing else is lost.
        cache.insert(QStringLiteral("huge"), TestImageServer::picture(400, 400));
        QVERIFY(!cache.contains(QStringLiteral("huge")));
        QVERIFY(cache.contains(QStringLiteral("a")));
    }

    void memoryEntriesExpireWhenUnused()
    {
        qint64 now = 1'000'000;
        // The clock is passed in and reads now by reference, so the test moves time forward
        // without waiting.
        ImageMemoryCache cache(1 << 20, 600'000, [&now] { return now; });
        cache.insert(QStringLiteral("a"), TestImageServer::picture(10, 10));
        cache.insert(QStringLiteral("b"), TestImageServer::picture(10, 10));
        now += 400'000;
        QVERIFY(cache.get(QStringLiteral("a"))); // use extends a
        // At this point a was last used 300,000 ms ago and b 700,000 ms ago. With an expiry of
        // 600,000 only b is too old, although both were inserted together.
        now += 300'000;
        QVERIFY(cache.get(QStringLiteral("a")));
        QVERIFY(!cache.get(QStringLiteral("b")));
    }

    void diskLimitAndExpiryEvict()
    {
        qint64 now = 1'000'000;
        const QString folder = m_dir.filePath(QStringLiteral("lru"));
        const QByteArray kb(1000, 'x');
        {
            // The limit of 2500 bytes holds two entries of 1000 but not three. Each step moves the
            // clock by 10 ms so that the order of use is clear.
            ImageDiskCache disk(folder, 2500, 90LL * 24 * 3600 * 1000, [&now] { return now; });
            QVERIFY(disk.put(QStringLiteral("a"), kb));
            now += 10;
            QVERIFY(disk.put(QStringLiteral("b"), kb));
            now += 10;
            QVERIFY(disk.get(QStringLiteral("a"))); // b is now the oldest
            now += 10;
            QVERIFY(disk.put(QStringLiteral("c"), kb));
            // Adding c brought the total to 3000, so b, the entry unused for longest, was removed
            // and 2000 remain.
            QCOMPARE(disk.totalBytes(), 2000);
            QVERIFY(disk.get(QStringLiteral("a")));
            QVERIFY(!disk.get(QStringLiteral("b")));
            // An entry larger than the whole limit is refused and pushes nothing out: a and c
            // still have their files.
            QVERIFY(!disk.put(QStringLiteral("huge"), QByteArray(3000, 'y')));
            QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
        }
        // A new instance reads the folder, keeps the use order, and drops what expired.
        now += 90LL * 24 * 3600 * 1000;
        ImageDiskCache later(folder, 2500, 90LL * 24 * 3600 * 1000, [&now] { return now; });
        QCOMPARE(later.totalBytes(), 2000);
        // By the test clock a was last used exactly 90 days ago, which already counts as expired.
        // Both entries are still counted on opening; asking for a removes it, and the total falls
        // to 1000.
        QVERIFY(!later.get(QStringLiteral("a")));
        QCOMPARE(later.totalBytes(), 1000);
        // A smaller limit trims at once.
        later.setLimits(500, 90LL * 24 * 3600 * 1000);
        // The 1000 bytes still counted exceed the new limit of 500, so the entry goes without any
        // put() or get() to trigger it.
        QCOMPARE(later.totalBytes(), 0);
    }

    void appSettingsFollowTheCompositionRoot()
    {
        const ImageLoaderSettings s = ImageLoaderSettings::forApp(QStringLiteral("/caches"), {QStringLiteral("/a")});
        // 256 MiB. The figures are written out here and not taken from the settings code, so
        // changing an app default has to be a deliberate change in both places.
        QCOMPARE(s.diskBytes, 268'435'456);
        QCOMPARE(s.diskExpiryMs, 90LL * 24 * 3600 * 1000);
        QCOMPARE(s.memoryExpiryMs, 600'000);
        QCOMPARE(s.downloadTimeoutMs, 30'000);
        // The memory limit depends on the machine, so it is checked as a quarter of physical
        // memory; the next check rules out that the size was read as zero.
        QCOMPARE(s.memoryBytes, ImageLoaderSettings::physicalMemoryBytes() / 4);
        QVERIFY(s.memoryBytes > 0);
        QVERIFY(s.diskFolder.startsWith(QStringLiteral("/caches/")));
        QCOMPARE(s.localRoots, QStringList{QStringLiteral("/a")});
    }
};

// Runs on a QCoreApplication, so no display is needed. The GUI thread of these tests is the main
// thread that runs the event loop.
QTEST_GUILESS_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
