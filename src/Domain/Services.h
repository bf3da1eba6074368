#pragma once

#include <QString>

namespace brelic {

namespace google {
class GoogleSignInClient;
}

class AuthRepository;
class GroupRepository;
class PhotoRepository;
class UploadQueueRepository;
class UserRepository;

// What the screens may reach: the repositories, the folders they write to and
// the Google sign-in client with its configuration. Filled once at start by
// whoever builds the services; every pointer outlives the screens. A test may
// copy one and swap in a wrapped repository.
struct Services {
    AuthRepository *auth = nullptr;
    UserRepository *users = nullptr;
    GroupRepository *groups = nullptr;
    PhotoRepository *photos = nullptr;
    UploadQueueRepository *uploadQueue = nullptr;

    // Where camera shots and staged picks go.
    QString capturesDir;
    QString applicationSupportDir;
    // The embedded backend whose known accounts the Google chooser offers.
    QString backendDir;

    google::GoogleSignInClient *googleSignIn = nullptr;
    // The hosted-services configuration file that names the Google client ID;
    // empty when there is none.
    QString googleServiceInfoFile;

    // The instance registered at start, which screens built from QML use.
    // Fatal when read before one was registered.
    static Services &instance();
    // Registers (or, with none, clears) that instance; it must outlive every
    // screen built from QML.
    static void setInstance(Services *services);
};

} // namespace brelic
