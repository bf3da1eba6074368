#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The platform symbol names the screens pass, drawn with the Material Icons
// ligature font. An unknown name draws nothing and is logged once per name;
// without the font every symbol draws nothing (logged once), never its
// ligature's name as text.
class SystemSymbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    explicit SystemSymbols(QObject *parent = nullptr) : QObject(parent) {}

    static QString family() { return QStringLiteral("Material Icons"); }
    // The ligature for `name`, or an empty text (logged once per name) when unknown.
    static QString ligatureFor(const QString &name);
    static bool isKnown(const QString &name);
    // Whether the symbol font is in the font database now.
    static bool fontAvailable();
    static QStringList names();

    QString fontFamily() const { return family(); }
    Q_INVOKABLE QString ligature(const QString &name) const { return ligatureFor(name); }
    Q_INVOKABLE bool known(const QString &name) const { return isKnown(name); }
};

} // namespace brelic::ui
