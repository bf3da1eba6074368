#pragma once

#include "Data/ListenerPublisher.h"
#include "Backend/Auth/AuthClient.h"
#include "Backend/DocumentDb/DocumentDatabase.h"
#include "Core/Reactive/Stream.h"

#include <QString>

#include <optional>

namespace brelic {

// The database and the client must outlive every subscription of these
// streams; the composition root keeps both for the life of the process.
// Whatever thread subscribes, values arrive on the application's thread.

// Each subscription registers its own snapshot listener. Repositories pass
// includeMetadata = false: only changes of data are reported.
ListenerPublisher<docdb::DocumentSnapshot> snapshots(docdb::DocumentDatabase &db, docdb::DocumentReference ref,
                                                     bool includeMetadata);
ListenerPublisher<docdb::QuerySnapshot> snapshots(docdb::DocumentDatabase &db, docdb::Query query,
                                                  bool includeMetadata);

// The signed-in account (none when signed out): first the current one, then
// one value per sign-in, sign-out and deletion. Never fails.
rx::Stream<std::optional<auth::AuthUser>> userStream(auth::AuthClient &client);

// The signed-in uid, without consecutive repeats. Never fails.
rx::Stream<std::optional<QString>> uidStream(auth::AuthClient &client);

} // namespace brelic
