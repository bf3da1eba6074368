#include "Data/Upload/Queue/PhotoUploadQueueing.h"

#include "Backend/Auth/AuthClient.h"
#include "Core/FirebaseErrorMapper.h"
#include "Core/Text.h"
#include "Data/Repository/RepositoryCall.h"
#include "Data/Upload/Queue/FolderSync.h"
#include "Data/Upload/Queue/GuiThread.h"
#include "Data/Upload/Queue/UploadQueueStore.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>

#include <stdexcept>

namespace brelic {

namespace {

const QString kUnreadablePhoto = QStringLiteral("Couldn't read that photo");

struct Staged {
    QString path;
    std::optional<AppError> error;
};

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Runs on a pool thread. The copy is written beside its final name, synced
// and renamed, so a queue row never points at a half-written image after a
// crash.
Staged stageLocally(QString stagingDir, QUrl source)
{
    if (!QDir().mkpath(stagingDir))
        return {{}, FirebaseErrorMapper::map(std::runtime_error("Couldn't create the upload staging folder"))};

    const QString sourcePath = source.isLocalFile() ? source.toLocalFile() : QString();
    // Only regular files: a pipe or device would block or never end.
    if (sourcePath.isEmpty() || !QFileInfo(sourcePath).isFile())
        return {{}, AppError::validation(kUnreadablePhoto)};
    QFile in(sourcePath);
    if (!in.open(QIODevice::ReadOnly))
        return {{}, AppError::validation(kUnreadablePhoto)};

    const QString target = QDir(stagingDir).filePath(newUuidText() + QStringLiteral(".img"));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return {{}, AppError::validation(kUnreadablePhoto)};
    constexpr qint64 kChunk = 1 << 20;
    while (true) {
        const QByteArray chunk = in.read(kChunk);
        if (in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return {{}, AppError::validation(kUnreadablePhoto)};
        }
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return {{}, AppError::validation(kUnreadablePhoto)};
        }
    }
    if (!out.commit()) {
        QFile::remove(target);
        return {{}, AppError::validation(kUnreadablePhoto)};
    }
    syncFolder(stagingDir);
    return {target, std::nullopt};
}

// Runs on a pool thread: copying and saving both wait for the disk, which
// the GUI thread must not. A row that only lived in memory would be lost at
// the next start while the caller deletes its own file: fail instead, and
// leave nothing behind.
Staged stageAndRecord(UploadQueueStore *store, QString stagingDir, QUrl source, UploadRow row)
{
    Staged staged = stageLocally(stagingDir, source);
    if (staged.error)
        return staged;
    row.localUri = QUrl::fromLocalFile(staged.path).toString(QUrl::FullyEncoded);
    if (!store->upsertSaved(std::move(row))) {
        QFile::remove(staged.path);
        syncFolder(stagingDir);
        return {{}, FirebaseErrorMapper::map(std::runtime_error("Couldn't save the upload queue"))};
    }
    return staged;
}

} // namespace

PhotoUploadQueueing::PhotoUploadQueueing(UploadQueueStore &store, auth::AuthClient &auth, QString stagingDir,
                                         std::function<void()> startScheduler, NowFunction now)
    : m_store(store),
      m_auth(auth),
      m_stagingDir(std::move(stagingDir)),
      m_startScheduler(std::move(startScheduler)),
      m_now(now ? std::move(now) : NowFunction(&deviceNowMillis))
{
}

std::optional<QString> PhotoUploadQueueing::normalizeCaption(const std::optional<QString> &caption)
{
    if (!caption)
        return std::nullopt;
    const QString cut = text::leftGraphemes(text::trimWhiteSpace(*caption), kMaxCaptionLength);
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

QCoro::Task<Result<QString>> PhotoUploadQueueing::enqueue(QString groupId, QUrl localUrl,
                                                           std::optional<QString> caption, qint64 capturedAt)
{
    return repository::asSignedInUser(m_auth, [=, this](auth::AuthUser user) -> QCoro::Task<Result<QString>> {
        UploadRow row;
        row.id = newUuidText();
        row.groupId = groupId;
        row.ownerUid = user.uid;
        row.caption = normalizeCaption(caption);
        row.capturedAt = capturedAt;
        row.createdAt = m_now();
        row.state = UploadState::queued;
        const QString id = row.id;

        const Staged staged = co_await QtConcurrent::run(&stageAndRecord, &m_store, m_stagingDir, localUrl, row);
        if (staged.error)
            co_return *staged.error;

        runOnGuiThread(m_startScheduler);
        co_return QString(id);
    });
}

} // namespace brelic
