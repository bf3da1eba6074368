/*
 * Requests an image from a loader and draws it as a single scene graph node. Property changes that
 * affect the pixels go through reload, which drops the running request, tries the memory cache and
 * only then starts a load; the result arrives in show, which marks the texture stale and schedules
 * a repaint. Changes that affect only placement skip the loader and just repaint. At most one
 * ticket is held at a time, and 0 means there is none.
 */
#include "UI/Components/Images/LoaderImage.h"

#include "Images/ImageFraming.h"
#include "Images/ImageLoader.h"

#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace brelic::ui {

LoaderImage::LoaderImage(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

LoaderImage::~LoaderImage()
{
    cancelTicket();
}

void LoaderImage::setLoader(ImageLoader *loader)
{
    // The ticket belongs to the old loader, so it has to be cancelled before the pointer is
    // replaced.
    cancelTicket();
    m_loader = loader;
    if (isComponentComplete())
        reload();
}

ImageLoader *LoaderImage::loader()
{
    if (!m_loader)
        m_loader = ImageLoader::shared();
    return m_loader;
}

void LoaderImage::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void LoaderImage::setLocal(bool local)
{
    if (local == m_local)
        return;
    m_local = local;
    emit localChanged();
    reload();
}

void LoaderImage::setDownsample(qreal downsample)
{
    // qFuzzyCompare is relative and unreliable near zero, which is the default here; adding 1 to
    // both sides moves the comparison away from it.
    if (qFuzzyCompare(downsample + 1, m_downsample + 1))
        return;
    m_downsample = downsample;
    emit downsampleChanged();
    reload();
}

void LoaderImage::setContentMode(int mode)
{
    if (mode == m_contentMode)
        return;
    m_contentMode = mode;
    emit contentModeChanged();
    // The mode only selects the rectangles in updatePaintNode, so the loaded pixels stay valid.
    update();
}

void LoaderImage::setCircle(bool circle)
{
    if (circle == m_circle)
        return;
    m_circle = circle;
    emit circleChanged();
    reload();
}

void LoaderImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius + 1, m_radius + 1))
        return;
    m_radius = radius;
    emit radiusChanged();
    // The corners are cut into the pixels by the loader, so a new radius needs a new request,
    // while the old picture stays up meanwhile.
    reload(true);
}

void LoaderImage::componentComplete()
{
    QQuickItem::componentComplete();
    // Until this point reload returns at once, so the initial property values lead to one request
    // instead of one per setter.
    reload();
}

void LoaderImage::cancelTicket()
{
    if (m_ticket && m_loader)
        m_loader->cancel(m_ticket);
    m_ticket = 0;
}

void LoaderImage::setStatus(Status status)
{
    m_status = status;
    emit statusChanged();
}

void LoaderImage::show(const QImage &image, bool fromMemory)
{
    // The image and its origin are stored before the status signal, since imageSize and fromMemory
    // share that signal and handlers read them from it.
    m_image = image;
    m_fromMemory = fromMemory;
    m_textureDirty = true;
    update();
    setStatus(Ready);
    emit loaded();
}

void LoaderImage::reload(bool keepShown)
{
    if (!isComponentComplete())
        return;
    cancelTicket();
    if (!m_image.isNull()) {
        if (!keepShown) {
            m_image = QImage();
            m_textureDirty = true;
        }
        update();
    }
    const bool showing = !m_image.isNull();
    m_fromMemory = false;
    if (m_source.isEmpty()) {
        setStatus(Null);
        return;
    }
    ImageRequest request;
    request.url = m_source;
    request.local = m_local;
    request.circle = m_circle;
    // Rounds up, so 99.2 asks for 100 pixels; zero or a negative value passes 0.
    request.maxPixelSize = m_downsample > 0 ? int(std::ceil(m_downsample)) : 0;
    if (m_radius > 0) {
        // The cut depends on the frame: wait until there is one.
        if (width() <= 0 || height() <= 0) {
            // No request is made yet; geometryChange calls reload again once the item gets a size.
            if (!showing)
                setStatus(Loading);
            return;
        }
        request.cornerRadius = m_radius;
        request.frame = size();
    }
    ImageLoader *imageLoader = loader();
    if (std::optional<QImage> hit = imageLoader->cached(request)) {
        show(*hit, true);
        return;
    }
    if (!showing)
        setStatus(Loading);
    m_ticket = imageLoader->load(request, this, [this](const ImageResult &result) {
        // Cleared before any signal goes out: a handler may change the source and start another
        // load, whose ticket must not be wiped afterwards.
        m_ticket = 0;
        if (result.ok()) {
            show(result.image, result.fromMemory);
            return;
        }
        m_image = QImage();
        m_textureDirty = true;
        update();
        setStatus(Error);
    });
}

void LoaderImage::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    if (m_radius > 0)
        reload(true);
    else
        update();
}

// Runs on the render thread with threaded rendering, while the GUI thread is blocked, which is why
// the item's members can be read here.
QSGNode *LoaderImage::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        m_textureDirty = true;
        return nullptr;
    }
    if (node && m_textureDirty) {
        delete node; // a fresh node owns exactly one texture
        node = nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(m_image));
        node->setFiltering(QSGTexture::Linear);
        m_textureDirty = false;
    }
    const ImageFrame frame = frameImage(m_image.size(), size(),
                                        m_contentMode == ContentMode::Fit ? ContentFit::Fit : ContentFit::Fill);
    // Set on each pass, so a new size or content mode reuses the uploaded texture.
    node->setRect(frame.target);
    node->setSourceRect(frame.source);
    return node;
}

} // namespace brelic::ui
