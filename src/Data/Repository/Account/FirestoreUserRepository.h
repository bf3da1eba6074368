#pragma once

#include "Data/Storage/ImageStore.h"
#include "Images/ImageProcessor.h"
#include "Domain/Repositories/UserRepository.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"

namespace brelic {

// The signed-in person's profile: observing it, renaming, a new photo and
// the notification switches. A new name or photo is carried to the account,
// the profile document and the person's member document in each roll.
// Holds no mutable state; calls may overlap.
class FirestoreUserRepository final : public UserRepository {
public:
    // Every collaborator must outlive the repository.
    FirestoreUserRepository(docdb::DocumentDatabase &firestore, auth::AuthClient &auth, ImageStore &imageStore,
                            const ImageProcessor &imageProcessor);

    rx::Stream<std::optional<User>> observeUser(QString uid) const override;
    rx::Stream<NotificationPrefs> observeNotificationPrefs() const override;

    QCoro::Task<Result<void>> updateDisplayName(QString name) override;
    QCoro::Task<Result<QString>> updateProfilePhoto(QUrl url) override;
    QCoro::Task<Result<void>> updateNotificationPrefs(NotificationPrefs prefs) override;

private:
    docdb::DocumentDatabase &m_firestore;
    auth::AuthClient &m_auth;
    ImageStore &m_imageStore;
    const ImageProcessor &m_imageProcessor;
};

} // namespace brelic
