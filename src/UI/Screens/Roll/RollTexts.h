#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The first word of a person's name: split at " " only (tabs and line breaks
// do not split), empty pieces dropped; a text with no piece comes back as it is.
QString firstWord(const QString &text);

// Text rules of the roll area that its views share.
class RollTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString firstWord(const QString &text) { return ui::firstWord(text); }
};

} // namespace brelic::ui
