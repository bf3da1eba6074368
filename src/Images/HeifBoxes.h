#pragma once

// The ISO base media boxes of a HEIF file, read only as far as decoding a
// grid tile by tile needs them; anything else is left to libheif.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QFile;

namespace brelic::imageprep::heif {

struct Box {
    QByteArray type;
    QByteArrayView payload;
};

struct Extent {
    quint64 offset = 0;
    quint64 length = 0;
};

struct ItemLocation {
    int method = 0; // 0: file offsets, 1: inside 'idat'
    QList<Extent> extents;
};

// The item tables of a file's 'meta' box, as far as decoding needs them.
struct ItemTables {
    quint64 primary = 0;
    QHash<quint64, QByteArray> types;
    QHash<quint64, ItemLocation> locations;
    QHash<quint64, QList<quint64>> derived; // 'dimg' references: grid -> tiles in order
    QHash<quint64, QList<int>> properties;  // item -> 1-based indexes into `propertyBoxes`
    QList<Box> propertyBoxes;
    QByteArrayView idat;
};

// A grid whose tiles can be decoded one by one.
struct Grid {
    int rows = 0;
    int columns = 0;
    int width = 0; // of the composed picture
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    QList<quint64> tiles; // row by row
};

// The 'meta' box of the file, read from its top level.
std::optional<QByteArray> metaBox(const QString &path);

std::optional<ItemTables> readItemTables(const QByteArray &meta);

// The bytes of an item, read from the file or the 'idat' box; none when
// they are larger than `limit` or do not fit.
std::optional<QByteArray> itemData(QFile &file, const ItemTables &tables, quint64 item, qint64 limit);

std::optional<Grid> gridOf(QFile &file, const ItemTables &tables);

// A file of one coded item, the tile, that libheif decodes on its own.
QByteArray standaloneTile(const ItemTables &tables, quint64 tile, const QByteArray &coded);

} // namespace brelic::imageprep::heif
