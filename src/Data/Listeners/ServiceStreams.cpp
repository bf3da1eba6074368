#include "Data/Listeners/ServiceStreams.h"

#include <QCoreApplication>
#include <QPointer>

namespace brelic {

namespace {

// The services call a listener through the event loop of the thread it was
// attached on. Repositories may be used from any thread, pool threads without
// an event loop included, so every listener attaches to the application's
// thread, whose loop runs for the life of the process (the calling thread only
// when there is no application object).
QObject *deliveryContext()
{
    return QCoreApplication::instance();
}

template <typename Snapshot, typename Target>
ListenerPublisher<Snapshot> snapshotPublisher(docdb::DocumentDatabase &db, Target target, bool includeMetadata)
{
    using Publisher = ListenerPublisher<Snapshot>;
    docdb::DocumentDatabase *database = &db;
    return Publisher([database, target, includeMetadata](typename Publisher::Callback callback) {
        auto registration = database->addSnapshotListener(
            target, includeMetadata, [callback](const docdb::SnapshotResult<Snapshot> &result) {
                // The error comes first: a failed listener reports nothing else.
                if (const auto *error = std::get_if<PlatformError>(&result))
                    callback(std::make_exception_ptr(*error));
                else
                    callback(std::get<Snapshot>(result));
            },
            deliveryContext());
        return typename Publisher::Detach([registration] { registration.remove(); });
    });
}

} // namespace

ListenerPublisher<docdb::DocumentSnapshot> snapshots(docdb::DocumentDatabase &db, docdb::DocumentReference ref,
                                                     bool includeMetadata)
{
    return snapshotPublisher<docdb::DocumentSnapshot>(db, std::move(ref), includeMetadata);
}

ListenerPublisher<docdb::QuerySnapshot> snapshots(docdb::DocumentDatabase &db, docdb::Query query,
                                                  bool includeMetadata)
{
    return snapshotPublisher<docdb::QuerySnapshot>(db, std::move(query), includeMetadata);
}

rx::Stream<std::optional<auth::AuthUser>> userStream(auth::AuthClient &client)
{
    using Account = std::optional<auth::AuthUser>;
    using Publisher = ListenerPublisher<Account>;
    QPointer<auth::AuthClient> weakClient(&client);
    Publisher publisher([weakClient](Publisher::Callback callback) {
        if (!weakClient)
            return Publisher::Detach();
        // The client calls a new listener once with the current account.
        const auto handle = weakClient->addStateListener([callback](const Account &account) { callback(account); },
                                                         deliveryContext());
        return Publisher::Detach([weakClient, handle] {
            if (weakClient)
                weakClient->removeStateListener(handle);
        });
    });
    return publisher.orElse(std::nullopt);
}

rx::Stream<std::optional<QString>> uidStream(auth::AuthClient &client)
{
    return userStream(client)
        .map([](const std::optional<auth::AuthUser> &account) -> std::optional<QString> {
            if (!account)
                return std::nullopt;
            return account->uid;
        })
        .removeDuplicates();
}

} // namespace brelic
