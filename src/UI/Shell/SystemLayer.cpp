/*
 * Holds the state behind two sheets, one for sharing and one for choosing an account, and carries
 * out the actions taken on them. Each layer joins a shared list when built, and a share is routed
 * to the newest layer whose host is in a visible window. A share is plain state: presenting fills
 * it, the actions read it and report through a status text, and closing clears it. An account
 * choice is a coroutine that sleeps on a request object until a pick, an added account, a cancel
 * or the layer's destruction finishes it.
 */
#include "UI/Shell/SystemLayer.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

namespace brelic::ui {

namespace {

// Live layers in order of creation, oldest first; top() relies on that order.
QList<QPointer<SystemLayer>> &layers()
{
    static QList<QPointer<SystemLayer>> list;
    return list;
}

// The layer every share goes to while it is the top one.
class TopPresenter final : public SharePresenter {
public:
    void presentShare(const ShareRequest &request) override
    {
        if (SystemLayer *layer = SystemLayer::top())
            layer->presentShare(request);
    }
};

// One static object serves every layer. It looks up the top layer on each share, so the installed
// pointer stays valid as layers come and go.
TopPresenter &topPresenter()
{
    static TopPresenter presenter;
    return presenter;
}

// Finds a free name by counting up from 2: with "a.jpg" and "a 2.jpg" present, the result is "a
// 3.jpg". Only the last extension counts as the suffix, so "a.b.jpg" becomes "a.b 2.jpg", and a
// name with no base, such as ".jpg", becomes "Brelic.jpg".
QString uniqueCopyPath(const QString &folder, const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("Brelic") : info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    QString candidate = QDir(folder).filePath(base + suffix);
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QDir(folder).filePath(base + QStringLiteral(" ") + QString::number(n) + suffix);
    return candidate;
}

} // namespace

SystemLayer::SystemLayer(QObject *parent)
    : QObject(parent), m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    layers().append(this);
    // A presenter that is already installed, such as one set by a test, is left in place.
    if (!Sharing::topPresenter())
        Sharing::setTopPresenter(&topPresenter());
}

SystemLayer::~SystemLayer()
{
    layers().removeAll(this);
    layers().removeAll(nullptr);
    // Finishing the request wakes the coroutine waiting in chooseAccount(), which would otherwise
    // sleep forever.
    if (m_chooser) {
        // The window went away with the sheet on it: that is a cancel.
        auto chooser = std::move(m_chooser);
        chooser->finish(std::nullopt);
    }
}

SystemLayer *SystemLayer::top()
{
    const auto &list = layers();
    // Walks from the newest layer back, skipping those with no host, no window or a hidden window.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        SystemLayer *layer = it->data();
        if (layer && layer->m_host && layer->m_host->window() && layer->m_host->window()->isVisible())
            return layer;
    }
    return nullptr;
}

void SystemLayer::setHost(QQuickItem *host)
{
    if (m_host == host)
        return;
    m_host = host;
    emit hostChanged();
}

void SystemLayer::presentShare(const ShareRequest &request)
{
    // A new share replaces one still on show, and the old status goes with it so that "Copied" is
    // not shown for the new content.
    m_share = request;
    m_shareStatus.clear();
    emit shareChanged();
}

QString SystemLayer::shareText() const
{
    return m_share ? m_share->texts.join(QStringLiteral("\n")) : QString();
}

QString SystemLayer::shareSubject() const
{
    return m_share && m_share->subject ? *m_share->subject : QString();
}

QString SystemLayer::shareFile() const { return m_share ? m_share->filePath : QString(); }

QString SystemLayer::shareFileName() const
{
    return m_share && !m_share->filePath.isEmpty() ? QFileInfo(m_share->filePath).fileName() : QString();
}

void SystemLayer::setShareStatus(const QString &status)
{
    // All the share properties notify through the one signal, so a status change makes QML read
    // them all again.
    m_shareStatus = status;
    emit shareChanged();
}

void SystemLayer::copyShare()
{
    if (!m_share)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    if (m_share->filePath.isEmpty()) {
        clipboard->setText(shareText());
    } else {
        // The clipboard takes ownership of the mime data in setMimeData(), so it is not deleted
        // here.
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_share->filePath)});
        if (!m_share->texts.isEmpty())
            data->setText(shareText());
        clipboard->setMimeData(data);
    }
    setShareStatus(QStringLiteral("Copied"));
}

