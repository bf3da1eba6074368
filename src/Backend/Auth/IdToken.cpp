/*
 * Keeps a backend folder's signing secret on disk and uses it to make and check signed tokens.
 * loadOrCreateSigningSecret yields the key bytes, and issueIdToken packs the claims as JSON that
 * signPayload encodes and signs. verifyIdToken goes the other way: openSignedPayload checks form
 * and signature, openSignedObject parses, wholeSeconds checks the numbers, and only then are the
 * times compared with now. A token that fails a check gives nullopt, while file and library
 * trouble throws PlatformError.
 */
#include "Backend/Auth/IdToken.h"

#include "Core/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <sodium.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brelic::auth {

namespace {

constexpr int kSecretBytes = 32;
// Anything longer is not one of ours; refuse before decoding it.
constexpr qsizetype kMaxTokenLength = 8192;

void ensureSodium()
{
    // sodium_init returns 1 when the library is already running, so repeated calls are fine and
    // only a negative result is a failure.
    if (sodium_init() < 0)
        throw PlatformError(ErrorDomain::Posix, EIO, QStringLiteral("The crypto library could not start."));
}

// Takes the error number as an argument: a caller that cleans up first has to save errno before
// the cleanup can overwrite it.
[[noreturn]] void throwPosix(int err, const QString &what)
{
    throw PlatformError(ErrorDomain::Posix, err,
                        what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err)));
}

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// Gives nullopt for empty text, foreign characters and non-canonical spellings. "QQ" encodes the
// letter A; "QR" has the same first eight bits but encodes back to "QQ", so it is refused.
std::optional<QByteArray> decodeB64(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text.toByteArray(),
                                                 kB64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    // Only the canonical spelling counts, so one token has exactly one form.
    if (result.decoded.toBase64(kB64) != text)
        return std::nullopt;
    return result.decoded;
}

// Repeats a read or write until all of size is done; false on an error or end of file.
template <typename Buffer, typename Io>
bool transferAll(int fd, Buffer *buffer, qsizetype size, Io io)
{
    qsizetype done = 0;
    while (done < size) {
        // A call may move fewer bytes than asked: if 20 of 32 arrive, done becomes 20 and the next
        // call asks for 12 at buffer + 20.
        const ssize_t n = io(fd, buffer + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool readExact(int fd, char *buffer, qsizetype size) { return transferAll(fd, buffer, size, ::read); }
bool writeAll(int fd, const char *data, qsizetype size) { return transferAll(fd, data, size, ::write); }

std::optional<QByteArray> readSecret(const QByteArray &path)
{
    // O_NOFOLLOW makes the open fail when the key's name is a symbolic link, and that ends in the
    // throw below.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Only a missing file gives nullopt, which tells the caller to create a key. Other
        // failures throw, so an unreadable key does not lead to a new one.
        if (errno == ENOENT)
            return std::nullopt;
        throwPosix(errno, QStringLiteral("Cannot open the token-signing key"));
    }
    struct stat st {};
    // The checks run on the open descriptor, so the file examined is the very file that is read
    // afterwards.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != kSecretBytes) {
        ::close(fd);
        throw PlatformError(ErrorDomain::Posix, EINVAL, QStringLiteral("The token-signing key file is damaged."));
    }
    // A key readable by others is no secret; take the access back.
    if ((st.st_mode & 0077) != 0)
        ::fchmod(fd, 0600);
    QByteArray secret(kSecretBytes, Qt::Uninitialized);
    const bool ok = readExact(fd, secret.data(), kSecretBytes);
    ::close(fd);
    if (!ok)
        throw PlatformError(ErrorDomain::Posix, EIO, QStringLiteral("Cannot read the token-signing key."));
    return secret;
}

} // namespace

namespace detail {

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    ensureSodium();
    // The init, update and final calls accept a key of any length, unlike libsodium's one-call
    // form, which expects a fixed key size.
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(message.constData()),
                                  static_cast<unsigned long long>(message.size()));
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(mac.data()));
    // The state is derived from the key, so it is wiped before the stack memory is used again.
    sodium_memzero(&state, sizeof state);
    return mac;
}

// The same secret and purpose give the same key every time, so derived keys need no storage.
// Changing the prefix would invalidate whatever was signed with them.
QByteArray deriveKey(const QByteArray &secret, const QByteArray &purpose)
{
    return hmacSha256(secret, QByteArrayLiteral("brelic key derivation:") + purpose);
}

QByteArray signPayload(const QByteArray &key, const QByteArray &payloadJson)
{
    // The signature covers the encoded text, not the JSON, so a reader can check it before
    // decoding anything. The base64url alphabet has no dot, which makes the separator unambiguous.
    const QByteArray head = payloadJson.toBase64(kB64);
    return head + '.' + hmacSha256(key, head).toBase64(kB64);
}

std::optional<QByteArray> openSignedPayload(const QByteArray &key, const QString &token)
{
    if (key.isEmpty() || token.size() > kMaxTokenLength)
        return std::nullopt;
    // toLatin1 replaces characters it cannot represent, so the text is converted back and compared
    // to catch such a token.
    const QByteArray raw = token.toLatin1();
    if (QString::fromLatin1(raw) != token)
        return std::nullopt;
    // Exactly one dot with something before it is accepted: "a.b" goes on, ".b" and "a.b.c" do
    // not. An empty second part fails in decodeB64.
    const qsizetype dot = raw.indexOf('.');
    if (dot <= 0 || raw.indexOf('.', dot + 1) != -1)
        return std::nullopt;
    const QByteArrayView head(raw.constData(), dot);
    const auto mac = decodeB64(QByteArrayView(raw).sliced(dot + 1));
    // The length has to be right before the comparison below, which reads a fixed number of bytes
    // from both sides.
    if (!mac || mac->size() != crypto_auth_hmacsha256_BYTES)
        return std::nullopt;
    const QByteArray expected = hmacSha256(key, head.toByteArray());
    // sodium_memcmp takes the same time wherever the first difference lies, which a plain
    // comparison would reveal.
    if (sodium_memcmp(expected.constData(), mac->constData(), crypto_auth_hmacsha256_BYTES) != 0)
        return std::nullopt;
    return decodeB64(head);
}

