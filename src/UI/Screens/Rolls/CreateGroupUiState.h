/*
 * Holds one snapshot of the new-roll form as a value that QML reads through getters.
 * CreateGroupViewModel owns an instance, changes its fields directly and then emits stateChanged;
 * the properties are read-only, so edits go through the view model's setters. An absent cover or
 * roll comes out as an empty URL or empty strings, and hasCover and hasError tell absence from
 * emptiness.
 */
#pragma once

#include "Core/AppError.h"
#include "Domain/Group.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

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
    // The view model's setters count graphemes against both limits and refuse only what is above
    // them: a name of 50 is taken, one of 51 is not.
    static constexpr int kMaxName = 50;
    static constexpr int kMaxDescription = 160;
    // The name counter shows once this few characters are left.
    static constexpr int kCounterFrom = 10;

    QString name;
    QString description;
    // A local copy in the captures folder, not the picked file itself. The view model deletes it
    // when it is replaced or the form goes, unless a running create still reads it.
    std::optional<QUrl> coverUrl;
    bool isCreating = false;
    // Cleared by an accepted name and by a new create, but not by an edit of the description.
    std::optional<AppError> error;
    std::optional<Group> created;

    // Compares every field, so the type of a new field needs an operator== too, or this one is
    // deleted.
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

} // namespace brelic::ui
