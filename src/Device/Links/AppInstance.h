#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

namespace brelic {

// One running app per device profile and backend folder. The first launch
// listens on a local socket only this user can reach; a later launch hands it
// the links it was opened with and exits.
class AppInstance : public QObject {
    Q_OBJECT
public:
    explicit AppInstance(QObject *parent = nullptr);
    ~AppInstance() override;

    // The socket name for a profile and backend folder (the same folders
    // reached by other paths give the same name).
    static QString serverName(const QString &profileDir, const QString &backendDir);

    // Hands links to the instance listening on name. True once it confirmed
    // receipt; false when none listens (or it did not answer in time).
    static bool forward(const QString &name, const QStringList &links, int timeoutMs = 3000);

    // Becomes the running instance for name. False when another one already
    // listens there (hand it the links instead).
    bool listen(const QString &name);

signals:
    // Links from a later launch, in the order given.
    void linksReceived(const QStringList &links);

private:
    void accept();
    QLocalServer m_server;
};

} // namespace brelic
