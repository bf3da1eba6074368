/*
 * Carries out upload, signing, download and delete as coroutines that build a Request, await its
 * Answer and throw when it failed. Each answer is checked in the same order: transport error,
 * missing status, HTTP status, and only then the body. upload, download and remove fetch an ID
 * token themselves, while putObject and signedUrl take one, so that a single token can serve both.
 * The constructor settles root, key and bucket, which the requests then share.
 */
#include "Data/Storage/SupabaseImageStore.h"

#include "Data/Storage/NetworkThread.h"
#include "Data/Storage/StorageProtocol.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QJsonObject>

namespace brelic {

using storage::Answer;
using storage::Request;

namespace {

// A redirect counts as a failure, which fits a client that follows none.
bool isSuccess(int status) { return status >= 200 && status <= 299; }

ImageStoreError noResponse()
{
    return ImageStoreError(ImageStoreError::Kind::other, QStringLiteral("No response"));
}

// Transport failures pass through as they are; an exchange without an HTTP
// status is the store's "No response".
void throwIfNotAnswered(const Answer &answer)
{
    // The transport error comes first, so it wins even if a status is set as well: a body from a
    // broken exchange must not be taken for a complete one.
    if (answer.transport)
        throw *answer.transport;
    if (!answer.answered)
        throw noResponse();
}

// The status in the body can replace the HTTP one, so HTTP 400 with "statusCode" 404 is reported
// as notFound.
ImageStoreError failure(const QString &operation, const Answer &answer)
{
    const storage::ErrorStatus status = storage::errorStatus(answer.status, answer.body);
    return storage::storeError(operation, status.status, status.bodyText);
}

// Decided before anything is sent; the store would refuse such a key too.
void checkPath(const QString &path)
{
    // The callers are coroutines, so this reaches their caller when the task is awaited.
    if (!storage::isAddressablePath(path))
        throw ImageStoreError(ImageStoreError::Kind::other, QStringLiteral("Invalid object path"));
}

} // namespace

SupabaseImageStore::SupabaseImageStore(ImageStoreConfig config, std::shared_ptr<AuthTokenSource> auth,
                                       ImageStoreTimeouts timeouts)
    : m_anonKey(config.anonKey.toUtf8()), m_bucket(config.bucket), m_auth(std::move(auth))
{
    const auto root = storage::storageRoot(config.baseUrl);
    if (!root)
        throw ImageStoreConfigError("SUPABASE_URL is not a URL with a scheme and a host");
    // Checked once here because every request sends the key and the user's token to this root.
    if (!storage::mayCarryCredentials(*root))
        throw ImageStoreConfigError("SUPABASE_URL must use https (plain http only to this machine)");
    if (m_anonKey.isEmpty())
        throw ImageStoreConfigError("SUPABASE_ANON_KEY is empty");
    if (m_bucket.isEmpty())
        m_bucket = QStringLiteral("quor");
    // The parameter was moved from in the initialiser list, so the member has to be tested.
    if (!m_auth)
        throw ImageStoreConfigError("the object store needs an authentication source");
    m_storageRoot = *root;
    // Created last, so a refused configuration never gets as far as a network thread.
    m_network = std::make_unique<storage::NetworkThread>(timeouts);
}

// Defined here because the header only declares NetworkThread, and unique_ptr needs the complete
// type to delete it.
SupabaseImageStore::~SupabaseImageStore() = default;

QCoro::Task<QString> SupabaseImageStore::idToken()
{
    // Without a signed-in user the call ends here and no token is asked for.
    const auto uid = m_auth->currentUid();
    if (!uid || uid->isEmpty())
        throw ImageStoreError(ImageStoreError::Kind::notAuthenticated);
    const QString token = co_await m_auth->idToken(false);
    // An empty token would otherwise go out as a bare "Bearer " header.
    if (token.isEmpty())
        throw ImageStoreError(ImageStoreError::Kind::notAuthenticated);
    co_return token;
}

namespace {

// Puts both credentials on the request, so the URL must lie under the root the constructor
// accepted. Callers append their own headers afterwards.
Request authorised(QByteArray method, QUrl url, const QByteArray &anonKey, const QString &token)
{
    Request request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers.append({QByteArrayLiteral("apikey"), anonKey});
    request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    return request;
}

} // namespace

QCoro::Task<void> SupabaseImageStore::putObject(QString token, QString path, QByteArray bytes,
                                                std::function<void(double)> onProgress)
{
    checkPath(path);
    Request request = authorised("POST", storage::objectUrl(m_storageRoot, QStringLiteral("object"), m_bucket, path),
                                 m_anonKey, token);
    // Lets the store replace an existing object. A retry after a lost answer then succeeds instead
    // of colliding with its own first copy.
    request.headers.append({QByteArrayLiteral("x-upsert"), QByteArrayLiteral("true")});
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("image/jpeg")});
    request.body = std::move(bytes);
    request.onProgress = std::move(onProgress);
    const Answer answer = co_await m_network->send(std::move(request));
    throwIfNotAnswered(answer);
    if (!isSuccess(answer.status))
        throw failure(QStringLiteral("upload"), answer);
}

