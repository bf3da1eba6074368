#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace brelic {

// The device's photo library, as far as saving photos needs it.
class PhotoLibrary {
public:
    // The answers a request for add-only access can give.
    enum class Authorization { notDetermined, restricted, denied, authorized, limited };

    virtual ~PhotoLibrary() = default;

    // Asks for add-only access and yields the answer; never fails.
    virtual QCoro::Task<Authorization> requestAddAuthorization() = 0;

    // Adds one photo with exactly these bytes, named fileName. Throws when
    // the library refuses or cannot store it.
    virtual QCoro::Task<void> addPhoto(QByteArray bytes, QString fileName) = 0;
};

// The desktop's photo library: a folder (the user's Pictures folder unless
// another is given). The desktop asks no permission, so access is always
// granted. A photo saved twice is kept twice, as a library keeps two assets:
// an existing file is never replaced, the new one gets a numbered name.
class PicturesFolderLibrary final : public PhotoLibrary {
public:
    // An empty folder means the user's Pictures folder.
    explicit PicturesFolderLibrary(QString folder = {});

    QString folder() const { return m_folder; }

    QCoro::Task<Authorization> requestAddAuthorization() override;
    QCoro::Task<void> addPhoto(QByteArray bytes, QString fileName) override;

private:
    QString m_folder;
};

} // namespace brelic
