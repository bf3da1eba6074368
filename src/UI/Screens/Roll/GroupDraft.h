/*
 * Gives QML a two-field draft whose properties share one changed signal, so an edit makes bindings
 * read all three again. The draft saves nothing itself; it only reports whether the typed name may
 * be saved.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The name and description being typed in the edit dialog.
class GroupDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    explicit GroupDraft(QObject *parent = nullptr) : QObject(parent) {}
    QString name() const { return m_name; }
    QString description() const { return m_description; }
    void setName(const QString &name);
    void setDescription(const QString &description);
    bool canSave() const;

signals:
    void changed();

private:
    QString m_name;
    QString m_description;
};

} // namespace brelic::ui