std::optional<QJsonObject> openSignedObject(const QByteArray &key, const QString &token)
{
    const auto payload = openSignedPayload(key, token);
    if (!payload)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<qint64> wholeSeconds(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The bound also keeps the conversion to qint64 in range. 1.5 fails the floor test and 1e300
    // fails the bound.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

} // namespace detail

QByteArray loadOrCreateSigningSecret(const QString &backendDir)
{
    ensureSodium();
    if (backendDir.isEmpty())
        throw PlatformError(ErrorDomain::Posix, EINVAL, QStringLiteral("No backend folder was given."));
    if (!QDir().mkpath(backendDir))
        throwPosix(errno ? errno : EIO, QStringLiteral("Cannot create the backend folder"));
    const QByteArray dir = QFile::encodeName(QDir(backendDir).absoluteFilePath(QStringLiteral("auth")));
    // EEXIST is the normal case from the second call on; what actually stands there is checked
    // next.
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
        throwPosix(errno, QStringLiteral("Cannot create the auth folder"));
    struct stat dst {};
    // lstat does not follow links, so a symbolic link to a folder is refused too.
    if (::lstat(dir.constData(), &dst) != 0 || !S_ISDIR(dst.st_mode))
        throw PlatformError(ErrorDomain::Posix, ENOTDIR, QStringLiteral("The auth folder is not a folder."));
    if ((dst.st_mode & 0077) != 0)
        ::chmod(dir.constData(), 0700);

    const QByteArray path = dir + "/signing.key";
    if (auto existing = readSecret(path))
        return *existing;

    // Write a private temporary file, then link it into place: link() never
    // replaces, so when two processes race, both end up with the winner's key.
    QByteArray secret(kSecretBytes, Qt::Uninitialized);
    randombytes_buf(secret.data(), size_t(kSecretBytes));
    // The temporary file is in the same folder because link() cannot cross file systems. mkostemp
    // writes the real name over the X characters.
    QByteArray temp = dir + "/signing.key.XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throwPosix(errno, QStringLiteral("Cannot create the token-signing key"));
    // The data is synced before the link is made, so the final name never stands for a
    // half-written key.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, secret.constData(), kSecretBytes) && ::fsync(fd) == 0;
    // Saved here because close and unlink may change errno.
    const int writeErr = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.constData());
        throwPosix(writeErr ? writeErr : EIO, QStringLiteral("Cannot write the token-signing key"));
    }
    const int linked = ::link(temp.constData(), path.constData());
    const int linkErr = errno;
    ::unlink(temp.constData());
    if (linked != 0) {
        if (linkErr != EEXIST)
            throwPosix(linkErr, QStringLiteral("Cannot store the token-signing key"));
        // Another process linked its key first: the key made here was never used, so it is wiped
        // and the stored one is returned.
        sodium_memzero(secret.data(), size_t(secret.size()));
        if (auto existing = readSecret(path))
            return *existing;
        throw PlatformError(ErrorDomain::Posix, EIO, QStringLiteral("The token-signing key vanished."));
    }
    // Syncing the folder makes the new name itself durable. The key is already in place, so a
    // failure here is not reported.
    if (const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return secret;
}

QString issueIdToken(const QByteArray &secret, const QString &uid, qint64 issuedAt, qint64 expiresAt)
{
    // JSON numbers are doubles, hence the casts. For uid "u1", 1000 and 4600 the payload is
    // {"exp":4600,"iat":1000,"uid":"u1"}.
    const QJsonObject payload{{QStringLiteral("uid"), uid},
                              {QStringLiteral("iat"), double(issuedAt)},
                              {QStringLiteral("exp"), double(expiresAt)}};
    return QString::fromLatin1(detail::signPayload(secret, QJsonDocument(payload).toJson(QJsonDocument::Compact)));
}

std::optional<IdTokenClaims> verifyIdToken(const QByteArray &secret, const QString &token, qint64 now,
                                           qint64 skewSeconds)
{
    const auto object = detail::openSignedObject(secret, token);
    if (!object)
        return std::nullopt;
    const QJsonObject &obj = *object;
    const auto seconds = [&](const QString &key) { return detail::wholeSeconds(obj, key); };
    const QJsonValue uid = obj.value(QStringLiteral("uid"));
    const auto iat = seconds(QStringLiteral("iat"));
    const auto exp = seconds(QStringLiteral("exp"));
    if (!uid.isString() || uid.toString().isEmpty() || !iat || !exp || *exp <= *iat)
        return std::nullopt;
    // A negative allowance counts as zero.
    const qint64 skew = std::max<qint64>(0, skewSeconds);
    // With iat 1000, exp 4600 and a skew of 60, the token is accepted from 940 through 4659 and
    // refused at 4660.
    if (*iat > now + skew || now >= *exp + skew)
        return std::nullopt;
    return IdTokenClaims{uid.toString(), *iat, *exp};
}

} // namespace brelic::auth
