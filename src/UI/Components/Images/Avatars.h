#pragma once

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// What the avatar views compute: the palette colour of a seed, the initials of a
// name, and which branch a photo address takes.
class Avatars : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Avatars(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QColor color(const QString &seed) const;
    Q_INVOKABLE QString initials(const QString &name) const;
    // A photo address is used when it is not empty after trimming spaces and tabs.
    Q_INVOKABLE bool hasPhoto(const QString &photoUrl) const;
    // The address a text names, or an empty URL when the text is not one.
    Q_INVOKABLE QUrl address(const QString &text) const;
    // The pixel size avatar photos are decoded to.
    Q_INVOKABLE qreal photoPixels(qreal size) const { return qMax(size * 3, 160.0); }
};

} // namespace brelic::ui
