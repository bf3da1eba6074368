#pragma once

#include "Backend/DocumentDb/DocumentDatabase.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brelic {

// Copies a changed name or photo into the person's member document in each
// roll they belong to, so that friends see it too. Best effort, one roll
// after another; a roll whose member document is gone gets none back. Never
// fails. Used by every command that changes the person's name or photo.
QCoro::Task<void> fanOutProfileChange(docdb::DocumentDatabase *db, QString uid, std::optional<QString> name,
                                      std::optional<QString> photoUrl);

} // namespace brelic
