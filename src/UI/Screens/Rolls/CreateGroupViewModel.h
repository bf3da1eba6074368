#pragma once

#include "Core/AppError.h"
#include "Domain/Group.h"
#include "UI/Screens/Rolls/CreateGroupUiState.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace brelic {
struct Services;
class GroupRepository;
} // namespace brelic

namespace brelic::ui {

// The new-roll form: name, description, cover, and the create command.
class CreateGroupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::CreateGroupUiState state READ state NOTIFY stateChanged)

public:
    // Copies the picked items into a folder; yields the files it wrote.
    using Stager = std::function<QCoro::Task<QStringList>(QList<QUrl> items, QString folder)>;

    explicit CreateGroupViewModel(QObject *parent = nullptr);
    explicit CreateGroupViewModel(const Services &services, QObject *parent = nullptr);
    // Tests wrap the real stager.
    void setStager(Stager stager) { m_stager = std::move(stager); }
    ~CreateGroupViewModel() override;

    const CreateGroupUiState &state() const { return m_state; }

    // The editing rules: an over-long text is refused and the field keeps the old one.
    Q_INVOKABLE bool setName(const QString &text);
    Q_INVOKABLE bool setDescription(const QString &text);

    Q_INVOKABLE void create();
    // The picker's selection; an empty one keeps the cover.
    Q_INVOKABLE void onCoverSelected(const QList<QUrl> &items);

signals:
    void stateChanged();

private:
    QCoro::Task<> runCreate(QString name, std::optional<QString> description, std::optional<QUrl> cover);
    QCoro::Task<> stageCover(QUrl item, quint64 pick);
    // Every change of the state is announced, also one that changed nothing.
    void publish();
    // Deletes a staged copy nothing will read any more.
    void release(const std::optional<QUrl> &cover);

    GroupRepository &m_groups;
    QString m_capturesDir;
    Stager m_stager;
    CreateGroupUiState m_state;
    quint64 m_latestPick = 0;
    // The cover a running create still reads.
    std::optional<QUrl> m_coverInUse;
};

} // namespace brelic::ui
