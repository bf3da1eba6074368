#pragma once

// Interim copy of the shell's photo staging, used only until it is built in
// src/Platform; same name and signature, so nothing changes when it lands.
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace brelic::PhotoPicking {

QCoro::Task<QStringList> stage(QList<QUrl> items, QString folder);

} // namespace brelic::PhotoPicking
