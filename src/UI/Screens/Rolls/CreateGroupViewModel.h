#pragma once

#include "Core/AppError.h"
#include "Domain/Group.h"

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

// What the new-roll form shows.
struct CreateGroupUiState {
    Q_GADGET
    QML_VALUE_TYPE(createGroupUiState)
    Q_PROPERTY(QString name READ getName)
    Q_PROPERTY(QString description READ getDescription)
    Q_PROPERTY(QUrl coverUrl READ coverFileUrl)
    Q_PROPERTY(bool hasCover READ hasCover)
    Q_PROPERTY(bool isCreating READ getIsCreating)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorMessage READ errorMessage)
    Q_PROPERTY(bool canSubmit READ canSubmit)
    Q_PROPERTY(QString nameSupportingText READ nameSupportingText)
    Q_PROPERTY(QString descriptionCounter READ descriptionCounter)
    Q_PROPERTY(QString createdId READ createdId)
    Q_PROPERTY(QString createdName READ createdName)
    Q_PROPERTY(QString createdInviteCode READ createdInviteCode)

public:
    static constexpr int kMaxName = 50;
    static constexpr int kMaxDescription = 160;
    // The name counter shows once this few characters are left.
    static constexpr int kCounterFrom = 10;

    QString name;
    QString description;
    std::optional<QUrl> coverUrl;
    bool isCreating = false;
    std::optional<AppError> error;
    std::optional<Group> created;

    bool operator==(const CreateGroupUiState &) const = default;

    QString getName() const { return name; }
    QString getDescription() const { return description; }
    QUrl coverFileUrl() const { return coverUrl.value_or(QUrl()); }
    bool hasCover() const { return coverUrl.has_value(); }
    bool getIsCreating() const { return isCreating; }
    bool hasError() const { return error.has_value(); }
    // The error's own text, or the form's fallback.
    QString errorMessage() const;
    bool canSubmit() const;
    // "N left" near the limit, empty otherwise.
    QString nameSupportingText() const;
    QString descriptionCounter() const;
    QString createdId() const { return created ? created->id : QString(); }
    QString createdName() const { return created ? created->name : QString(); }
    QString createdInviteCode() const { return created ? created->inviteCode : QString(); }
};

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
