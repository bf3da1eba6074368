#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The caption being typed in the caption dialog.
class CaptionDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // An edit that would pass the limit is refused whole: the text stays.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // "N left"; negative for a stored caption that is already too long.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY textChanged)

public:
    static constexpr int kLimit = 140;

    explicit CaptionDraft(QObject *parent = nullptr) : QObject(parent) {}

    QString text() const { return m_text; }
    void setText(const QString &text) { edit(text); }
    // False when the edit was refused.
    bool edit(const QString &text);
    // Starts from the stored caption, whatever its length.
    Q_INVOKABLE void load(const QString &caption);

    int remaining() const;
    QString remainingText() const;
    // What "Save" stores: trimmed of white space, null when nothing is left.
    Q_INVOKABLE QVariant captionToSave() const;

signals:
    void textChanged();

private:
    QString m_text;
};

} // namespace brelic::ui
