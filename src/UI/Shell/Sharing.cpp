/*
 * Builds the text and file payloads for sharing and hands them to whichever presenter is
 * installed. A call from QML goes through the singleton to the free functions, which build a
 * request only if a presenter exists. The presenter is one shared global pointer, so a share made
 * before it is set is silently dropped. Clipboard access is separate and does not touch the
 * presenter.
 */
#include "UI/Shell/Sharing.h"

#include "Core/InviteCodes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace brelic::ui {

namespace {

// Not owned, so a presenter must stay alive for as long as it is installed here.
SharePresenter *g_presenter = nullptr;

bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }

} // namespace

namespace Sharing {

ShareRequest inviteRequest(const QString &groupName, const QString &code, const QString &link)
{
    ShareRequest request;
    request.texts.append(QStringLiteral("Join our \"") + groupName + QStringLiteral("\" roll on Brelic \U0001F4F8\n\n")
                         + link + QStringLiteral("\n\nOr enter the code in Brelic: ") + code);
    request.subject = QStringLiteral("Join ") + groupName + QStringLiteral(" on Brelic");
    return request;
}

ShareRequest photoRequest(const QString &filePath, const std::optional<QString> &caption)
{
    ShareRequest request;
    request.filePath = filePath;
    // The test is also true for an empty caption, so "" and " \t" add no text, while " hi " is
    // kept with its spaces.
    if (caption && !std::all_of(caption->begin(), caption->end(), isSpaceOrTab))
        request.texts.append(*caption);
    return request;
}

void shareInvite(const QString &groupName, const QString &code, const QString &link)
{
    if (SharePresenter *presenter = topPresenter())
        presenter->presentShare(inviteRequest(groupName, code, link));
}

void sharePhoto(const QString &filePath, const std::optional<QString> &caption)
{
    if (SharePresenter *presenter = topPresenter())
        presenter->presentShare(photoRequest(filePath, caption));
}

SharePresenter *topPresenter() { return g_presenter; }
void setTopPresenter(SharePresenter *presenter) { g_presenter = presenter; }

} // namespace Sharing

void SharingQml::shareInvite(const QString &groupName, const QString &code, const QString &link) const
{
    Sharing::shareInvite(groupName, code, link);
}

void SharingQml::sharePhoto(const QString &filePath, const QString &caption) const
{
    // QML passes a plain string, so empty is turned into "no caption" here.
    Sharing::sharePhoto(filePath, caption.isEmpty() ? std::nullopt : std::optional<QString>(caption));
}

QString SharingQml::joinLink(const QString &code) const { return InviteCodes::joinLink(code); }

void Pasteboard::setText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString Pasteboard::text() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    // Without a clipboard, reading gives an empty string, the same as an empty clipboard.
    return clipboard ? clipboard->text() : QString();
}

} // namespace brelic::ui
