// Renders QML pages or single components at 390 x 844 logical pixels, device
// pixel ratio 2, and writes one PNG per picture.
//
//   brelic-pictures [--out DIR] [--settle MS] [--probe X,Y,#RRGGBB] PAGE.qml|DIR ...
//   brelic-pictures [--out DIR] [--settle MS] --component Brelic.Components/GoldButton
//                   [--props '{"text":"Continue","loading":true}'] [--name NAME]
//
// A directory stands for every *Page.qml file in it. A page may declare
// `property int settleMs` to wait longer (or shorter) before the grab, and
// `property var missingFaces` naming faces it shows missing on purpose.
// Animations run on a clock of fixed 16 ms steps, never faster than real
// time, so a picture does not depend on how busy the machine is (pauses alone
// run in real time, as Qt times them); the grab
// waits until every finite animation of the page has ended. Text is drawn
// with grey anti-aliasing, as on a phone. Exits non-zero when nothing was
// rendered or any picture failed, including a page that logs a missing face
// or symbol font.

#include <QAnimationDriver>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include "UI/Theme/Fonts.h"

#include <algorithm>
#include <optional>

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_RootPlugin)

namespace {

constexpr int kWidth = 390;
constexpr int kHeight = 844;
constexpr qreal kRatio = 2.0;

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitExposed(QQuickView &view, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!view.isExposed() && t.elapsed() < timeoutMs)
        wait(20);
    return view.isExposed();
}

// Animation time: advanced only by step(), 16 ms at a time.
class StepClock : public QAnimationDriver {
public:
    qint64 elapsed() const override { return m_now; }
    void step(int ms)
    {
        m_now += ms;
        advance();
    }

protected:
    void start() override
    {
        // The timer adds this clock to where it left off.
        m_now = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
};

// QML warnings (a failed binding, an unknown name) while a picture renders fail it:
// the picture would show something other than the control. So does a missing
// face or symbol font, unless the page names the face as missing on purpose.
int g_qmlWarnings = 0;
QStringList g_fontProblems;
QStringList g_allowedMissingFaces;
QtMessageHandler g_previousHandler = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromQml = context.file && (QByteArray(context.file).startsWith("qrc:")
                                          || QByteArray(context.file).startsWith("file:")
                                          || QByteArray(context.file).startsWith("pictures:"));
    if (type >= QtWarningMsg && type != QtInfoMsg
        && (fromQml || message.contains(QLatin1String(".qml:"))))
        ++g_qmlWarnings;
    const QByteArray category(context.category ? context.category : "");
    if (type >= QtWarningMsg && (category == "com.tavisto.shared.Fonts" || category == "com.tavisto.shared.SystemSymbol")) {
        bool allowed = false;
        for (const QString &face : std::as_const(g_allowedMissingFaces))
            allowed = allowed || message.contains(QLatin1Char('"') + face + QLatin1Char('"'));
        if (!allowed)
            g_fontProblems.append(message);
    }
    g_previousHandler(type, context, message);
}

StepClock *g_clock = nullptr;

// Runs `ms` of animation time in 16 ms steps; real time is let pass at least as
// fast, so timers and loads keep their pace.
void runClock(int ms)
{
    QElapsedTimer real;
    real.start();
    for (int t = 16; t <= ms; t += 16) {
        g_clock->step(16);
        const qint64 ahead = t - real.elapsed();
        if (ahead > 0)
            wait(int(ahead));
        else
            QCoreApplication::processEvents();
    }
}

// A declared animation of finite length that is still running.
bool finiteAnimationRunning(QObject *root)
{
    const auto all = root->findChildren<QObject *>();
    for (QObject *o : all) {
        if (o->inherits("QQuickAbstractAnimation") && o->property("running").toBool()
            && o->property("loops").toInt() >= 0)
            return true;
    }
    return false;
}

// Steps the clock until the page's finite animations have ended (five seconds
// at most: a longer one is held, not waited for). While only pauses run, Qt
// stops the clock and times them in real time, so real time passes then.
void drainAnimations(QObject *root)
{
    for (int t = 0; t < 5000 && finiteAnimationRunning(root); t += 16) {
        if (g_clock->isRunning()) {
            g_clock->step(16);
            QCoreApplication::processEvents();
        } else {
            wait(16);
        }
    }
}

