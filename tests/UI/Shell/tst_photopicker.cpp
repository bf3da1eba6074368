// Qt Quick tests of the photo picker (the picker/ folder): its library sheet
// over real image files, the choice handed over, cancelling, and a sheet
// that cannot be built.
#include "Support/QuickSetup.h"
#include "Images/TestImages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)

// The library folders the tests show, made once per run.
class PickerFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString library READ library CONSTANT)
    Q_PROPERTY(QString emptyFolder READ emptyFolder CONSTANT)
    Q_PROPERTY(bool hasHeic READ hasHeic CONSTANT)

public:
    PickerFixture()
    {
        using namespace testimages;
        // "n0" is the newest; each older one a minute before the last.
        writeAged(QStringLiteral("n0.jpg"), 0, [](const QString &p) {
            return writeImage(quadrants({2400, 1600}), p, "jpeg");
        });
        // Stored on its side, shown upright through its EXIF orientation.
        writeAged(QStringLiteral("n1.jpg"), 1, [](const QString &p) {
            return writeImage(storedForOrientation(quadrants({800, 1200}), 6), p, "jpeg")
                && writeExif(p, ExifEntries{6, {}, {}, false, {}});
        });
        m_hasHeic = canWriteHeic();
        if (m_hasHeic)
            writeAged(QStringLiteral("n2.heic"), 2, [](const QString &p) { return writeHeic(quadrants({1200, 800}), p); });
        writeAged(QStringLiteral("n3.png"), 3, [](const QString &p) { return writeImage(quadrants({600, 900}), p, "png"); });
        writeAged(QStringLiteral("n4.jpg"), 4, [](const QString &p) { return writeImage(quadrants({900, 600}), p, "jpeg"); });
        writeAged(QStringLiteral("n5.jpg"), 5, [](const QString &p) { return writeImage(quadrants({700, 700}), p, "jpeg"); });
        writeAged(QStringLiteral("n6.jpg"), 6, [](const QString &p) { return writeFile(p, "not a picture at all"); });
        QDir().mkpath(emptyFolder());
    }

    QString library() const { return m_dir.filePath(QStringLiteral("Pictures")); }
    QString emptyFolder() const { return m_dir.filePath(QStringLiteral("Empty")); }
    bool hasHeic() const { return m_hasHeic; }
    Q_INVOKABLE QUrl fileUrl(const QString &name) const { return QUrl::fromLocalFile(QDir(library()).filePath(name)); }

private:
    template <typename Write>
    void writeAged(const QString &name, int minutesOld, Write write)
    {
        QDir().mkpath(library());
        const QString path = QDir(library()).filePath(name);
        QFile file(path);
        if (!write(path) || !file.open(QIODevice::ReadWrite)
            || !file.setFileTime(QDateTime::currentDateTime().addSecs(-60LL * minutesOld),
                                 QFileDevice::FileModificationTime))
            qFatal("could not write %s", qPrintable(name));
    }

    QTemporaryDir m_dir;
    bool m_hasHeic = false;
};

struct Hooks : brelic::testing::QuickHooks {
    void engine(QQmlEngine *) override
    {
        qmlRegisterSingletonInstance("Brelic.PickerFixture", 1, 0, "PickerFixture", &m_fixture);
    }

private:
    PickerFixture m_fixture;
};

BRELIC_QUICK_TEST_MAIN_WITH(photopicker, Hooks)

#include "tst_photopicker.moc"
