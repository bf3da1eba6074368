#pragma once

#include "Data/Upload/Queue/UploadQueueStore.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The bytes of the queue file: a compact JSON array of row objects.
namespace brelic::uploadqueuefile {

// Members in declaration order; absent optionals are left out. None when a
// row cannot be encoded (a progress that is not a finite number).
std::optional<QByteArray> encode(const QList<UploadRow> &rows);

// Any member order; unknown members are ignored. None when the text is not an
// array of rows: one bad row makes the whole file unreadable.
std::optional<QList<UploadRow>> decode(const QByteArray &bytes);

} // namespace brelic::uploadqueuefile
