#pragma once

// Files and queue rows for the camera-flow screen tests and pictures: real
// JPEGs in the app-wide container's captures folder, and every upload-queue
// row seen since start-up (rows that finish uploading leave the queue).
// QML reaches it as the singleton FlowFiles of "Brelic.TestFlowFiles".
#include "App/AppContainer.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Core/Reactive/Cancellable.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QUrl>
#include <QUuid>

namespace brelic::testing {

class FlowFiles : public QObject {
    Q_OBJECT

public:
    FlowFiles()
    {
        m_rows = AppContainer::shared().queueStore().subject().receiveOn(this).subscribe(
            [this](QList<UploadRow> rows) {
                for (const UploadRow &row : rows) {
                    if (!m_seen.contains(row.id))
                        m_order[row.groupId].append(row.id);
                    m_seen.insert(row.id, row);
                }
            });
    }

    // A captured photo as the camera writes it: "capture_<ms>.jpg".
    Q_INVOKABLE QUrl capture(double at, int width = 1200, int height = 1600)
    {
        return write(QStringLiteral("capture_%1.jpg").arg(qint64(at)), width, height);
    }
    // A staged library pick: "pick_<uuid>.img".
    Q_INVOKABLE QUrl pick()
    {
        return write(QStringLiteral("pick_%1.img").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)), 800,
                     600);
    }
    // Where a capture would be, with nothing there.
    Q_INVOKABLE QUrl missing() const
    {
        return QUrl::fromLocalFile(QDir(AppContainer::shared().capturesDir()).filePath(QStringLiteral("capture_1.jpg")));
    }
    Q_INVOKABLE bool exists(const QUrl &url) const { return QFile::exists(url.toLocalFile()); }
    Q_INVOKABLE int rowsSeen(const QString &groupId) const { return int(m_order.value(groupId).size()); }
    // The caption of the n-th row seen for the roll; "-" when it has none.
    Q_INVOKABLE QString caption(const QString &groupId, int n) const
    {
        const auto row = m_seen.value(m_order.value(groupId).value(n));
        return row.caption.value_or(QStringLiteral("-"));
    }
    Q_INVOKABLE double capturedAt(const QString &groupId, int n) const
    {
        return double(m_seen.value(m_order.value(groupId).value(n)).capturedAt);
    }

private:
    QUrl write(const QString &name, int width, int height)
    {
        const QString folder = AppContainer::shared().capturesDir();
        QDir().mkpath(folder);
        // A street at dusk, roughly: sky, a warm band of light, dark ground.
        QImage image(width, height, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient sky(0, 0, 0, height);
        sky.setColorAt(0, QColor(38, 52, 92));
        sky.setColorAt(0.55, QColor(214, 140, 84));
        sky.setColorAt(0.62, QColor(92, 58, 40));
        sky.setColorAt(1, QColor(26, 22, 20));
        p.fillRect(image.rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 214, 120));
        p.drawEllipse(QPointF(width * 0.68, height * 0.5), width * 0.08, width * 0.08);
        p.setBrush(QColor(18, 16, 15));
        p.drawRect(QRectF(width * 0.1, height * 0.35, width * 0.18, height * 0.65));
        p.drawRect(QRectF(width * 0.78, height * 0.28, width * 0.22, height * 0.72));
        p.end();
        const QString path = QDir(folder).filePath(name);
        if (!image.save(path, "JPEG", 88))
            qFatal("could not write %s", qPrintable(path));
        return QUrl::fromLocalFile(path);
    }

    rx::Cancellable m_rows;
    QHash<QString, UploadRow> m_seen;
    QHash<QString, QStringList> m_order;
};

} // namespace brelic::testing
