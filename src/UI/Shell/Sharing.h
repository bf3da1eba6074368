#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace brelic::ui {

// What a share sheet offers: text items, or a file with an optional caption,
// and an optional subject.
struct ShareRequest {
    QStringList texts;
    QString filePath;
    std::optional<QString> subject;

    bool operator==(const ShareRequest &) const = default;
};

// Whatever can show a share sheet over the topmost surface of the window.
class SharePresenter {
public:
    virtual ~SharePresenter() = default;
    virtual void presentShare(const ShareRequest &request) = 0;
};

// Opens the share sheet for an invitation or a photo. Calls are made on the
// GUI thread and return at once; without a presenter (no window) nothing
// happens and nothing fails.
namespace Sharing {

// The invitation text and subject for a roll.
ShareRequest inviteRequest(const QString &groupName, const QString &code, const QString &link);
// The file, and the caption as given when it has a character besides spaces and tabs.
ShareRequest photoRequest(const QString &filePath, const std::optional<QString> &caption);

void shareInvite(const QString &groupName, const QString &code, const QString &link);
void sharePhoto(const QString &filePath, const std::optional<QString> &caption);

// The presenter of the topmost window: set by the window's system layer,
// cleared when it goes. Tests install their own.
SharePresenter *topPresenter();
void setTopPresenter(SharePresenter *presenter);

} // namespace Sharing

// QML face of Sharing, the pasteboard and the join link.
class SharingQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Sharing)
    QML_SINGLETON
public:
    using QObject::QObject;
    static SharingQml *create(QQmlEngine *, QJSEngine *) { return new SharingQml; }

    Q_INVOKABLE void shareInvite(const QString &groupName, const QString &code, const QString &link) const;
    // An empty caption is none.
    Q_INVOKABLE void sharePhoto(const QString &filePath, const QString &caption) const;
    Q_INVOKABLE QString joinLink(const QString &code) const;
};

// The general pasteboard, plain text only.
class Pasteboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    static Pasteboard *create(QQmlEngine *, QJSEngine *) { return new Pasteboard; }

    Q_INVOKABLE void setText(const QString &text) const;
    Q_INVOKABLE QString text() const;
};

} // namespace brelic::ui
