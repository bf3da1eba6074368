/*
 * Encodes a text as a black and white bitmap and paints it stretched over the item. Encoding is
 * requested when the component completes, when the text changes while visible and when the item
 * becomes visible; it then runs on the GUI thread in a later turn of the event loop. A generation
 * counter lets only the latest request store its result. Until completion nothing is encoded, so
 * the initial properties are set by then.
 */
#include "UI/Components/QrCode.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <BarcodeFormat.h>
#include <BitMatrix.h>
#include <CharacterSet.h>
#include <MultiFormatWriter.h>

#include <cmath>
#include <exception>

namespace brelic::ui {

QImage encodeQrCode(const QString &content, int pixels)
{
    if (pixels <= 0)
        return {};
    ZXing::BitMatrix matrix;
    try {
        // Level H; a quiet zone of one module, as the platform generator draws.
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setEccLevel(8).setMargin(1);
        // A requested size of 0 x 0 yields the smallest matrix, one cell per module, and leaves
        // the scaling to the loop below.
        matrix = writer.encode(content.toStdWString(), 0, 0);
    } catch (const std::exception &) {
        return {};
    }
    const int modules = matrix.width();
    if (modules <= 0 || matrix.height() != modules)
        return {};
    QImage image(pixels, pixels, QImage::Format_RGB32);
    const double factor = double(pixels) / modules;
    for (int y = 0; y < pixels; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Nearest module: with 100 pixels and 23 modules the factor is about 4.35, so row 99 maps
        // to module 22. The qMin guards against rounding reaching 23, which is outside the matrix.
        const int my = qMin(modules - 1, int(std::floor(y / factor)));
        for (int x = 0; x < pixels; ++x) {
            const int mx = qMin(modules - 1, int(std::floor(x / factor)));
            line[x] = matrix.get(mx, my) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
        }
    }
    return image;
}

QrCodeImage::QrCodeImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Smoothing would blur the hard edges between modules.
    setAntialiasing(false);
    setSmooth(false);
}

void QrCodeImage::setContent(const QString &content)
{
    if (content == m_content)
        return;
    m_content = content;
    emit contentChanged();
    // A hidden item only records the text; itemChange encodes it when the item is shown.
    if (m_complete && isVisible())
        startEncode();
}

void QrCodeImage::setCodeSize(qreal size)
{
    if (qFuzzyCompare(size, m_codeSize))
        return;
    m_codeSize = size;
    emit codeSizeChanged();
    // The existing bitmap is stretched to the item; the new size sets the pixel count at the next
    // encode.
    update();
}

void QrCodeImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_complete = true;
    if (isVisible())
        startEncode();
}

void QrCodeImage::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged && data.boolValue && m_complete)
        startEncode();
}

void QrCodeImage::startEncode()
{
    // Read the scale now, encode on the next turn of the event loop. Only the
    // newest request may store its image, so the current text is what stays.
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : qApp->devicePixelRatio();
    // A size of 200 at scale 2.5 gives 500 pixels; fractions are cut off.
    const int pixels = int(m_codeSize * scale);
    const QString content = m_content;
    const quint64 generation = ++m_generation;
    QPointer<QrCodeImage> self(this);
    QTimer::singleShot(0, this, [self, content, pixels, generation] {
        // Two text changes in one turn queue generations 1 and 2; the first callback finds 2
        // stored and leaves, so only one encode runs.
        if (!self || generation != self->m_generation)
            return;
        // A failed encode stores a null image, which clears the previous code so that it cannot
        // stand for the new text. The count still rises.
        self->m_image = encodeQrCode(content, pixels);
        ++self->m_encodeCount;
        emit self->imageChanged();
        self->update();
    });
}

void QrCodeImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawImage(boundingRect(), m_image);
}

} // namespace brelic::ui
