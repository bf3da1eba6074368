/*
 * Keeps the last shared text in memory and signals it, without handing it to any system share
 * sheet, and passes pasteboard calls on to the application's clipboard.
 */
#include "InterimServices.h"

#include <QClipboard>
#include <QGuiApplication>

namespace brelic::ui::interim {

void Sharing::shareInvite(const QString &groupName, const QString &code, const QString &link)
{
    // The three-argument arg fills all places in one pass, so a "%2" inside a group name stays as
    // it is. The link comes before the code here, unlike in the parameters.
    m_last = QStringLiteral("Join our \"%1\" roll on Brelic \U0001F4F8\n\n%2\n\nOr enter the code in Brelic: %3")
                 .arg(groupName, link, code);
    emit shared();
}

void Sharing::sharePhoto(const QString &filePath, const QString &caption)
{
    m_last = filePath + QLatin1Char('\n') + caption;
    emit shared();
}

void Pasteboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString Pasteboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

} // namespace brelic::ui::interim
