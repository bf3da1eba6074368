/*
 * Holds one snapshot of the profile tab as a value that QML reads through its properties. The view
 * model builds a new one when a source changes and swaps it in whole, so no property has its own
 * change signal. Accessors hide the optional user: without one, uid, name, email and photoUrl are
 * empty and isGuest is false.
 */
#pragma once

#include "Core/AppError.h"
#include "Domain/NotificationPrefs.h"
#include "Domain/User.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// What the profile tab shows: the signed-in person's document and switches.
struct ProfileUiState {
    // The macro ends in private access, hence the public: below.
    Q_GADGET
    QML_VALUE_TYPE(profileUiState)
    Q_PROPERTY(bool hasUser READ hasUser)
    Q_PROPERTY(QString uid READ uid)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString email READ email)
    Q_PROPERTY(QString photoUrl READ photoUrl)
    Q_PROPERTY(QString photoLinkText READ photoLinkText)
    Q_PROPERTY(bool isGuest READ isGuest)
    Q_PROPERTY(QString memberSinceText READ memberSinceText)
    Q_PROPERTY(bool newPhotos READ newPhotos)
    Q_PROPERTY(bool reactions READ reactions)
    Q_PROPERTY(bool memberJoined READ memberJoined)
    Q_PROPERTY(bool isSaving READ getIsSaving)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorMessage READ errorMessage)
    Q_PROPERTY(bool signedOut READ getSignedOut)

public:
    std::optional<User> user;
    NotificationPrefs prefs;
    bool isSaving = false;
    std::optional<AppError> error;
    // Turns true after a sign-out attempt or a successful deletion.
    bool signedOut = false;

    bool operator==(const ProfileUiState &) const = default;

    bool hasUser() const { return user.has_value(); }
    QString uid() const { return user ? user->uid : QString(); }
    QString name() const { return user ? user->name : QString(); }
    QString email() const { return user ? user->email : QString(); }
    // Two things may be missing, the user and the user's photo; both give an empty string.
    QString photoUrl() const { return user ? user->photoUrl.value_or(QString()) : QString(); }
    QString photoLinkText() const;
    bool isGuest() const { return user && user->isAnonymous; }
    // "On Brelic since …", or empty when the document has no creation time.
    QString memberSinceText() const;
    bool newPhotos() const { return prefs.newPhotos; }
    bool reactions() const { return prefs.reactions; }
    bool memberJoined() const { return prefs.memberJoined; }
    // Named with get because the field holds the plain name.
    bool getIsSaving() const { return isSaving; }
    bool hasError() const { return error.has_value(); }
    QString errorMessage() const;
    bool getSignedOut() const { return signedOut; }
};

} // namespace brelic::ui
