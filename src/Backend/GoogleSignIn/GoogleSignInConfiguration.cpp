/*
 * Reads the client ID from a property list and derives the redirect scheme from it. Every way the
 * read can fail ends in the same empty result, without telling the causes apart.
 */
#include "Backend/GoogleSignIn/GoogleSignInConfiguration.h"

#include <QFile>
#include <QStringList>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace brelic::google {

namespace {
// Hosted-services configuration files are a few kilobytes.
constexpr qint64 kMaxConfigBytes = 1024 * 1024;
} // namespace

QString GoogleSignInConfiguration::redirectScheme() const
{
    // Lower-cased at the end because URL schemes ignore case. An ID without dots comes back as its
    // single part.
    QStringList parts = m_clientID.split(QLatin1Char('.'));
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('.')).toLower();
}

std::optional<QString> GoogleSignInConfiguration::readClientId(const QString &plistPath)
{
    QFile file(plistPath);
    // The size limit is checked before anything is read, and it also keeps the 32-bit length cast
    // below lossless.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxConfigBytes)
        return std::nullopt;
    const QByteArray data = file.readAll();
    if (data.isEmpty())
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &raw);
    if (!raw)
        return std::nullopt;
    // Owns the whole parsed tree and frees it on each return below. Nodes looked up in it belong
    // to the tree and must not be freed separately.
    const std::unique_ptr<void, void (*)(plist_t)> root(raw, plist_free);
    if (plist_get_node_type(raw) != PLIST_DICT)
        return std::nullopt;
    plist_t node = plist_dict_get_item(raw, kClientIdKey.toUtf8().constData());
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char *value = nullptr;
    plist_get_string_val(node, &value);
    if (!value)
        return std::nullopt;
    // libplist hands out an allocated copy of the string, so it is converted first and then
    // released with free.
    const QString result = QString::fromUtf8(value);
    std::free(value);
    return result;
}

} // namespace brelic::google
