#pragma once

#include "Core/AppError.h"
#include "Domain/Group.h"
#include "UI/Screens/Rolls/JoinGroupUiState.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic {
struct Services;
class GroupRepository;
} // namespace brelic

namespace brelic::ui {

// Finds the roll behind an invite code and joins it.
class JoinGroupViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::JoinGroupUiState state READ state NOTIFY stateChanged)
    // Set once, at creation (QML); a code of an invite link is looked up at once.
    Q_PROPERTY(QString initialCode READ initialCode WRITE setInitialCode NOTIFY initialCodeChanged)

public:
    // Over the services registered at start, or the given ones. Set the
    // initial code, then complete.
    explicit JoinGroupViewModel(QObject *parent = nullptr);
    explicit JoinGroupViewModel(const Services &services, QObject *parent = nullptr);

    const JoinGroupUiState &state() const { return m_state; }

    // The code field's rule: what the field may show for a typed text.
    Q_INVOKABLE static QString cleanTypedCode(const QString &text);

    // A real edit of the field (already cleaned): stores it, clears preview and error.
    Q_INVOKABLE void onCodeChange(const QString &text);
    // What the field calls for every edit: cleans it and passes on a change.
    Q_INVOKABLE void editCode(const QString &text);
    Q_INVOKABLE void onCodeScanned(const QString &text);
    Q_INVOKABLE void lookUp();
    Q_INVOKABLE void join();
    // "Open roll" for a roll the person is in already (nothing is written),
    // "Join roll" otherwise.
    Q_INVOKABLE void openOrJoin();
    // "Use a different code": back to the code, which stays with its error.
    Q_INVOKABLE void clearPreview();

    QString initialCode() const { return m_initialCode; }
    void setInitialCode(const QString &code);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void stateChanged();
    void initialCodeChanged();

private:
    QCoro::Task<> runLookUp(QString code);
    QCoro::Task<> runJoin(QString code);
    void start(const std::optional<QString> &initialCode);
    // Every change of the state is announced, also one that changed nothing.
    void publish();
    void setCode(QString code);
    bool lookingUp(const QString &code) const { return m_lookUps.value(code) > 0; }

    GroupRepository &m_groups;
    JoinGroupUiState m_state;
    QString m_initialCode;
    bool m_started = false;
    // Running look-ups per code; the flag shows those of the current code.
    QHash<QString, int> m_lookUps;
    // The code whose preview is shown.
    QString m_previewCode;
};

} // namespace brelic::ui
