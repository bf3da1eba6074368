#pragma once

#include "Domain/Photo.h"
#include "UI/Screens/Common/KeyedListModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The pages of the viewer, one per photo, keyed by photo id.
class CarouselListModel : public KeyedListModel<Photo> {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PhotoIdRole = Qt::UserRole + 1,
        ImageUrlRole,
        ThumbnailUrlRole,
        AccessibleNameRole,
    };

    explicit CarouselListModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // An address only for text that is a valid absolute URL.
    static QUrl address(const QString &text);
    // The caption when there is one, else "Photo by " and the uploader.
    static QString accessibleName(const Photo &photo);

signals:
    void countChanged();
};

} // namespace brelic::ui
