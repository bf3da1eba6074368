#pragma once

#include "Core/Reactive/Cancellable.h"
#include "Core/Reactive/Subjects.h"
#include "UI/Screens/Common/KeyedListModel.h"
#include "UI/Screens/Roll/GroupRows.h"
#include "UI/Screens/Roll/GroupUiState.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic {
struct Services;
class AuthRepository;
class GroupRepository;
class PhotoRepository;
class UploadQueueRepository;
} // namespace brelic

namespace brelic::ui {

// A row as the list shows it: the row and, per photo, what depends on the
// person looking (selected, starred by them), so a change of either reaches
// the row's delegate. Held behind a shared pointer: the list moves rows
// around often and a large roll has thousands of them.
struct GroupRowItem {
    struct Data {
        GridRow row;
        QList<bool> selected;
        QList<bool> favorite;
        bool operator==(const Data &) const = default;
    };

    QString id;
    QSharedPointer<const Data> data;

    const GridRow &row() const { return data->row; }
    friend bool operator==(const GroupRowItem &a, const GroupRowItem &b)
    {
        return a.id == b.id && (a.data == b.data || *a.data == *b.data);
    }
};

// The roll's rows, keyed by row id and changed in place.
class GroupRowModel : public KeyedListModel<GroupRowItem> {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        KindRole,
        LabelRole,
        KeyRole,
        CountRole,
        TitleRole,
        PhotoRole,
        PhotosRole,
        UploadsRole,
        BulkActionRole,
        BulkDoneRole,
        BulkTotalRole,
    };

    explicit GroupRowModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows the rows of `state`.
    void show(const GroupUiState &state);
    QList<GridRow> rows() const;

    static QVariantMap photoMap(const Photo &photo, bool selected, bool favorite);
    static QVariantMap uploadMap(const PendingUpload &upload);
};

// The roll screen's state and commands for one roll.
class GroupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(brelic::ui::GroupUiState state READ state NOTIFY stateChanged)
    Q_PROPERTY(brelic::ui::GroupRowModel *rows READ rows CONSTANT)

public:
    // Over the services registered at start, or the given ones. Set groupId
    // once; the streams start then.
    explicit GroupViewModel(QObject *parent = nullptr);
    explicit GroupViewModel(const Services &services, QObject *parent = nullptr);
    ~GroupViewModel() override;

    QString groupId() const { return m_groupId; }
    void setGroupId(const QString &groupId);
    const GroupUiState &state() const { return m_state; }
    GroupRowModel *rows() { return &m_rows; }

    // An unchanged filter is ignored; any other clears the selection first.
    void setFilter(const PhotoFilter &filter);
    Q_INVOKABLE void setFilterCode(const QString &code);
    Q_INVOKABLE void setFilterAll();
    Q_INVOKABLE void setFilterFavorites();
    Q_INVOKABLE void setFilterUploader(const QString &uid, const QString &name);

    Q_INVOKABLE void toggleSelection(const QString &photoId);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void clearError();

    // Finish with saved() / deleted(); failures land in the state's error.
    Q_INVOKABLE void saveSelectionToDevice();
    Q_INVOKABLE void deleteSelection();
    Q_INVOKABLE void loadOlder();

    // Stages the picker's files into the captures folder, then uploads them.
    Q_INVOKABLE void uploadPicks(const QList<QUrl> &picks);
    // Queues each file (a path or a file URL) in order, then removes it.
    Q_INVOKABLE void uploadFromGallery(const QStringList &files);
    void uploadFromGallery(const QList<QUrl> &files, const std::optional<QString> &caption);
    Q_INVOKABLE void retryFailed();
    Q_INVOKABLE void cancelUpload(const QString &id);

signals:
    void groupIdChanged();
    void stateChanged();
    void saved(int count);
    void deleted(int count);

private:
    void start();
    void assign(GroupUiState next);
    QCoro::Task<> runSave(QList<Photo> photos);
    QCoro::Task<> runDelete(QList<QString> ids);
    QCoro::Task<> runLoadOlder();
    static QCoro::Task<> runUploads(PhotoRepository *photos, QString groupId, QList<QUrl> files,
                                    std::optional<QString> caption);
    static QCoro::Task<> runPicks(PhotoRepository *photos, QString groupId, QString capturesDir, QList<QUrl> picks);
    static QCoro::Task<> runRetry(UploadQueueRepository *queue);
    static QCoro::Task<> runCancel(UploadQueueRepository *queue, QString id);

    PhotoRepository &m_photos;
    UploadQueueRepository &m_queue;
    AuthRepository &m_auth;
    GroupRepository &m_groups;
    QString m_capturesDir;
    QString m_groupId;
    GroupUiState m_state;
    GroupRowModel m_rows;

    rx::CurrentValueSubject<std::optional<AppError>> m_error{std::nullopt};
    rx::CurrentValueSubject<PhotoFilter> m_filter{PhotoFilter::all()};
    rx::CurrentValueSubject<QSet<QString>> m_selection{QSet<QString>()};
    rx::CurrentValueSubject<std::optional<BulkProgress>> m_bulk{std::nullopt};
    bool m_loadingMore = false;
    // The save whose progress reports are still wanted; 0 for none.
    quint64 m_reportingSave = 0;
    quint64 m_saves = 0;
    rx::Cancellable m_subscription;
};

} // namespace brelic::ui

Q_DECLARE_TYPEINFO(brelic::ui::GroupRowItem, Q_RELOCATABLE_TYPE);
