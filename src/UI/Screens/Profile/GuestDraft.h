#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// What the guest types to keep the account.
class GuestDraft : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)

public:
    static constexpr qsizetype kMinPasswordLength = 6;

    explicit GuestDraft(QObject *parent = nullptr) : QObject(parent) {}
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    QString password() const { return m_password; }
    void setName(const QString &value);
    void setEmail(const QString &value);
    void setPassword(const QString &value);
    // A name, an "@" and six user-perceived characters of password; the
    // repository checks the rest.
    bool canSubmit() const;

signals:
    void changed();

private:
    QString m_name;
    QString m_email;
    QString m_password;
};

} // namespace brelic::ui
