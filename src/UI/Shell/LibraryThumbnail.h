#pragma once

#include "UI/Components/Images/LoaderImage.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// A photo of the photo library as its grid shows it: decoded small off the
// GUI thread (HEIC too), kept in a memory cache of its own. Only files inside
// `folder`, the library folder the grid lists, are read; the app's own image
// views never read the library.
class LibraryThumbnail : public brelic::ui::LoaderImage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)

public:
    explicit LibraryThumbnail(QQuickItem *parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder);

signals:
    void folderChanged();

protected:
    void componentComplete() override;

private:
    QString m_folder;
};

} // namespace brelic::ui
