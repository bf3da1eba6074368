#pragma once

#include "ObjectKeys.h"

#include <QFile>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace brelic::objectstore {

// The files of the stored objects. An object is kept at its key inside its
// bucket's folder ("groups/g/full/p.jpg"); a key that is also the folder of
// other keys ("groups/g/full" beside "groups/g/full/p.jpg") is kept inside
// that folder, under a name no key segment can take. So a hosted store's
// "a" and "a/b" live side by side in either order, and objects stored
// before keep their place.
//
// Every change and every lookup holds one lock, so a reader never meets an
// object while it is moved into its folder.
class ObjectFiles {
public:
    // The name an object takes inside the folder of its own key.
    static QString inFolderName();

    // `tmpDir` lies on the same file system as `bucketsDir`.
    ObjectFiles(QString bucketsDir, QString tmpDir);

    // The object opened for reading, none when it is missing.
    std::shared_ptr<QFile> open(const ObjectAddress &address) const;
    bool exists(const ObjectAddress &address) const;

    enum class Put { Stored, AlreadyThere, InvalidKey, Failed };
    // Moves (replace) or links (!replace) the finished file `ready` into
    // place; without replace an existing object stays and AlreadyThere is
    // the answer.
    Put put(const ObjectAddress &address, const QString &ready, bool replace);

    // False when there was no such object or it could not be removed.
    bool remove(const ObjectAddress &address);

private:
    QString bucketDir(const QString &bucket) const;
    std::optional<QString> locate(const ObjectAddress &address) const;
    bool isInsideBucket(const QString &path, const QString &bucket) const;
    // Turns the object file at `path` into a folder that holds it.
    bool makeFolderOf(const QString &path);

    QString m_bucketsDir;
    QString m_tmpDir;
    mutable std::mutex m_mutex;
};

} // namespace brelic::objectstore
