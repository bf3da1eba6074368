#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace brelic::camera {

// The platform's four camera authorization values.
enum class AuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

QString toStored(AuthorizationStatus status);
AuthorizationStatus authorizationFromStored(const QString &text);

class AccessAnswer;

// The desktop's stand-in for the system's camera authorization of one device
// profile: the status lives in a small file of that profile; asking for
// access shows a prompt the person answers, and "Settings" is a page where
// the person turns access on or off. One instance per status file.
class CameraAccess : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool promptShown READ promptShown NOTIFY promptChanged)
    Q_PROPERTY(bool settingsShown READ settingsShown NOTIFY settingsChanged)
    // Whether access is on, as the settings page shows it.
    Q_PROPERTY(bool allowedInSettings READ allowedInSettings NOTIFY statusWritten)

public:
    // The one instance for that status file (made on first use, kept for the process).
    static CameraAccess &forFile(const QString &statusFile);

    explicit CameraAccess(QString statusFile, QObject *parent = nullptr);
    ~CameraAccess() override;

    QString statusFile() const { return m_file; }
    // Read afresh from the file each time; a missing or unreadable file is
    // "not determined".
    AuthorizationStatus status() const;
    // What the person's own choice (or a test) makes the status.
    void setStatus(AuthorizationStatus status);

    // Asks the person when the status is not determined yet; otherwise answers
    // at once. True when access is granted.
    QCoro::Task<bool> requestAccess();
    bool promptShown() const { return m_pending != nullptr; }
    // The person's answer to the prompt: writes the status, then wakes the request.
    Q_INVOKABLE void answer(bool granted);
    // Tests: answer every later prompt at once with this value (none: wait for a person).
    void setAutoAnswer(std::optional<bool> granted) { m_autoAnswer = granted; }

    // The app's page in Settings.
    void openSettings();
    bool settingsShown() const { return m_settingsShown; }
    bool allowedInSettings() const { return status() == AuthorizationStatus::authorized; }
    Q_INVOKABLE void setAllowedInSettings(bool allowed);
    Q_INVOKABLE void closeSettings();

signals:
    void promptChanged();
    void settingsChanged();
    void statusWritten();

private:
    QString m_file;
    std::shared_ptr<AccessAnswer> m_pending;
    std::optional<bool> m_autoAnswer;
    bool m_settingsShown = false;
};

// One pending prompt; outlives the access object so its awaiter always wakes.
class AccessAnswer : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool granted = false;
    void finish(bool answer)
    {
        if (done)
            return;
        done = true;
        granted = answer;
        emit finished();
    }
signals:
    void finished();
};

} // namespace brelic::camera
