/*
 * Lists a folder's image files on a worker thread and serves them as list rows, together with an
 * ordered choice of rows. A reload clears the choice and the rows, starts the listing, and lets
 * the result in through apply only if no newer reload has begun. The choice holds row numbers
 * rather than paths, so it has to be emptied before the rows change. Each change of the choice
 * announces OrderRole for the rows whose place changed, then chosenChanged once.
 */
#include "Device/PhotoPicking/PhotoLibraryModel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <mutex>
#include <utility>

namespace brelic {

namespace {

std::mutex s_folderLock;
QString s_folder;

bool isImageName(const QString &fileName)
{
    static const QStringList suffixes = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"),
                                         QStringLiteral("gif"),  QStringLiteral("bmp"),  QStringLiteral("tif"),
                                         QStringLiteral("tiff")};
    // Only the last suffix counts, in any letter case: "a.JPG" passes, "a.jpg.txt" does not.
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

} // namespace

namespace PhotoPicking {

void setLibraryFolder(const QString &folder)
{
    std::lock_guard guard(s_folderLock);
    s_folder = folder;
}

QString libraryFolder()
{
    {
        // The guard ends with this block, so the lookup below runs without the lock.
        std::lock_guard guard(s_folderLock);
        if (!s_folder.isEmpty())
            return s_folder;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::home().filePath(QStringLiteral("Pictures")) : pictures;
}

QList<LibraryPhoto> listLibrary(const QString &folder)
{
    QList<LibraryPhoto> photos;
    if (folder.isEmpty())
        return photos;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (isImageName(entry.fileName()))
            photos.append({entry.absoluteFilePath(), entry.lastModified().toMSecsSinceEpoch()});
    }
    // Paths are unique within one folder, so the tie-break gives equal times a fixed order.
    std::sort(photos.begin(), photos.end(), [](const LibraryPhoto &a, const LibraryPhoto &b) {
        if (a.modifiedMs != b.modifiedMs)
            return a.modifiedMs > b.modifiedMs;
        return a.path < b.path;
    });
    return photos;
}

} // namespace PhotoPicking

PhotoLibraryModel::PhotoLibraryModel(QObject *parent) : QAbstractListModel(parent) {}

PhotoLibraryModel::~PhotoLibraryModel() = default;

int PhotoLibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PhotoLibraryModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, foreign or nested indexes, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LibraryPhoto &photo = m_photos.at(index.row());
    switch (role) {
    case UrlRole:
        return QUrl::fromLocalFile(photo.path);
    case PathRole:
        return photo.path;
    case Qt::DisplayRole:
    case NameRole:
        return QFileInfo(photo.path).fileName();
    case OrderRole:
        return orderOf(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> PhotoLibraryModel::roleNames() const
{
    return {{UrlRole, "url"}, {PathRole, "path"}, {NameRole, "name"}, {OrderRole, "order"}};
}

void PhotoLibraryModel::setFolder(const QString &folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    emit folderChanged();
}

QString PhotoLibraryModel::shownFolder() const
{
    return m_folder.isEmpty() ? PhotoPicking::libraryFolder() : m_folder;
}

void PhotoLibraryModel::setMultiple(bool multiple)
{
    if (m_multiple == multiple)
        return;
    m_multiple = multiple;
    if (!multiple && m_chosen.size() > 1) {
        // The rows are cut off before the signals go out, so a view that asks for OrderRole in
        // response already gets 0.
        const QList<int> dropped = m_chosen.mid(1);
        m_chosen.resize(1);
        for (int row : dropped)
            emit dataChanged(index(row), index(row), {OrderRole});
        emit chosenChanged();
    }
    emit multipleChanged();
}

void PhotoLibraryModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void PhotoLibraryModel::reload()
{
    // Each reload takes the next number, and its result counts only while that number is current.
    // With two quick reloads numbered 1 and 2, listing 1 is discarded even when it finishes last,
    // and loading stays true until listing 2 is applied.
    const quint64 generation = ++m_generation;
    // Has to come before the rows go, since it signals dataChanged for the chosen rows, which must
    // still exist.
    clearChoice();
    if (!m_photos.isEmpty()) {
        beginRemoveRows({}, 0, count() - 1);
        m_photos.clear();
        endRemoveRows();
        emit countChanged();
    }
    setLoading(true);

    auto *watcher = new QFutureWatcher<QList<LibraryPhoto>>(this);
    // Connected before setFuture, so that a listing that finishes at once is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A later reload has made this listing stale.
        if (generation == m_generation)
            apply(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&PhotoPicking::listLibrary, shownFolder()));
}

void PhotoLibraryModel::apply(QList<LibraryPhoto> photos)
{
    // The model is empty here because the reload that started this listing removed the rows, so
    // the insert starts at 0. An empty folder inserts nothing but still ends loading and emits
    // loaded.
    if (!photos.isEmpty()) {
        beginInsertRows({}, 0, int(photos.size()) - 1);
        m_photos = std::move(photos);
        endInsertRows();
        emit countChanged();
    }
    setLoading(false);
    emit loaded();
}

bool PhotoLibraryModel::toggle(int row)
{
    if (row < 0 || row >= count())
        return false;
    const qsizetype place = m_chosen.indexOf(row);
    if (place >= 0) {
        m_chosen.removeAt(place);
        emit dataChanged(index(row), index(row), {OrderRole});
        // With rows 7, 3, 9 chosen, removing 3 leaves 9 at place 1, so its order goes from 3 to 2.
        renumberFrom(int(place));
        emit chosenChanged();
        return false;
    }
    // Single choice swaps instead of refusing; full() is never true in that mode.
    if (!m_multiple && !m_chosen.isEmpty()) {
        const int previous = m_chosen.constFirst();
        m_chosen.clear();
        emit dataChanged(index(previous), index(previous), {OrderRole});
    } else if (full()) {
        emit refused();
        return false;
    }
    m_chosen.append(row);
    emit dataChanged(index(row), index(row), {OrderRole});
    emit chosenChanged();
    return true;
}

// The rows from `fromPlace` on have moved up one place.
void PhotoLibraryModel::renumberFrom(int fromPlace)
{
    for (qsizetype i = fromPlace; i < m_chosen.size(); ++i)
        emit dataChanged(index(m_chosen.at(i)), index(m_chosen.at(i)), {OrderRole});
}

void PhotoLibraryModel::clearChoice()
{
    if (m_chosen.isEmpty())
        return;
    const QList<int> was = std::exchange(m_chosen, {});
    for (int row : was)
        emit dataChanged(index(row), index(row), {OrderRole});
    emit chosenChanged();
}

int PhotoLibraryModel::orderOf(int row) const
{
    // indexOf gives -1 for a row that is not chosen, which becomes 0.
    return int(m_chosen.indexOf(row)) + 1;
}

QList<QUrl> PhotoLibraryModel::chosenUrls() const
{
    QList<QUrl> urls;
    urls.reserve(m_chosen.size());
    for (int row : m_chosen)
        urls.append(QUrl::fromLocalFile(m_photos.at(row).path));
    return urls;
}

} // namespace brelic
