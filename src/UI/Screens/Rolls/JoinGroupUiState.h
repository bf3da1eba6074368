/*
 * Carries everything the join screen shows from JoinGroupViewModel to QML as one comparable value.
 * A code leads to a preview, and the preview to a joined roll's id; the flags and the error
 * describe the command on the way. The view model writes the fields and announces them, while QML
 * reads through getters that turn absent values into empty strings.
 */
#pragma once

#include "Core/AppError.h"
#include "Domain/Group.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// What the join screen shows: the code, the roll behind it, and how far joining got.
struct JoinGroupUiState {
    Q_GADGET
    QML_VALUE_TYPE(joinGroupUiState)
    Q_PROPERTY(QString code READ getCode)
    Q_PROPERTY(bool hasPreview READ hasPreview)
    Q_PROPERTY(QString previewId READ previewId)
    Q_PROPERTY(QString previewName READ previewName)
    Q_PROPERTY(QString previewDescription READ previewDescription)
    Q_PROPERTY(QString previewCoverUrl READ previewCoverUrl)
    Q_PROPERTY(QString previewCounts READ previewCounts)
    Q_PROPERTY(bool alreadyMember READ alreadyMember)
    Q_PROPERTY(QString primaryLabel READ primaryLabel)
    Q_PROPERTY(bool isLookingUp READ getIsLookingUp)
    Q_PROPERTY(bool isJoining READ getIsJoining)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString codeErrorMessage READ codeErrorMessage)
    Q_PROPERTY(QString previewErrorMessage READ previewErrorMessage)
    Q_PROPERTY(bool canFind READ canFind)
    Q_PROPERTY(QString joinedGroupId READ getJoinedGroupId)

public:
    // What a person may type: the fallback codes are this long. Both counts
    // are of user-perceived characters.
    static constexpr int kMaxTypedCode = 9;
    // Below the typed maximum, so typed codes of 6 to 9 characters can be looked up. Codes from
    // links and scans are not cut and may be longer than 9.
    static constexpr int kMinFindCode = 6;

    QString code;
    // Belongs to the code above: the view model drops it whenever it stores a new code.
    std::optional<GroupPreview> preview;
    // Worked out anew at each publish from the look-ups running for the current code, so a value
    // set by hand would be overwritten.
    bool isLookingUp = false;
    bool isJoining = false;
    // One slot for look-up and join failures alike; starting a join or storing a code empties it.
    std::optional<AppError> error;
    // Set after a successful join, and also when the person opens a roll they are in already.
    std::optional<QString> joinedGroupId;

    // Needs every field's type to be comparable, GroupPreview and AppError included.
    bool operator==(const JoinGroupUiState &) const = default;

    QString getCode() const { return code; }
    bool hasPreview() const { return preview.has_value(); }
    QString previewId() const { return preview ? preview->id : QString(); }
    QString previewName() const { return preview ? preview->name : QString(); }
    QString previewDescription() const;
    QString previewCoverUrl() const;
    // "3 members · 1 photo".
    QString previewCounts() const;
    // False without a preview, so primaryLabel then reads "Join roll".
    bool alreadyMember() const { return preview && preview->alreadyMember; }
    QString primaryLabel() const;
    bool getIsLookingUp() const { return isLookingUp; }
    bool getIsJoining() const { return isJoining; }
    bool hasError() const { return error.has_value(); }
    QString codeErrorMessage() const;
    QString previewErrorMessage() const;
    bool canFind() const;
    QString getJoinedGroupId() const { return joinedGroupId.value_or(QString()); }
};

} // namespace brelic::ui
