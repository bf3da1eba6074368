/*
 * Serves objects over HTTP on the loopback address: upload, download, delete and signed links. A
 * request first passes checkFraming, which judges its body length; the handler then settles
 * access, either by API key, bearer token and access rules or by a link's signature, and only then
 * touches files. Uploads go through a temporary file, downloads stream from an open one. start
 * must prepare folders, secret, routes and port before the listening thread runs, because the
 * handlers read that state without a lock; stop ends the thread and joins it.
 */
#include "ObjectStoreServer.h"

#include "AccessRules.h"
#include "GuardedServer.h"
#include "MemberDirectory.h"
#include "ObjectFiles.h"
#include "ObjectKeys.h"
#include "RequestHeaders.h"
#include "SignedUrls.h"

#include "Backend/Auth/IdToken.h"
#include "Core/PlatformError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>

#include <httplib.h>
#include <sodium.h>

#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace brelic::objectstore {

namespace {

constexpr const char *kHost = "127.0.0.1";
constexpr size_t kSignBodyLimit = 64 * 1024;
// Requests that carry no object have no use for a body, and httplib would
// read one before their handler could refuse them.
constexpr qint64 kOtherBodyLimit = 0;
// Largest piece read from a file for one write to the client, so a download does not need its
// whole object in memory.
constexpr qint64 kChunk = 64 * 1024;

void sendJson(httplib::Response &res, int httpStatus, const QJsonObject &body)
{
    res.status = httpStatus;
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// Error bodies in the hosted store's form; "statusCode" is the status the
// store means, which need not be the HTTP one.
void sendError(httplib::Response &res, int httpStatus, const char *statusCode, const char *error,
               const char *message)
{
    sendJson(res, httpStatus,
             QJsonObject{{QStringLiteral("statusCode"), QString::fromLatin1(statusCode)},
                         {QStringLiteral("error"), QString::fromLatin1(error)},
                         {QStringLiteral("message"), QString::fromLatin1(message)}});
}

void sendNotFound(httplib::Response &res) { sendError(res, 400, "404", "not_found", "Object not found"); }
void sendInvalidKey(httplib::Response &res) { sendError(res, 400, "400", "InvalidKey", "Invalid key"); }

void sendTooLarge(httplib::Response &res)
{
    sendError(res, 413, "413", "Payload too large", "The object exceeded the maximum allowed size");
    // What is left of the body may still be on the wire.
    res.set_header("Connection", "close");
}

void sendForbidden(httplib::Response &res)
{
    sendError(res, 400, "403", "Unauthorized", "new row violates row-level security policy");
}

// The answer to a request refused before its body was read: the connection
// closes instead of reading a body it has no use for.
void closeUnread(httplib::Response &res)
{
    res.set_header("Connection", "close");
    if (GuardedServer::RequestState *state = GuardedServer::currentRequest())
        state->closeAfter = true;
}

// sodium_memcmp takes the same time wherever the first difference lies, so timing does not tell a
// caller how much of a guess was right. It needs equal lengths, hence the size check before it. An
// empty expected value matches nothing.
bool constantTimeEqual(const std::string &a, const QByteArray &b)
{
    if (a.size() != static_cast<size_t>(b.size()) || b.isEmpty())
        return false;
    return sodium_memcmp(a.data(), b.constData(), a.size()) == 0;
}

// Judges by the first bytes, since the upload keeps no content type. peek leaves the read position
// where it was. In a WebP file the name stands at bytes 8 to 11, after "RIFF" and a four-byte
// size. A file too short for a signature falls through to the generic type.
QString sniffContentType(QFile &file)
{
    const QByteArray head = file.peek(12);
    if (head.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return QStringLiteral("image/png");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return QStringLiteral("application/octet-stream");
}

ConnectionLimits limitsFrom(const ObjectStoreOptions &options)
{
    ConnectionLimits limits;
    limits.ioWait = options.ioTimeout;
    limits.head = options.headTimeout;
    limits.body = options.bodyTimeout;
    limits.response = options.responseTimeout;
    limits.maxPerClient = std::max(1, options.maxConnectionsPerClient);
    return limits;
}

} // namespace

// Holds what the handlers share. signer, secret, files and instanceId are filled in by start
// before the listening thread exists and stay unchanged while it runs, so worker threads read them
// without a lock; ObjectFiles and MemberDirectory do their own locking.
class ObjectStoreServer::Impl {
public:
    // Members are initialised in the order they are declared, so options must stay above server
    // and members, which are built from it.
    explicit Impl(ObjectStoreOptions o)
        : options(std::move(o)), server(limitsFrom(options)), members(options.backendDir)
    {
    }

    ObjectStoreOptions options;
    std::unique_ptr<UrlSigner> signer;
    QByteArray secret;
    GuardedServer server;
    MemberDirectory members;
    std::unique_ptr<ObjectFiles> files;
    // Must be joined before Impl is destroyed: destroying a joinable std::thread ends the process.
    std::thread thread;
    int port = -1;
    bool started = false;
    QString bucketsDir;
    QString tmpDir;
    QByteArray instanceId;

    // Seconds since 1970. options.nowSeconds, when set, replaces the system clock for both token
    // checks and link expiry.
    qint64 now() const
    {
        return options.nowSeconds ? options.nowSeconds() : QDateTime::currentSecsSinceEpoch();
    }

    void routes();
    int bindPort();

    // The prelude of every authorised request: the API key, the bearer
    // token, the bucket, the key, then the caller's access to the object, in
    // this order. None when one fails; that failure has answered.
    std::optional<ObjectAddress> authorise(const httplib::Request &req, const std::string &path, Access access,
                                           httplib::Response &res);
    bool checkApiKey(const httplib::Request &req, httplib::Response &res) const;
    std::optional<QString> checkBearer(const httplib::Request &req, httplib::Response &res) const;
    std::optional<ObjectAddress> checkAddress(const std::string &decoded, httplib::Response &res) const;
    bool checkAccess(const QString &uid, const ObjectAddress &address, Access access, httplib::Response &res);

    // Before any of the body is read: a body must have one well-formed
    // length within the limit of its route.
    bool checkFraming(const httplib::Request &req, httplib::Response &res);
    qint64 bodyLimit(const httplib::Request &req) const;

    void handlePost(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader);
    void handleUpload(const ObjectAddress &address, const httplib::Request &req, httplib::Response &res,
                      const httplib::ContentReader &reader);
    void handleSign(const ObjectAddress &address, httplib::Response &res, const httplib::ContentReader &reader);
    void handleAuthenticatedGet(const httplib::Request &req, httplib::Response &res);
    void handleSignedGet(const httplib::Request &req, httplib::Response &res);
    void handleDelete(const httplib::Request &req, httplib::Response &res);
    void serveObject(const ObjectAddress &address, const char *cacheControl, const httplib::Request &req,
                     httplib::Response &res);
};

// Stops at the first failing check, whose helper has already filled in res, so a caller just
// returns on none. The order matters: a caller without valid credentials learns nothing about
// buckets or keys, and checkAccess needs both the uid and the parsed key.
std::optional<ObjectAddress> ObjectStoreServer::Impl::authorise(const httplib::Request &req, const std::string &path,
                                                                Access access, httplib::Response &res)
{
    if (!checkApiKey(req, res))
        return std::nullopt;
    const auto uid = checkBearer(req, res);
    if (!uid)
        return std::nullopt;
    auto address = checkAddress(path, res);
    if (!address || !checkAccess(*uid, *address, access, res))
        return std::nullopt;
    return address;
}

bool ObjectStoreServer::Impl::checkApiKey(const httplib::Request &req, httplib::Response &res) const
{
    if (constantTimeEqual(req.get_header_value("apikey"), options.apiKey))
        return true;
    sendError(res, 401, "401", "Unauthorized", "Invalid API key");
    return false;
}

std::optional<QString> ObjectStoreServer::Impl::checkBearer(const httplib::Request &req,
                                                            httplib::Response &res) const
{
    const std::string header = req.get_header_value("Authorization");
    static const std::string prefix = "Bearer ";
    // "Bearer " has 7 characters, so a header of 7 or fewer carries no token; from "Bearer abc"
    // the verifier gets "abc".
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) {
        sendError(res, 401, "401", "Unauthorized", "Missing bearer token");
        return std::nullopt;
    }
    const auto claims = auth::verifyIdToken(secret, QString::fromStdString(header.substr(prefix.size())), now(),
                                            options.tokenSkewSeconds);
    if (!claims || claims->uid.isEmpty()) {
        sendError(res, 401, "401", "Unauthorized", "Invalid or expired token");
        return std::nullopt;
    }
    return claims->uid;
}

std::optional<ObjectAddress> ObjectStoreServer::Impl::checkAddress(const std::string &decoded,
                                                                       httplib::Response &res) const
{
    // Cuts out the bucket before the full parse, so that an unknown bucket gets its own answer
    // even when the key is bad as well. Leading slashes are skipped as in parseAddress: in
    // "//photos/a" start is 2, end is 8, and the bucket is "photos". A path of slashes alone gives
    // an empty name, which start does not allow as a bucket.
    const size_t start = decoded.find_first_not_of('/');
    const size_t end = start == std::string::npos ? std::string::npos : decoded.find('/', start);
    const std::string bucket =
        start == std::string::npos ? std::string() : decoded.substr(start, end == std::string::npos ? end : end - start);
    if (!options.buckets.contains(QString::fromStdString(bucket))) {
        sendError(res, 400, "404", "Bucket not found", "Bucket not found");
        return std::nullopt;
    }
    auto address = parseAddress(decoded);
    if (!address) {
        sendInvalidKey(res);
        return std::nullopt;
    }
    return address;
}

bool ObjectStoreServer::Impl::checkAccess(const QString &uid, const ObjectAddress &address, Access access,
                                          httplib::Response &res)
{
    // mayAccess asks about groups through the callback. A roll that cannot be read counts as no
    // membership, so doubt ends in refusal; unreadable only decides whether that refusal is
    // reported as a server error or as forbidden.
    bool unreadable = false;
    const bool allowed = mayAccess(uid, address.key, access, [&](const QString &gid) {
        const std::optional<bool> member = members.isMember(gid, uid);
        unreadable = !member;
        return member.value_or(false);
    });
    if (allowed)
        return true;
    if (unreadable)
        sendError(res, 500, "500", "internal", "Could not check access");
    else
        sendForbidden(res);
    return false;
}

// For example, a POST to /storage/v1/object/sign/photos/a.jpg may carry 64 KiB, one to
// /storage/v1/object/photos/a.jpg up to maxObjectBytes, and a GET or DELETE nothing. The prefix
// test comes first, so the second compare never starts past the end of the path.
qint64 ObjectStoreServer::Impl::bodyLimit(const httplib::Request &req) const
{
    static const std::string objects = "/storage/v1/object/";
    if (req.method != "POST" || req.path.compare(0, objects.size(), objects) != 0)
        return kOtherBodyLimit;
    return req.path.compare(objects.size(), 5, "sign/") == 0 ? qint64(kSignBodyLimit) : options.maxObjectBytes;
}

// Called by both the pre-routing and the Expect handler. Any Transfer-Encoding is refused, with a
// length beside it or without, because the limit is judged from the declared length before reading
// starts.
bool ObjectStoreServer::Impl::checkFraming(const httplib::Request &req, httplib::Response &res)
{
    GuardedServer::RequestState *state = GuardedServer::currentRequest();
    // Set for refused heads too: it tells the error handler that the decision to close was made
    // here.
    if (state)
        state->headChecked = true;
    // A refused body is never read, so the connection cannot carry another request.
    const auto refuse = [&](int status, const char *error, const char *message) {
        if (status == 413) {
            sendTooLarge(res);
        } else {
            const std::string code = std::to_string(status);
            sendError(res, status, code.c_str(), error, message);
            res.set_header("Connection", "close");
        }
        if (state)
            state->closeAfter = true;
        return false;
    };
    const size_t lengths = req.headers.count("Content-Length");
    const bool transferEncoding = req.has_header("Transfer-Encoding");
    // Two lengths, even equal ones, leave open where the body ends, and so does a length beside
    // Transfer-Encoding. Reading on after a wrong guess would take body bytes for the next
    // request.
    if (lengths > 1)
        return refuse(400, "InvalidRequest", "Repeated Content-Length");
    if (transferEncoding && lengths == 1)
        return refuse(400, "InvalidRequest", "Content-Length together with Transfer-Encoding");
    // Without a length there is no body, which suits GET and DELETE; the methods that usually
    // bring one must declare it up front.
    if (lengths == 0) {
        if (transferEncoding || req.method == "POST" || req.method == "PUT" || req.method == "PATCH")
            return refuse(411, "MissingContentLength", "Content-Length required");
    } else {
        const auto length = parseLength(req.get_header_value("Content-Length"));
        if (!length)
            return refuse(400, "InvalidRequest", "Invalid Content-Length");
        // A body of exactly the limit passes, so "Content-Length: 0" is accepted where the limit
        // is zero.
        if (*length > bodyLimit(req))
            return refuse(413, "", "");
    }
    server.startBody();
    return true;
}

void ObjectStoreServer::Impl::handlePost(const httplib::Request &req, httplib::Response &res,
                                         const httplib::ContentReader &reader)
{
    std::string rest = req.matches[1];
    // "sign/photos/a.jpg" becomes "photos/a.jpg". Signing asks for read access, because the link
    // it hands out only serves the object; any other POST stores an object and asks for write
    // access.
    const bool sign = rest.rfind("sign/", 0) == 0;
    if (sign)
        rest = rest.substr(5);
    const auto address = authorise(req, rest, sign ? Access::Read : Access::Write, res);
    if (!address) {
        // Answered before any of the body is read.
        closeUnread(res);
        return;
    }
    if (sign) {
        handleSign(*address, res, reader);
        return;
    }
    handleUpload(*address, req, res, reader);
}

void ObjectStoreServer::Impl::handleUpload(const ObjectAddress &address, const httplib::Request &req,
                                           httplib::Response &res, const httplib::ContentReader &reader)
{
    // Streamed to a temporary file beside the buckets, then renamed into
    // place, so a reader sees the old object or the new one, never half.
    QTemporaryFile temp(tmpDir + QStringLiteral("/upload-XXXXXX"));
    if (!temp.open()) {
        sendError(res, 500, "500", "internal", "Could not store the object");
        closeUnread(res);
        return;
    }
    qint64 received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    // The declared length was checked earlier, but the received bytes are counted again here.
    // Returning false makes the reader stop and report failure; the two flags remember why, for
    // the answer below.
    const bool complete = reader([&](const char *data, size_t length) {
        received += static_cast<qint64>(length);
        if (received > options.maxObjectBytes) {
            tooLarge = true;
            return false;
        }
        if (temp.write(data, static_cast<qint64>(length)) != static_cast<qint64>(length)) {
            writeFailed = true;
            return false;
        }
        return true;
    });
    if (!complete) {
        // httplib sets 413 itself when its own payload limit ends the read, in which case neither
        // flag is set.
        if (tooLarge || res.status == 413)
            sendTooLarge(res);
        else if (writeFailed)
            sendError(res, 500, "500", "internal", "Could not store the object");
        else
            sendError(res, 400, "400", "InvalidRequest", "Incomplete body");
        return;
    }
    // flush empties Qt's buffer into the file and fdatasync pushes the data to disk. Both come
    // before put, so that after a crash the key does not name an object whose data was never
    // written.
    if (!temp.flush() || ::fdatasync(temp.handle()) != 0) {
        sendError(res, 500, "500", "internal", "Could not store the object");
        return;
    }

    const bool upsert = req.get_header_value("x-upsert") == "true";
    switch (files->put(address, temp.fileName(), upsert)) {
    case ObjectFiles::Put::Stored:
        // With upsert the file was renamed, so the temporary name is gone and nothing is left to
        // remove. Without it the object is a second link, and temp removes the first one when it
        // goes out of scope.
        if (upsert)
            temp.setAutoRemove(false);
        break;
    case ObjectFiles::Put::AlreadyThere:
        sendError(res, 400, "409", "Duplicate", "The resource already exists");
        return;
    case ObjectFiles::Put::InvalidKey:
        sendInvalidKey(res);
        return;
    case ObjectFiles::Put::Failed:
        sendError(res, 500, "500", "internal", "Could not store the object");
        return;
    }
    sendJson(res, 200, QJsonObject{{QStringLiteral("Key"), address.bucket + QLatin1Char('/') + address.key}});
}

void ObjectStoreServer::Impl::handleSign(const ObjectAddress &address, httplib::Response &res,
                                         const httplib::ContentReader &reader)
{
    std::string body;
    bool overLimit = false;
    const bool complete = reader([&](const char *data, size_t length) {
        if (body.size() + length > kSignBodyLimit) {
            overLimit = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (!complete) {
        if (overLimit || res.status == 413)
            sendTooLarge(res);
        else
            sendError(res, 400, "400", "InvalidRequest", "Incomplete body");
        return;
    }
    // Broken JSON, a body that is not an object, and a missing or non-numeric expiresIn all end as
    // 0, which the range test refuses.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    const QJsonValue expiresIn = doc.isObject() ? doc.object().value(QStringLiteral("expiresIn")) : QJsonValue();
    const double seconds = expiresIn.isDouble() ? expiresIn.toDouble() : 0;
    // Up to about 300 years; more is no use and would overflow the clock.
    if (!(seconds >= 1 && seconds <= 1e10)) {
        sendError(res, 400, "400", "InvalidRequest", "expiresIn must be a positive number of seconds");
        return;
    }
    if (!files->exists(address)) {
        sendNotFound(res);
        return;
    }
    // Fractions are dropped: 90.7 seconds at time 1000 gives 1090.
    const qint64 expiresAt = now() + static_cast<qint64>(seconds);
    // The URL starts below /storage/v1, so a client puts that prefix in front to reach the GET
    // route. The signature is made over the plain bucket and key, not the encoded form, because
    // handleSignedGet verifies the decoded path.
    const QString url = QStringLiteral("/object/sign/") + QString::fromLatin1(QUrl::toPercentEncoding(address.bucket))
        + QLatin1Char('/') + encodedKey(address.key) + QStringLiteral("?token=")
        + signer->sign(address.bucket, address.key, expiresAt);
    sendJson(res, 200, QJsonObject{{QStringLiteral("signedURL"), url}});
}

// Shared by both kinds of download; the caller has settled access and picks the cache rule. Size
// and content come from the same open file, so an upload that replaces the object meanwhile does
// not mix into the answer.
void ObjectStoreServer::Impl::serveObject(const ObjectAddress &address, const char *cacheControl,
                                          const httplib::Request &req, httplib::Response &res)
{
    const std::shared_ptr<QFile> file = files->open(address);
    if (!file) {
        sendNotFound(res);
        return;
    }
    const qint64 size = file->size();
    // If-Range would need validators this store does not hand out; more
    // than one Range header is not one range.
    const GuardedServer::RequestState *state = GuardedServer::currentRequest();
    const RangeRequest range = req.has_header("If-Range") || !state || state->ranges.size() != 1
        ? RangeRequest{}
        : parseRange(state->ranges.front(), size);
    res.set_header("Accept-Ranges", "bytes");
    if (range.kind == RangeRequest::Kind::Unsatisfiable) {
        sendError(res, 416, "416", "InvalidRange", "The requested range is not satisfiable");
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    const QString type = sniffContentType(*file);
    qint64 start = 0;
    qint64 length = size;
    res.status = 200;
    if (range.kind == RangeRequest::Kind::Part) {
        // Both ends are inclusive: first 100 and last 199 give length 100, and for an object of
        // 1000 bytes the header reads "bytes 100-199/1000".
        start = range.first;
        length = range.last - range.first + 1;
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(range.first) + '-' + std::to_string(range.last) + '/'
                                            + std::to_string(size));
    }
    res.set_header("Cache-Control", cacheControl);
    // httplib calls the provider repeatedly with an offset relative to the part being sent, so
    // start is added for the seek. The captured shared pointer keeps the file open after this
    // method returns. An empty read returns false, which ends the transfer.
    res.set_content_provider(static_cast<size_t>(length), type.toStdString(),
                             [file, start](size_t offset, size_t length, httplib::DataSink &sink) {
                                 if (!file->seek(start + static_cast<qint64>(offset)))
                                     return false;
                                 const QByteArray chunk = file->read(std::min<qint64>(kChunk, static_cast<qint64>(length)));
                                 if (chunk.isEmpty())
                                     return false;
                                 return sink.write(chunk.constData(), static_cast<size_t>(chunk.size()));
                             });
}

void ObjectStoreServer::Impl::handleAuthenticatedGet(const httplib::Request &req, httplib::Response &res)
{
    const auto address = authorise(req, req.matches[1], Access::Read, res);
    if (!address)
        return;
    serveObject(*address, "no-store", req, res);
}

void ObjectStoreServer::Impl::handleSignedGet(const httplib::Request &req, httplib::Response &res)
{
    // The signature stands in for API key and bearer token, so of the steps in authorise only the
    // address check runs here. The token is then verified against this very bucket and key.
    const auto address = checkAddress(req.matches[1], res);
    if (!address)
        return;
    const auto expiresAt =
        signer->verify(address->bucket, address->key, QString::fromStdString(req.get_param_value("token")));
    if (!expiresAt) {
        sendError(res, 400, "400", "InvalidSignature", "Invalid signature");
        return;
    }
    // The last second still counts: a link that expires at 1000 works at 1000 and is refused at
    // 1001.
    if (*expiresAt < now()) {
        sendError(res, 400, "400", "InvalidJWT", "Signed URL expired");
        return;
    }
    serveObject(*address, "max-age=3600", req, res);
}

void ObjectStoreServer::Impl::handleDelete(const httplib::Request &req, httplib::Response &res)
{
    const auto address = authorise(req, req.matches[1], Access::Delete, res);
    if (!address)
        return;
    if (!files->remove(*address)) {
        sendNotFound(res);
        return;
    }
    sendJson(res, 200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Successfully deleted")}});
}

void ObjectStoreServer::Impl::routes()
{
    // Paths are matched after decoding; "[\s\S]" rather than "." so that a
    // decoded line break reaches the key check instead of missing the route.
    server.Post(R"(/storage/v1/object/([\s\S]+))",
                [this](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader) {
                    handlePost(req, res, reader);
                });
    server.Get(R"(/storage/v1/object/authenticated/([\s\S]+))",
               [this](const httplib::Request &req, httplib::Response &res) { handleAuthenticatedGet(req, res); });
    server.Get(R"(/storage/v1/object/sign/([\s\S]+))",
               [this](const httplib::Request &req, httplib::Response &res) { handleSignedGet(req, res); });
    server.Delete(R"(/storage/v1/object/([\s\S]+))",
                  [this](const httplib::Request &req, httplib::Response &res) { handleDelete(req, res); });
    // Tells scripts that this is the store of their backend folder.
    server.Get("/health", [this](const httplib::Request &, httplib::Response &res) {
        // The same id that start writes to the instance file, so a script can compare the two. No
        // credentials are asked for.
        res.set_content("brelic-objectstore " + instanceId.toStdString(), "text/plain");
    });
    // Handled stops httplib from routing, so a refused head never reaches a handler; Unhandled
    // lets the request go on.
    server.set_pre_routing_handler([this](const httplib::Request &req, httplib::Response &res) {
        return checkFraming(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                      : httplib::Server::HandlerResponse::Handled;
    });
    server.set_expect_100_continue_handler([this](const httplib::Request &req, httplib::Response &res) {
        // 100 asks the client to send its body; another status becomes the final answer.
        return checkFraming(req, res) ? 100 : res.status;
    });
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        // Refused by httplib before the head was checked: the body is unread.
        if (GuardedServer::RequestState *state = GuardedServer::currentRequest(); state && !state->headChecked)
            state->closeAfter = true;
        // An answer with its own body stays as it is; only bare statuses, such as httplib's 404
        // for an unknown path, get a JSON body.
        if (!res.body.empty() || res.has_header("Content-Length"))
            return httplib::Server::HandlerResponse::Unhandled;
        const std::string status = std::to_string(res.status);
        if (res.status == 413) {
            sendTooLarge(res);
        } else {
            const int http = res.status;
            sendError(res, http, status.c_str(), "error", http == 404 ? "Not found" : "Request failed");
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        sendError(res, 500, "500", "internal", "Internal error");
    });
}

int ObjectStoreServer::Impl::bindPort()
{
    // Port 0 means the port saved by an earlier start, or any free one when none is saved. A first
    // start may get 40123 and save it; later starts return to 40123, which keeps old links
    // reachable. A saved value that is not a number from 1 to 65535 is ignored.
    int wanted = options.port;
    const QString portFile = ObjectStoreServer::portFilePath(options.backendDir);
    if (wanted == 0) {
        QFile saved(portFile);
        if (saved.open(QIODevice::ReadOnly)) {
            bool ok = false;
            const int value = QString::fromLatin1(saved.readAll()).trimmed().toInt(&ok);
            if (ok && value > 0 && value < 65536)
                wanted = value;
        }
    }
    int bound = -1;
    if (wanted > 0) {
        if (server.bind_to_port(kHost, wanted))
            bound = wanted;
        else
            throw ObjectStoreError("port " + std::to_string(wanted)
                                   + " of this backend folder is in use; signed URLs name it, so no other port is used");
    } else {
        bound = server.bind_to_any_port(kHost);
        if (bound <= 0)
            throw ObjectStoreError("no free loopback port");
    }
    QSaveFile out(portFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray::number(bound) + '\n') < 0 || !out.commit())
        throw ObjectStoreError("cannot save the port in the backend folder");
    return bound;
}

ObjectStoreServer::ObjectStoreServer(ObjectStoreOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

// Joins the thread before d is freed, as the thread works on the raw Impl pointer.
ObjectStoreServer::~ObjectStoreServer() { stop(); }

QString ObjectStoreServer::portFilePath(const QString &backendDir)
{
    return objectRoot(backendDir) + QStringLiteral("/port");
}

QString ObjectStoreServer::objectRoot(const QString &backendDir)
{
    return QDir(backendDir).absoluteFilePath(QStringLiteral("objectstore"));
}

// A throw can only come before the thread is running, and started is set last, so after a failed
// start stop has nothing to join.
void ObjectStoreServer::start()
{
    if (d->started)
        return;
    if (d->options.apiKey.isEmpty())
        throw ObjectStoreError("the object store needs an API key");
    // Returns 1 when the library is already initialised, so only a negative value is a failure.
    if (sodium_init() < 0)
        throw ObjectStoreError("libsodium failed to initialise");
    const QString root = objectRoot(d->options.backendDir);
    d->bucketsDir = root + QStringLiteral("/buckets");
    d->tmpDir = root + QStringLiteral("/tmp");
    for (const QString &bucket : std::as_const(d->options.buckets)) {
        if (!isSafeSegment(bucket))
            throw ObjectStoreError("invalid bucket name");
        if (!QDir().mkpath(d->bucketsDir + QLatin1Char('/') + bucket))
            throw ObjectStoreError("cannot create the bucket folders in the backend folder");
    }
    if (!QDir().mkpath(d->tmpDir))
        throw ObjectStoreError("cannot create the object store's folder in the backend folder");
    d->files = std::make_unique<ObjectFiles>(d->bucketsDir, d->tmpDir);
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    try {
        d->secret = auth::loadOrCreateSigningSecret(d->options.backendDir);
    } catch (const PlatformError &) {
        throw ObjectStoreError("cannot read the backend's signing secret");
    }
    d->signer = std::make_unique<UrlSigner>(d->secret);
    unsigned char id[16];
    randombytes_buf(id, sizeof id);
    d->instanceId = QByteArray(reinterpret_cast<const char *>(id), sizeof id).toHex();

    // Socket options are applied when the socket is made, so they have to be set before bindPort;
    // the routes must be in place before the thread listens.
    d->routes();
    const auto io = static_cast<time_t>(d->options.ioTimeout.count());
    d->server.set_read_timeout(io, 0);
    d->server.set_write_timeout(io, 0);
    d->server.set_payload_max_length(static_cast<size_t>(d->options.maxObjectBytes));
    // httplib keeps a worker on a connection for as long as it stays open. Two more workers than
    // one client may have connections leave room for others: a limit of 6 with 4 configured
    // workers gives max(2, 4, 8) = 8.
    const auto workers = static_cast<size_t>(
        std::max({2, d->options.workerThreads, std::max(1, d->options.maxConnectionsPerClient) + 2}));
    d->server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    // httplib's default adds SO_REUSEPORT, which lets a second server share
    // the folder's port; only reuse the address of a closed one.
    d->server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    d->port = d->bindPort();
    // Written only once the port is held, so a second start that fails to bind leaves the running
    // server's instance file alone.
    QSaveFile instance(root + QStringLiteral("/instance"));
    if (!instance.open(QIODevice::WriteOnly) || instance.write(d->instanceId + '\n') < 0 || !instance.commit())
        throw ObjectStoreError("cannot write the instance file in the backend folder");
    d->thread = std::thread([impl = d.get()] { impl->server.listen_after_bind(); });
    // httplib's stop() does nothing until the loop runs, so a stop right
    // after start would leave the thread listening and the join hanging.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    d->started = true;
}

void ObjectStoreServer::stop()
{
    // started is a plain flag, so start and stop must not run at the same time on two threads.
    if (!d->started)
        return;
    // Makes listen_after_bind return; without it the join would wait for ever.
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
    d->started = false;
}

int ObjectStoreServer::port() const { return d->port; }

QString ObjectStoreServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

} // namespace brelic::objectstore