void SystemLayer::emailShare()
{
    if (!m_share)
        return;
    QString body = shareText();
    // The link carries only text, so a file is represented by its path, below the caption if there
    // is one.
    if (!m_share->filePath.isEmpty())
        body = body.isEmpty() ? m_share->filePath : body + QStringLiteral("\n\n") + m_share->filePath;
    // Both values are percent-encoded so that characters such as "&" cannot split the query: a
    // subject "A & B" becomes "A%20%26%20B". The encoded bytes are then parsed as they stand.
    QByteArray link = "mailto:?";
    if (m_share->subject)
        link += "subject=" + QUrl::toPercentEncoding(*m_share->subject) + "&";
    link += "body=" + QUrl::toPercentEncoding(body);
    const QUrl url = QUrl::fromEncoded(link);
    if (m_openUrl(url))
        setShareStatus(QStringLiteral("Opened your mail app"));
    else
        setShareStatus(QStringLiteral("No mail app is set up"));
}

void SystemLayer::saveShareCopy()
{
    if (!m_share || m_share->filePath.isEmpty())
        return;
    QString folder = m_picturesDir;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QDir().mkpath(folder);
    const QString target = uniqueCopyPath(folder, QFileInfo(m_share->filePath).fileName());
    // QFile::copy() does not overwrite, so a file that takes the target name after the check above
    // makes the copy fail rather than be lost.
    if (QFile::copy(m_share->filePath, target))
        setShareStatus(QStringLiteral("Saved to Pictures"));
    else
        setShareStatus(QStringLiteral("Couldn't save a copy"));
}

void SystemLayer::openShareFile()
{
    if (!m_share || m_share->filePath.isEmpty())
        return;
    // Only failure sets a status; on success the previous one stays.
    if (!m_openUrl(QUrl::fromLocalFile(m_share->filePath)))
        setShareStatus(QStringLiteral("Nothing here can open it"));
}

void SystemLayer::closeShare()
{
    if (!m_share)
        return;
    m_share.reset();
    m_shareStatus.clear();
    emit shareChanged();
}

QCoro::Task<std::optional<google::GoogleAccountChoice>>
SystemLayer::chooseAccount(QList<google::GoogleAccountChoice> known)
{
    if (m_chooser)
        co_return std::nullopt; // one sheet at a time; the client refuses overlapping flows anyway
    // The coroutine keeps its own reference to the request. After the wait it reads only that,
    // never a member, so it can complete even when the layer has been destroyed.
    auto request = std::make_shared<ChooserRequest>();
    m_chooser = request;
    m_known = std::move(known);
    emit chooserChanged();
    co_await qCoro(request.get(), &ChooserRequest::finished);
    co_return request->result;
}

QVariantList SystemLayer::chooserAccounts() const
{
    QVariantList list;
    if (!m_chooser)
        return list;
    for (const auto &account : m_known)
        list.append(QVariantMap{{QStringLiteral("email"), account.email},
                                {QStringLiteral("name"), account.name.value_or(QString())}});
    return list;
}

void SystemLayer::pickAccount(int index)
{
    // The index refers to the list given by chooserAccounts(), which has the same order as
    // m_known.
    if (!m_chooser || index < 0 || index >= m_known.size())
        return;
    finishChooser(m_known.at(index));
}

void SystemLayer::addAccount(const QString &email, const QString &name)
{
    if (!m_chooser)
        return;
    google::GoogleAccountChoice choice;
    choice.email = email.trimmed();
    // A blank name is left unset rather than stored as an empty string.
    if (!name.trimmed().isEmpty())
        choice.name = name.trimmed();
    finishChooser(choice);
}

void SystemLayer::cancelChooser() { finishChooser(std::nullopt); }

void SystemLayer::finishChooser(std::optional<google::GoogleAccountChoice> choice)
{
    if (!m_chooser)
        return;
    // The member is emptied before the request finishes, because finishing can resume the awaiting
    // code at once. If that code opens another chooser, chooseAccount() must not find the old one
    // still pending and answer with none.
    auto request = std::move(m_chooser);
    m_known.clear();
    emit chooserChanged();
    request->finish(std::move(choice));
}

} // namespace brelic::ui
