#include "UI/Shell/LibraryThumbnail.h"

#include "Core/AppError.h"
#include "Images/ImageSource.h"
#include "Images/ImageLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

namespace brelic::ui {

namespace {

// Every format a picked photo may have, HEIC included, through the same
// reader the upload uses (format from the content, pixel cap from the header).
class LibraryDecoder final : public ImageDecoder {
public:
    static constexpr int kFallbackEdge = 512;

    DecodedImage decodeFile(const QString &path, int maxPixelSize) const override
    {
        try {
            imageprep::ImageSource source = imageprep::ImageSource::open(QUrl::fromLocalFile(path));
            QImage image = source.decodeScaled(maxPixelSize > 0 ? maxPixelSize : kFallbackEdge);
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            return {std::move(image), {}};
        } catch (const AppErrorException &) {
            return {{}, QStringLiteral("unreadable image")};
        }
    }
};

// One loader for every library grid, owned by the application object so it
// stops before the process ends. The folders grids list are the only ones it reads.
ImageLoader *libraryLoader(const QString &folder)
{
    static QPointer<ImageLoader> loader;
    if (!loader) {
        imageprep::initializeLibraries();
        ImageLoaderSettings settings;
        settings.memoryBytes = 64LL * 1024 * 1024;
        loader = new ImageLoader(settings, std::make_shared<LibraryDecoder>(), QCoreApplication::instance());
    }
    const QString root = QDir(folder).absolutePath();
    ImageLoaderSettings settings = loader->settings();
    if (!folder.isEmpty() && !settings.localRoots.contains(root)) {
        settings.localRoots.append(root);
        loader->applySettings(settings);
    }
    return loader;
}

} // namespace

LibraryThumbnail::LibraryThumbnail(QQuickItem *parent) : LoaderImage(parent)
{
    setLocal(true);
}

void LibraryThumbnail::setFolder(const QString &folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    emit folderChanged();
    if (isComponentComplete())
        setLoader(libraryLoader(m_folder));
}

void LibraryThumbnail::componentComplete()
{
    setLoader(libraryLoader(m_folder));
    LoaderImage::componentComplete();
}

} // namespace brelic::ui
