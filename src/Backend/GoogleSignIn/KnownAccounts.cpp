/*
 * Keeps the account list as a JSON array in one file under the backend folder. remember loads the
 * whole list, changes it in memory and writes it all back, so what load skips is gone after the
 * next write. Only the e-mail and name are stored, not the picture URL.
 */
#include "Backend/GoogleSignIn/KnownAccounts.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace brelic::google::KnownAccounts {

namespace {

QString filePath(const QString &backendDir)
{
    return QDir(backendDir).filePath(QStringLiteral("google/accounts.json"));
}

} // namespace

QList<GoogleAccountChoice> load(const QString &backendDir)
{
    QList<GoogleAccountChoice> accounts;
    QFile file(filePath(backendDir));
    if (!file.open(QIODevice::ReadOnly))
        return accounts;
    // Malformed JSON, or a document that is not an array, turns into an empty array here and so an
    // empty list.
    const QJsonArray array = QJsonDocument::fromJson(file.read(1024 * 1024)).array();
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        const QString email = object.value(QStringLiteral("email")).toString();
        // This also drops array elements that are not objects, since they convert to an empty
        // object.
        if (email.isEmpty())
            continue;
        GoogleAccountChoice account;
        account.email = email;
        const QString name = object.value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            account.name = name;
        accounts.append(account);
    }
    return accounts;
}

bool remember(const QString &backendDir, const GoogleAccountChoice &account)
{
    QList<GoogleAccountChoice> accounts = load(backendDir);
    bool found = false;
    for (GoogleAccountChoice &known : accounts) {
        if (known.email.compare(account.email, Qt::CaseInsensitive) == 0) {
            // A choice without a name leaves the stored one alone. The entry keeps its place and
            // its original e-mail spelling.
            if (account.name)
                known.name = account.name;
            found = true;
        }
    }
    // Appending at the end is what keeps the list oldest first.
    if (!found)
        accounts.append(account);
    QJsonArray array;
    for (const GoogleAccountChoice &known : std::as_const(accounts)) {
        QJsonObject object{{QStringLiteral("email"), known.email}};
        if (known.name)
            object.insert(QStringLiteral("name"), *known.name);
        array.append(object);
    }
    QDir().mkpath(QFileInfo(filePath(backendDir)).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old list in place. The folder must exist before it opens.
    QSaveFile file(filePath(backendDir));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(array).toJson()) >= 0 && file.commit();
}

} // namespace brelic::google::KnownAccounts
