#include "Data/Repository/Account/ProfileProvisioning.h"

#include "Core/Clock.h"
#include "Core/Text.h"
#include "Data/DocumentReaders.h"
#include "Data/Repository/Schema.h"

#include <functional>
#include <memory>

namespace brelic::provisioning {

namespace {

using docdb::Value;
using docdb::ValueMap;

const QString kGuest = QStringLiteral("Guest");

// An empty text is no URL at all.
std::optional<QString> accountPhoto(const auth::AuthUser &account)
{
    if (account.photoUrl && !account.photoUrl->isEmpty())
        return account.photoUrl;
    return std::nullopt;
}

ValueMap profileData(const auth::AuthUser &account, const QString &name, bool markPermanent)
{
    const auto photo = accountPhoto(account);
    ValueMap data;
    data.insert(QStringLiteral("name"), name);
    data.insert(QStringLiteral("email"), account.email.value_or(QString()));
    // Without a photo the field is written as null, which would wipe a stored one in a merge;
    // upsertProfile removes the key when that must not happen.
    data.insert(QStringLiteral("photoUrl"), photo ? Value(*photo) : Value(nullptr));
    data.insert(QStringLiteral("isAnonymous"), account.isAnonymous && !markPermanent);
    data.insert(QStringLiteral("updatedAt"), Value::serverTimestamp());
    return data;
}

// An override is taken as it is, even when empty; only nullopt leads to fallbackName.
QString chosenName(const auth::AuthUser &account, const std::optional<QString> &overrideName)
{
    return overrideName ? *overrideName : fallbackName(account);
}

// Built outside any coroutine: GCC 12 destroys a coroutine's parameters
// wrongly once a lambda inside it has captured them (DocumentDatabase's
// runTransaction template is such a coroutine, so it is not used here).
std::function<void(docdb::Transaction &)> createIfMissingBody(docdb::DocumentReference ref, ValueMap data,
                                                              std::shared_ptr<bool> wrote)
{
    // The closure owns its reference and data, because the transaction runs it after this function
    // has returned.
    return [ref = std::move(ref), data = std::move(data), wrote = std::move(wrote)](docdb::Transaction &tx) {
        // The test must go through the transaction: with an ordinary read, a profile written
        // between the test and the commit would be overwritten.
        if (tx.get(ref).exists)
            return;
        tx.set(ref, data, true);
        *wrote = true;
    };
}

} // namespace

QString fallbackName(const auth::AuthUser &account)
{
    if (account.displayName && !text::isBlank(*account.displayName))
        return *account.displayName;
    if (account.email) {
        // "ann@mail" gives "ann" and "@mail" gives "mail"; a lone "@" leaves no pieces, so the
        // name becomes "Guest".
        const QStringList pieces = account.email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            return pieces.first();
    }
    return kGuest;
}

User toDomain(const auth::AuthUser &account)
{
    User user;
    user.uid = account.uid;
    user.name = fallbackName(account);
    user.email = account.email.value_or(QString());
    user.photoUrl = accountPhoto(account);
    user.createdAt = account.creationTimeMillis;
    user.isAnonymous = account.isAnonymous;
    return user;
}

QCoro::Task<User> upsertProfile(docdb::DocumentDatabase *db, auth::AuthUser account,
                                std::optional<QString> overrideName, bool markPermanent)
{
    const QString name = chosenName(account, overrideName);
    ValueMap data = profileData(account, name, markPermanent);
    const auto ref = schema::user(account.uid);
    const auto photo = accountPhoto(account);

    const docdb::DocumentSnapshot doc = co_await db->get(ref);
    std::optional<QString> storedPhoto;
    if (doc.exists) {
        storedPhoto = DocumentReaders::str(doc, QStringLiteral("photoUrl"));
        // With photo B stored and A on the account, A is written and returned. With none on the
        // account, the key is dropped, the merge leaves B in place and B is returned. With
        // neither, null is written.
        if (storedPhoto && !photo)
            data.remove(QStringLiteral("photoUrl"));
    } else {
        data.insert(QStringLiteral("createdAt"), Value::serverTimestamp());
    }
    co_await db->set(ref, data, true);

    User user;
    user.uid = account.uid;
    user.name = name;
    user.email = account.email.value_or(QString());
    user.photoUrl = photo ? photo : storedPhoto;
    user.createdAt = deviceNowMillis();
    user.isAnonymous = account.isAnonymous && !markPermanent;
    co_return user;
}

QCoro::Task<bool> createProfileIfMissing(docdb::DocumentDatabase *db, auth::AuthUser account,
                                         std::optional<QString> overrideName)
{
    // markPermanent is false here, so a guest's recreated profile is still marked as a guest's.
    ValueMap data = profileData(account, chosenName(account, overrideName), false);
    data.insert(QStringLiteral("createdAt"), Value::serverTimestamp());
    auto wrote = std::make_shared<bool>(false);
    co_await db->runTransactionBody(createIfMissingBody(schema::user(account.uid), data, wrote));
    co_return *wrote;
}

} // namespace brelic::provisioning
