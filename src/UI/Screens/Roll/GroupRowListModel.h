#pragma once

#include "UI/Screens/Common/KeyedListModel.h"
#include "UI/Screens/Roll/GroupRowItem.h"
#include "UI/Screens/Roll/GroupRows.h"
#include "UI/Screens/Roll/GroupUiState.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The roll's rows, keyed by row id and changed in place.
class GroupRowListModel : public KeyedListModel<GroupRowItem> {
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

    explicit GroupRowListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows the rows of `state`.
    void show(const GroupUiState &state);
    QList<GridRow> rows() const;

    static QVariantMap photoMap(const Photo &photo, bool selected, bool favorite);
    static QVariantMap uploadMap(const PendingUpload &upload);

private:
    struct KeptDay {
        std::shared_ptr<const TimelineDay> day;
        // The section, then a row per span.
        QList<GroupRowItem> items;
        QList<DaySpan> spans;
    };

    static GroupRowItem itemFor(GridRow row, const GroupUiState &state);
    // The rows of `day`, taking those of `before` (the same day as shown
    // last) whose photos did not change.
    static KeptDay dayItems(const std::shared_ptr<const TimelineDay> &day, const KeptDay *before,
                            const GroupUiState &state, bool selecting);

    // The rows built for each day shown, by day key.
    QHash<QString, KeptDay> m_kept;
    std::optional<QString> m_keptUid;
};

} // namespace brelic::ui
