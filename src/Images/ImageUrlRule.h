#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace brelic {

// Which addresses image views may load. Remote: https anywhere, plain http only
// on a loopback host (the local object store). Local: existing files whose real
// path (links resolved) lies inside one of the allowed folders.
namespace ImageUrlRule {

bool isLoopbackHost(const QString &host);
bool isAllowedRemote(const QUrl &url);

// Touches the file system; call it off the GUI thread. Returns the canonical
// path to read, or an empty string when the file is not allowed.
QString allowedLocalPath(const QUrl &url, const QStringList &roots);

} // namespace ImageUrlRule
} // namespace brelic
