#pragma once

#include "Backend/GoogleSignIn/AccountChooser.h"
#include "UI/Shell/Sharing.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace brelic::ui {

class ChooserRequest;

// The window's system layer: what the platform would draw over the app (the
// share sheet, the Google account chooser). One lives in the root view, over
// every other layer; while its item is in a shown window it is the topmost
// presenter, and with no window nothing is presented.
class SystemLayer : public QObject, public SharePresenter {
    Q_OBJECT
    QML_ELEMENT

    // The item the layer draws into; its window decides whether anything can be shown.
    Q_PROPERTY(QQuickItem *host READ host WRITE setHost NOTIFY hostChanged)

    Q_PROPERTY(bool shareShown READ shareShown NOTIFY shareChanged)
    Q_PROPERTY(QString shareText READ shareText NOTIFY shareChanged)
    Q_PROPERTY(QString shareSubject READ shareSubject NOTIFY shareChanged)
    Q_PROPERTY(QString shareFile READ shareFile NOTIFY shareChanged)
    Q_PROPERTY(QString shareFileName READ shareFileName NOTIFY shareChanged)
    // What the last action did ("Copied", "Saved to Pictures", ...); empty before any.
    Q_PROPERTY(QString shareStatus READ shareStatus NOTIFY shareChanged)

    Q_PROPERTY(bool chooserShown READ chooserShown NOTIFY chooserChanged)
    // Known accounts: maps with "email" and "name".
    Q_PROPERTY(QVariantList chooserAccounts READ chooserAccounts NOTIFY chooserChanged)

public:
    explicit SystemLayer(QObject *parent = nullptr);
    ~SystemLayer() override;

    // The layer that can present now: the newest one whose host is in a shown window.
    static SystemLayer *top();

    QQuickItem *host() const { return m_host; }
    void setHost(QQuickItem *host);

    void presentShare(const ShareRequest &request) override;
    bool shareShown() const { return m_share.has_value(); }
    QString shareText() const;
    QString shareSubject() const;
    QString shareFile() const;
    QString shareFileName() const;
    QString shareStatus() const { return m_shareStatus; }
    const std::optional<ShareRequest> &shareRequest() const { return m_share; }

    Q_INVOKABLE void copyShare();
    Q_INVOKABLE void emailShare();
    // Into the Pictures folder (or `picturesDir` when set), never over a file.
    Q_INVOKABLE void saveShareCopy();
    Q_INVOKABLE void openShareFile();
    Q_INVOKABLE void closeShare();
    void setPicturesDir(const QString &dir) { m_picturesDir = dir; }
    // How links and files are handed to the desktop (tests record them).
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { m_openUrl = std::move(opener); }

    // Shows the account chooser over everything; completes exactly once, with
    // the account picked or added, or none when cancelled or the layer goes.
    QCoro::Task<std::optional<google::GoogleAccountChoice>> chooseAccount(QList<google::GoogleAccountChoice> known);
    bool chooserShown() const { return m_chooser != nullptr; }
    QVariantList chooserAccounts() const;
    Q_INVOKABLE void pickAccount(int index);
    Q_INVOKABLE void addAccount(const QString &email, const QString &name);
    Q_INVOKABLE void cancelChooser();

signals:
    void hostChanged();
    void shareChanged();
    void chooserChanged();

private:
    void finishChooser(std::optional<google::GoogleAccountChoice> choice);
    void setShareStatus(const QString &status);

    QPointer<QQuickItem> m_host;
    std::optional<ShareRequest> m_share;
    QString m_shareStatus;
    QString m_picturesDir;
    std::function<bool(const QUrl &)> m_openUrl;
    std::shared_ptr<ChooserRequest> m_chooser;
    QList<google::GoogleAccountChoice> m_known;
};

// One pending account choice; outlives the layer so its awaiter always wakes.
class ChooserRequest : public QObject {
    Q_OBJECT
public:
    std::optional<google::GoogleAccountChoice> result;
    bool done = false;
    void finish(std::optional<google::GoogleAccountChoice> choice)
    {
        if (done)
            return;
        done = true;
        result = std::move(choice);
        emit finished();
    }
signals:
    void finished();
};

} // namespace brelic::ui
