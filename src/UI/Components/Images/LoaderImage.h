#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace brelic {
class ImageLoader;
}

namespace brelic::ui {

// How an image fills the frame its view is given.
class ContentMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ContentMode only holds values")
public:
    enum Mode { Fit, Fill };
    Q_ENUM(Mode)
};

// Draws one image from the image loader, sized by its own aspect ratio with the
// content mode, centred, and cropped to the item. Loading happens off the GUI
// thread; a bitmap already in memory shows in the same frame. Changing the
// address or destroying the item cancels the load.
class LoaderImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool local READ local WRITE setLocal NOTIFY localChanged)
    Q_PROPERTY(qreal downsample READ downsample WRITE setDownsample NOTIFY downsampleChanged)
    Q_PROPERTY(int contentMode READ contentMode WRITE setContentMode NOTIFY contentModeChanged)
    Q_PROPERTY(bool circle READ circle WRITE setCircle NOTIFY circleChanged)
    // Above 0: the loader cuts the image to this item's frame with continuous
    // corners of this radius, so a rounded photo needs no mask or layer.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool fromMemory READ fromMemory NOTIFY statusChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY statusChanged)

public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit LoaderImage(QQuickItem *parent = nullptr);
    ~LoaderImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool local() const { return m_local; }
    void setLocal(bool local);
    qreal downsample() const { return m_downsample; }
    void setDownsample(qreal downsample);
    int contentMode() const { return m_contentMode; }
    void setContentMode(int mode);
    bool circle() const { return m_circle; }
    void setCircle(bool circle);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    Status status() const { return m_status; }
    bool fromMemory() const { return m_fromMemory; }
    QSize imageSize() const { return m_image.size(); }

    // The loader this item uses; the shared one unless a test sets another first.
    void setLoader(ImageLoader *loader);

signals:
    void sourceChanged();
    void localChanged();
    void downsampleChanged();
    void contentModeChanged();
    void circleChanged();
    void radiusChanged();
    void statusChanged();
    // After an image has been loaded and shown, never after a failure.
    void loaded();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    // keepShown: the same picture in another shape; the old one stays until it comes.
    void reload(bool keepShown = false);
    void cancelTicket();
    void show(const QImage &image, bool fromMemory);
    void setStatus(Status status);
    ImageLoader *loader();

    QUrl m_source;
    bool m_local = false;
    qreal m_downsample = 0;
    int m_contentMode = ContentMode::Fill;
    bool m_circle = false;
    qreal m_radius = 0;
    Status m_status = Null;
    bool m_fromMemory = false;
    QImage m_image;
    bool m_textureDirty = false;
    quint64 m_ticket = 0;
    QPointer<ImageLoader> m_loader;
};

} // namespace brelic::ui
