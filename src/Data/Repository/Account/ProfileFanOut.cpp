#include "Data/Repository/Account/ProfileFanOut.h"

#include "Data/DocumentReaders.h"
#include "Data/Repository/Schema.h"

namespace brelic {

QCoro::Task<void> fanOutProfileChange(docdb::DocumentDatabase *db, QString uid, std::optional<QString> name,
                                      std::optional<QString> photoUrl)
{
    docdb::ValueMap changes;
    if (name)
        changes.insert(QStringLiteral("name"), *name);
    if (photoUrl)
        changes.insert(QStringLiteral("photoUrl"), *photoUrl);
    if (changes.isEmpty())
        co_return;

    docdb::QuerySnapshot memberships;
    try {
        memberships = co_await db->get(docdb::Query(schema::memberships(uid)));
    } catch (...) {
        co_return;
    }
    for (const auto &doc : std::as_const(memberships.documents)) {
        const QString gid = DocumentReaders::str(doc, QStringLiteral("groupId")).value_or(doc.id);
        try {
            // A plain update: a roll the person is no longer in gets no member document back.
            co_await db->update(schema::member(gid, uid), changes);
        } catch (...) {
            // One roll's failure does not keep the others from the change.
        }
    }
}

} // namespace brelic
