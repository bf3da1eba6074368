#pragma once

#include "UI/Theme/QuorTextStyle.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brelic::ui {

struct FontFace {
    QString family;
    int weight = QFont::Normal;
    bool italic = false;
    bool operator==(const FontFace &) const = default;
};

// The face-name table and the line-spacing rule. A face that cannot be loaded
// leaves the platform's default font in its place and counts 1.2 x size as its
// natural line height.
class Fonts {
public:
    // The family, weight and slant a face name stands for; nothing for an unknown name.
    static std::optional<FontFace> face(const QString &name);
    // Registers the app's own font files (every face of the table and the symbol
    // font) with the font database. The app calls it once its QGuiApplication
    // exists, before the first view loads; later calls do nothing. False when a
    // bundled file could not be registered (each is logged).
    static bool registerBundled();
    // The same, for code that may run before the app registered them.
    static void ensureLoaded() { registerBundled(); }
    // The families the bundled files brought, in file order.
    static QStringList bundledFamilies();
    static bool isAvailable(const QString &name);
    // The face at `size` points (logical pixels), or the default font when missing.
    static QFont font(const QString &name, qreal size);
    static qreal naturalLineHeight(const QString &name, qreal size);
    // max(0, lineHeight - natural line height of the face at size).
    static qreal lineSpacing(const QString &name, qreal size, qreal lineHeight);
    static qreal lineSpacing(const QuorTextStyle &style);
};

// QML face of `Fonts`.
class FontsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Fonts)
    QML_SINGLETON
    // The platform's default font, for text without a style.
    Q_PROPERTY(QFont defaultFont READ defaultFont CONSTANT)

public:
    explicit FontsQml(QObject *parent = nullptr);

    QFont defaultFont() const;

    Q_INVOKABLE brelic::ui::QuorTextStyle style(const QString &face, qreal size, qreal lineHeight,
                                                qreal tracking) const;
    Q_INVOKABLE QFont font(const QString &face, qreal size, qreal tracking = 0) const;
    Q_INVOKABLE bool isAvailable(const QString &face) const;
    Q_INVOKABLE qreal naturalLineHeight(const QString &face, qreal size) const;
    Q_INVOKABLE qreal lineSpacing(const QString &face, qreal size, qreal lineHeight) const;
    // Opens every face (and the given families) ahead of the first text that
    // needs it, one per turn of the event loop: opening a font file costs a
    // few milliseconds that would otherwise land on the tap showing it.
    Q_INVOKABLE void warmFaces(const QStringList &families = {});

private:
    void warmNext();

    QList<QFont> m_warming;
};

} // namespace brelic::ui