// A picture that is one flat colour means nothing drew.
bool isFlat(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

// A colour the picture must have at a point (logical pixels).
struct Probe {
    QPointF at;
    QColor color;
};
std::optional<Probe> g_probe;

struct Picture {
    QString name;
    QUrl page;           // a page file, or
    QString component;   // "Module.Name/Type"
    QVariantMap props;
};

QString wrapperFor(const QString &component)
{
    const qsizetype slash = component.lastIndexOf(QLatin1Char('/'));
    const QString module = component.left(slash);
    const QString type = component.mid(slash + 1);
    return QStringLiteral("import QtQuick\nimport Brelic.Theme\nimport %1\n"
                          "Rectangle {\n  property int settleMs: -1\n  color: Theme.ink\n"
                          "  property Component target: Component { %2 {} }\n}\n")
        .arg(module, type);
}

bool render(QQmlEngine &engine, const Picture &picture, const QString &outDir, int defaultSettle)
{
    // Declared before the view, so the component outlives the objects it made.
    std::unique_ptr<QQmlComponent> wrapper;
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setColor(QColor(11, 10, 8));
    view.resize(kWidth, kHeight);

    if (!picture.component.isEmpty()) {
        wrapper = std::make_unique<QQmlComponent>(&engine);
        wrapper->setData(wrapperFor(picture.component).toUtf8(),
                         QUrl(QStringLiteral("pictures:/%1.qml").arg(picture.name)));
        auto *root = qobject_cast<QQuickItem *>(wrapper->create());
        if (!root) {
            err() << picture.name << ": " << wrapper->errorString() << Qt::endl;
            return false;
        }
        auto *target = root->property("target").value<QQmlComponent *>();
        QObject *made = target ? target->createWithInitialProperties(picture.props, engine.rootContext()) : nullptr;
        auto *item = qobject_cast<QQuickItem *>(made);
        if (!item) {
            err() << picture.name << ": cannot create " << picture.component << ": "
                  << (target ? target->errorString() : QString()) << Qt::endl;
            delete made;
            delete root;
            return false;
        }
        item->setParentItem(root);
        item->setParent(root);
        if (!picture.props.contains(QStringLiteral("width")))
            item->setWidth(qMin<qreal>(item->implicitWidth() > 0 ? item->implicitWidth() : kWidth - 32, kWidth - 32));
        root->setWidth(kWidth);
        root->setHeight(kHeight);
        item->setX((kWidth - item->width()) / 2);
        item->setY((kHeight - item->height()) / 2);
        view.setContent(QUrl(), nullptr, root);
    } else {
        view.setSource(picture.page);
        if (view.status() != QQuickView::Ready || !view.rootObject()) {
            for (const auto &e : view.errors())
                err() << e.toString() << Qt::endl;
            return false;
        }
    }

    // Faces the page shows missing on purpose.
    g_allowedMissingFaces = view.rootObject()->property("missingFaces").toStringList();
    g_fontProblems.erase(std::remove_if(g_fontProblems.begin(), g_fontProblems.end(),
                                        [](const QString &m) {
                                            for (const QString &face : std::as_const(g_allowedMissingFaces)) {
                                                if (m.contains(QLatin1Char('"') + face + QLatin1Char('"')))
                                                    return true;
                                            }
                                            return false;
                                        }),
                         g_fontProblems.end());
    view.show();
    view.requestActivate();
    if (!waitExposed(view, 10000)) {
        err() << picture.name << ": the window never showed" << Qt::endl;
        return false;
    }
    int settle = defaultSettle;
    const QVariant own = view.rootObject()->property("settleMs");
    if (own.isValid() && own.toInt() >= 0)
        settle = own.toInt();
    runClock(settle);
    drainAnimations(view.rootObject());

    const QImage image = view.grabWindow();
    if (g_qmlWarnings > 0) {
        err() << picture.name << ": " << g_qmlWarnings << " QML warning(s)" << Qt::endl;
        return false;
    }
    if (!g_fontProblems.isEmpty()) {
        err() << picture.name << ": " << g_fontProblems.join(QStringLiteral("; ")) << Qt::endl;
        return false;
    }
    if (image.isNull()) {
        err() << picture.name << ": the grab failed" << Qt::endl;
        return false;
    }
    const QSize expected(qRound(kWidth * kRatio), qRound(kHeight * kRatio));
    if (image.size() != expected) {
        err() << picture.name << ": grabbed " << image.width() << "x" << image.height() << ", expected "
              << expected.width() << "x" << expected.height() << Qt::endl;
        return false;
    }
    if (isFlat(image)) {
        err() << picture.name << ": nothing drew" << Qt::endl;
        return false;
    }
    if (g_probe) {
        const QColor seen = image.pixelColor((g_probe->at * kRatio).toPoint());
        if (seen.rgb() != g_probe->color.rgb()) {
            err() << picture.name << ": " << seen.name() << " at " << g_probe->at.x() << "," << g_probe->at.y()
                  << ", expected " << g_probe->color.name() << Qt::endl;
            return false;
        }
    }
    const QString path = QDir(outDir).filePath(picture.name + QStringLiteral(".png"));
    if (!image.save(path, "PNG")) {
        err() << picture.name << ": cannot write " << path << Qt::endl;
        return false;
    }
    QTextStream(stdout) << path << Qt::endl;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Every picture at ratio 2, whatever the screen says.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kRatio));
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Grey anti-aliasing, as a phone draws text, and one thread: the clock below
    // drives every animation.
    qputenv("QSG_DISTANCEFIELD_ANTIALIASING", "gray");
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    g_previousHandler = qInstallMessageHandler(countWarnings);
    // Installed before the first window, so the scene graph's own driver stays out.
    StepClock clock;
    clock.install();
    g_clock = &clock;
    brelic::ui::Fonts::registerBundled();
    QGuiApplication::setApplicationName(QStringLiteral("brelic-pictures"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders QML pages and components to PNG."));
    parser.addHelpOption();
    QCommandLineOption outOpt(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."),
                              QStringLiteral("dir"), QStringLiteral(BRELIC_SHOTS_DIR));
    QCommandLineOption settleOpt(QStringLiteral("settle"), QStringLiteral("Milliseconds to wait before grabbing."),
                                 QStringLiteral("ms"), QStringLiteral("1600"));
    QCommandLineOption componentOpt(QStringLiteral("component"),
                                    QStringLiteral("A component to render, as Module.Name/Type."),
                                    QStringLiteral("type"));
    QCommandLineOption propsOpt(QStringLiteral("props"), QStringLiteral("The component's properties as JSON."),
                                QStringLiteral("json"), QStringLiteral("{}"));
    QCommandLineOption nameOpt(QStringLiteral("name"), QStringLiteral("File name (without .png) of the component picture."),
                               QStringLiteral("name"));
    QCommandLineOption importOpt(QStringLiteral("import"), QStringLiteral("An extra QML import path."),
                                 QStringLiteral("path"));
    QCommandLineOption probeOpt(QStringLiteral("probe"), QStringLiteral("A colour each picture must have at a point."),
                                QStringLiteral("x,y,#rrggbb"));
    parser.addOptions({outOpt, settleOpt, componentOpt, propsOpt, nameOpt, importOpt, probeOpt});
    parser.addPositionalArgument(QStringLiteral("pages"), QStringLiteral("Page files or folders of *Page.qml files."));
    parser.process(app);

    if (parser.isSet(probeOpt)) {
        const QStringList parts = parser.value(probeOpt).split(QLatin1Char(','));
        const QColor color(parts.value(2));
        if (parts.size() != 3 || !color.isValid()) {
            err() << "--probe takes x,y,#rrggbb" << Qt::endl;
            return 2;
        }
        g_probe = Probe{QPointF(parts[0].toDouble(), parts[1].toDouble()), color};
    }

    QList<Picture> pictures;
    if (parser.isSet(componentOpt)) {
        const QString component = parser.value(componentOpt);
        if (!component.contains(QLatin1Char('/'))) {
            err() << "--component takes Module.Name/Type" << Qt::endl;
            return 2;
        }
        QJsonParseError jsonError;
        const QJsonDocument doc = QJsonDocument::fromJson(parser.value(propsOpt).toUtf8(), &jsonError);
        if (jsonError.error != QJsonParseError::NoError || !doc.isObject()) {
            err() << "--props is not a JSON object: " << jsonError.errorString() << Qt::endl;
            return 2;
        }
        const QString name = parser.isSet(nameOpt) ? parser.value(nameOpt) : component.section(QLatin1Char('/'), -1);
        pictures.append({name, {}, component, doc.object().toVariantMap()});
    }
    for (const QString &arg : parser.positionalArguments()) {
        const QFileInfo info(arg);
        if (info.isDir()) {
            const QDir dir(info.absoluteFilePath());
            for (const QString &file : dir.entryList({QStringLiteral("*Page.qml")}, QDir::Files, QDir::Name))
                pictures.append({QFileInfo(file).completeBaseName(), QUrl::fromLocalFile(dir.filePath(file)), {}, {}});
        } else if (info.isFile()) {
            pictures.append({info.completeBaseName(), QUrl::fromLocalFile(info.absoluteFilePath()), {}, {}});
        } else {
            err() << arg << ": no such page or folder" << Qt::endl;
            return 2;
        }
    }
    if (pictures.isEmpty()) {
        err() << "nothing to render" << Qt::endl;
        return 2;
    }

    const QString outDir = parser.value(outOpt);
    if (!QDir().mkpath(outDir)) {
        err() << "cannot create " << outDir << Qt::endl;
        return 2;
    }
    const int settle = parser.value(settleOpt).toInt();

    int failed = 0;
    for (const Picture &picture : std::as_const(pictures)) {
        // A fresh engine per picture, so one page's state cannot leak into the next.
        g_qmlWarnings = 0;
        g_fontProblems.clear();
        g_allowedMissingFaces.clear();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral(BRELIC_QML_DIR));
        if (parser.isSet(importOpt))
            engine.addImportPath(parser.value(importOpt));
        if (!render(engine, picture, outDir, settle)) {
            err() << "FAILED " << picture.name << Qt::endl;
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
