/*
 * Gives a list row its identity and its name for QML. id serves as the key of the list, so kinds
 * that can repeat add a key or a photo id, while kindName tells the kind alone. Both switches name
 * every kind and have no default, which lets a compiler warn when a new kind is left out.
 */
#include "UI/Screens/Roll/GridRow.h"

namespace brelic::ui {

GridRow GridRow::make(Kind kind)
{
    GridRow row;
    // The other fields keep their defaults; the caller fills those of the kind.
    row.kind = kind;
    return row;
}

QString GridRow::id() const
{
    switch (kind) {
    case Kind::bulk:
        return QStringLiteral("bulk");
    case Kind::failed:
        return QStringLiteral("failed");
    // Both empty kinds share one id, so a list must not hold the two together; kindName tells them
    // apart.
    case Kind::emptyFiltered:
    case Kind::empty:
        return QStringLiteral("empty");
    case Kind::pending:
        return QStringLiteral("pending-") + key;
    case Kind::section:
        // The prefix keeps a section and tiles with equal keys apart.
        return QStringLiteral("header-") + key;
    case Kind::hero:
        return QStringLiteral("hero-") + (photos.isEmpty() ? QString() : photos.first().id);
    case Kind::tiles:
        return QStringLiteral("tiles-") + key;
    case Kind::header:
        return QStringLiteral("header");
    case Kind::uploadingHeader:
        return QStringLiteral("uploading-header");
    case Kind::loadingMore:
        return QStringLiteral("loading-more");
    }
    return {};
}

QString GridRow::kindName() const
{
    switch (kind) {
    case Kind::bulk:
        return QStringLiteral("bulk");
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::emptyFiltered:
        return QStringLiteral("emptyFiltered");
    case Kind::pending:
        return QStringLiteral("pending");
    case Kind::section:
        return QStringLiteral("section");
    case Kind::hero:
        return QStringLiteral("hero");
    case Kind::tiles:
        return QStringLiteral("tiles");
    case Kind::header:
        return QStringLiteral("header");
    case Kind::empty:
        return QStringLiteral("empty");
    case Kind::uploadingHeader:
        return QStringLiteral("uploadingHeader");
    case Kind::loadingMore:
        return QStringLiteral("loadingMore");
    }
    return {};
}

} // namespace brelic::ui