QCoro::Task<QString> SupabaseImageStore::signedUrl(QString token, QString path)
{
    checkPath(path);
    Request request = authorised("POST", storage::objectUrl(m_storageRoot, QStringLiteral("object/sign"), m_bucket, path),
                                 m_anonKey, token);
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    // The body sent is {"expiresIn":315360000}.
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), storage::kSignedUrlLifetimeSeconds}})
                       .toJson(QJsonDocument::Compact);
    const Answer answer = co_await m_network->send(std::move(request));
    throwIfNotAnswered(answer);
    if (!isSuccess(answer.status))
        throw failure(QStringLiteral("sign"), answer);
    // A success status is not enough: without a usable link the call still fails. This reads
    // m_storageRoot after the wait, so the store must still exist here.
    auto url = storage::signedUrlFrom(m_storageRoot, answer.body);
    if (!url)
        throw ImageStoreError(ImageStoreError::Kind::other, QStringLiteral("No signedURL in response"));
    co_return *url;
}

QCoro::Task<QString> SupabaseImageStore::upload(QString path, QByteArray bytes, std::function<void(double)> onProgress)
{
    const QString token = co_await idToken();
    // The object must be stored before it can be signed. If signing fails, the object stays in the
    // store, and a repeated upload simply overwrites it. Token and path are passed as copies
    // because the next step needs them again.
    co_await putObject(token, path, std::move(bytes), std::move(onProgress));
    co_return co_await signedUrl(token, path);
}

QCoro::Task<QByteArray> SupabaseImageStore::download(QString path, qint64 maxBytes)
{
    const QString token = co_await idToken();
    checkPath(path);
    Request request = authorised("GET", storage::objectUrl(m_storageRoot, QStringLiteral("object/authenticated"), m_bucket, path),
                                 m_anonKey, token);
    // Lets the network thread stop a large download early instead of collecting all of it.
    request.successBodyLimit = maxBytes;
    const Answer answer = co_await m_network->send(std::move(request));
    throwIfNotAnswered(answer);
    // Tested before the size, so an error answer is reported by its status and not as tooLarge.
    if (!isSuccess(answer.status))
        throw failure(QStringLiteral("download"), answer);
    // overLimit covers a transfer that was stopped, the size test one that ran to its end. A body
    // of exactly maxBytes is accepted.
    if (answer.overLimit || answer.body.size() > maxBytes)
        throw ImageStoreError(ImageStoreError::Kind::tooLarge);
    co_return answer.body;
}

QCoro::Task<void> SupabaseImageStore::remove(QString path)
{
    const QString token = co_await idToken();
    checkPath(path);
    Request request = authorised("DELETE", storage::objectUrl(m_storageRoot, QStringLiteral("object"), m_bucket, path),
                                 m_anonKey, token);
    const Answer answer = co_await m_network->send(std::move(request));
    throwIfNotAnswered(answer);
    if (isSuccess(answer.status))
        co_return;
    // Takes the two steps of failure() separately, because the status is needed before an error is
    // built.
    const storage::ErrorStatus status = storage::errorStatus(answer.status, answer.body);
    // This is the status from the body if it names one, so a 404 wrapped in HTTP 400 counts as
    // well. Removing the same path twice therefore succeeds.
    if (status.status == 404)
        co_return; // already gone
    throw storage::storeError(QStringLiteral("delete"), status.status, status.bodyText);
}

} // namespace brelic
