#pragma once

// Interim stand-ins for the shell's sharing and pasteboard services, used only
// until they are built in src/UI/Shell; same QML names and calls.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui::interim {

class Sharing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString lastShared READ lastShared NOTIFY shared)

public:
    using QObject::QObject;
    Q_INVOKABLE static QString joinLink(const QString &code) { return QStringLiteral("https://brelic.app/join/") + code; }
    Q_INVOKABLE void shareInvite(const QString &groupName, const QString &code, const QString &link);
    Q_INVOKABLE void sharePhoto(const QString &filePath, const QString &caption);
    QString lastShared() const { return m_last; }

signals:
    void shared();

private:
    QString m_last;
};

class Pasteboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE QString text() const;
};

} // namespace brelic::ui::interim
