// Renders QML pages or single components at 390 x 844 logical pixels, device
// pixel ratio 2, and writes one PNG per picture.
//
//   brelic-pictures [--out DIR] [--settle MS] PAGE.qml|DIR ...
//   brelic-pictures [--out DIR] [--settle MS] --component Brelic.Components/GoldButton
//                   [--props '{"text":"Continue","loading":true}'] [--name NAME]
//
// A directory stands for every *Page.qml file in it. A page may declare
// `property int settleMs` to wait longer (or shorter) before the grab. Exits
// non-zero when nothing was rendered or any picture failed.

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

Q_IMPORT_QML_PLUGIN(Brelic_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ComponentsPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Brelic_RootPlugin)
#include "brelic_screen_plugins.h"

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

// QML warnings (a failed binding, an unknown name) while a picture renders fail it:
// the picture would show something other than the control.
int g_qmlWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool fromQml = context.file && (QByteArray(context.file).startsWith("qrc:")
                                          || QByteArray(context.file).startsWith("file:")
                                          || QByteArray(context.file).startsWith("pictures:"));
    if (type >= QtWarningMsg && type != QtInfoMsg
        && (fromQml || message.contains(QLatin1String(".qml:"))))
        ++g_qmlWarnings;
    g_previousHandler(type, context, message);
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
    wait(settle);

    const QImage image = view.grabWindow();
    if (g_qmlWarnings > 0) {
        err() << picture.name << ": " << g_qmlWarnings << " QML warning(s)" << Qt::endl;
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
    QGuiApplication app(argc, argv);
    g_previousHandler = qInstallMessageHandler(countWarnings);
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
    parser.addOptions({outOpt, settleOpt, componentOpt, propsOpt, nameOpt, importOpt});
    parser.addPositionalArgument(QStringLiteral("pages"), QStringLiteral("Page files or folders of *Page.qml files."));
    parser.process(app);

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
