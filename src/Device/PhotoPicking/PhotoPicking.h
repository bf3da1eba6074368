#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace brelic::PhotoPicking {

// The one path from picked photos to local files. Each item's bytes are
// copied unchanged into `folder` as "pick_<UUID>.img", one item after the
// other, off the calling thread; the paths of the files written come back in
// the items' order. Never fails as a whole: an item that cannot be read or
// written is left out (and leaves no file under its final name).
QCoro::Task<QStringList> stage(QList<QUrl> items, QString folder);

// The file name a staged pick gets.
QString stagedFileName();

} // namespace brelic::PhotoPicking
