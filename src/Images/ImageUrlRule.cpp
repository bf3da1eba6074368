/*
 * Decides whether an image address may be loaded. Remote addresses are judged by their text alone,
 * local ones by the path the file system resolves them to.
 */
#include "Images/ImageUrlRule.h"

#include <QFileInfo>
#include <QHostAddress>

namespace brelic::ImageUrlRule {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    if (!address.setAddress(host))
        return false;
    return address.isLoopback();
}

bool isAllowedRemote(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme == QLatin1String("http"))
        return isLoopbackHost(url.host());
    return false;
}

QString allowedLocalPath(const QUrl &url, const QStringList &roots)
{
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return {};
    const QFileInfo info(url.toLocalFile());
    // Empty when the file does not exist.
    const QString real = info.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return {};
    for (const QString &root : roots) {
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        if (realRoot.isEmpty())
            continue;
        // The closing slash keeps sibling folders out: root /a/img must not admit /a/img2/x.png. A
        // root of / already ends in one.
        const QString prefix = realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/');
        if (real.startsWith(prefix))
            return real;
    }
    return {};
}

} // namespace brelic::ImageUrlRule
