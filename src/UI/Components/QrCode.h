#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The QR encoder: `content` as UTF-8 at correction level H, scaled to
// `pixels` x `pixels` without interpolation. A null image when the text
// cannot be encoded or pixels is not positive.
QImage encodeQrCode(const QString &content, int pixels);

// The bitmap of a QrCode view. Encodes when it comes on screen and whenever
// `content` changes (a size change alone only redraws); the previous image stays
// until the new one is stored.
class QrCodeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(qreal codeSize READ codeSize WRITE setCodeSize NOTIFY codeSizeChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(int imagePixels READ imagePixels NOTIFY imageChanged)
    Q_PROPERTY(int encodeCount READ encodeCount NOTIFY imageChanged)

public:
    explicit QrCodeImage(QQuickItem *parent = nullptr);

    QString content() const { return m_content; }
    void setContent(const QString &content);
    qreal codeSize() const { return m_codeSize; }
    void setCodeSize(qreal size);
    bool hasImage() const { return !m_image.isNull(); }
    int imagePixels() const { return m_image.width(); }
    int encodeCount() const { return m_encodeCount; }

    void paint(QPainter *painter) override;

signals:
    void contentChanged();
    void codeSizeChanged();
    void imageChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void startEncode();

    QString m_content;
    qreal m_codeSize = 0;
    QImage m_image;
    int m_encodeCount = 0;
    bool m_complete = false;
    quint64 m_generation = 0;
};

} // namespace brelic::ui
