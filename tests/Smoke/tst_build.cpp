#include <QtTest>

// Keeps the suite runnable while the tree is being filled in.
class TstBuild : public QObject {
    Q_OBJECT
private slots:
    void toolchain() { QVERIFY(QT_VERSION >= QT_VERSION_CHECK(6, 4, 0)); }
};

QTEST_GUILESS_MAIN(TstBuild)
#include "tst_build.moc"
