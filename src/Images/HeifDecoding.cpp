#include "Images/HeifDecoding.h"

#include "Images/HeifBoxes.h"
#include "Images/HeifReduction.h"
#include "Images/ImageSource.h"

#include <QColorSpace>
#include <QFile>
#include <QTransform>

#include <libheif/heif.h>

namespace brelic::imageprep {

using namespace heif;

namespace {

// A rotation (quarter turns counter-clockwise) or a mirroring (by its axis
// field), in the order the item lists them.
struct GeometryStep {
    enum class Kind { RotateCcw, Mirror } kind;
    int value;
};

// What the boxes say about the primary image: its geometry and, when it can
// be reduced tile by tile, its grid.
struct Layout {
    std::optional<QByteArray> meta; // the tables point into these bytes
    std::optional<ItemTables> tables;
    QList<GeometryStep> steps;
    bool ownGeometry = false; // applied here to the reduced picture; a crop is left to libheif
    std::optional<Grid> grid;
};

void readLayout(const heif_image_handle *primary, QFile &file, Layout &layout)
{
    layout.meta = metaBox(file.fileName());
    if (layout.meta)
        layout.tables = readItemTables(*layout.meta);
    if (!layout.tables)
        return;
    bool cropped = false;
    for (const int index : layout.tables->properties.value(layout.tables->primary)) {
        const Box &property = layout.tables->propertyBoxes.at(index - 1);
        if (property.type == "irot" && !property.payload.isEmpty())
            layout.steps.append({GeometryStep::Kind::RotateCcw, quint8(property.payload[0]) & 3});
        else if (property.type == "imir" && !property.payload.isEmpty())
            layout.steps.append({GeometryStep::Kind::Mirror, quint8(property.payload[0]) & 1});
        else if (property.type == "clap")
            cropped = true;
    }
    layout.ownGeometry = !cropped;
    // Transparency comes as a picture of its own, which the tile path does not compose.
    if (layout.ownGeometry && !heif_image_handle_has_alpha_channel(primary))
        layout.grid = gridOf(file, *layout.tables);
}

} // namespace

bool decodesTileByTile(const heif_image_handle *primary, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Layout layout;
    readLayout(primary, file, layout);
    return layout.grid.has_value();
}

QImage decodeHeifScaled(const heif_image_handle *primary, const QString &path, int maxEdge)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throwUnreadable();
    Layout layout;
    readLayout(primary, file, layout);

    const qint64 pixels = qint64(heif_image_handle_get_width(primary)) * heif_image_handle_get_height(primary);
    if (!layout.grid && pixels > kMaxWholeHeifPixels)
        throwUnreadable();
    QImage image = layout.grid ? reduceGrid(primary, file, *layout.tables, *layout.grid, maxEdge)
                               : reduceWhole(primary, layout.ownGeometry, maxEdge);

    if (layout.ownGeometry) {
        for (const GeometryStep &step : std::as_const(layout.steps)) {
            if (step.kind == GeometryStep::Kind::RotateCcw) {
                if (step.value != 0)
                    image = image.transformed(QTransform().rotate(-90.0 * step.value));
            } else {
                // As the libheif here reads the axis (0: top and bottom swap), so that
                // a file comes out the same whichever path decodes it.
                image = image.mirrored(step.value == 1, step.value == 0);
            }
        }
    }

    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(primary);
    if (iccSize > 0) {
        QByteArray icc(qsizetype(iccSize), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(primary, icc.data()).code == heif_error_Ok)
            image.setColorSpace(QColorSpace::fromIccProfile(icc));
    }
    return image;
}

} // namespace brelic::imageprep
