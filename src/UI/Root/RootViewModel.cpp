#include "UI/Root/RootViewModel.h"

#include "Core/InviteCodes.h"
#include "Domain/Repositories/AuthRepository.h"
#include "Domain/Services.h"
#include "Backend/DocumentDb/Reference.h"

#include <QCoroTask>
#include <QUrl>

namespace brelic {

namespace {

// The outcome is of no interest: a missing profile is made again at the
// next sign-in, and nothing is shown either way.
QCoro::Task<void> ensureProfileDetached(AuthRepository *auth)
{
    co_await auth->ensureProfile();
}

} // namespace

RootViewModel::RootViewModel(const Services &services, QObject *parent) : QObject(parent), m_auth(*services.auth)
{
    // Delivered through this object's event loop, so every value arrives one
    // turn later on the GUI thread and none after the view model is gone.
    m_userSubscription = m_auth.currentUser().receiveOn(this).subscribe(
        [this](std::optional<User> user) { userArrived(user.has_value()); });
}

RootViewModel::~RootViewModel() = default;

void RootViewModel::setPhase(Phase phase)
{
    m_phase = phase;
    emit phaseChanged();
}

void RootViewModel::setPendingInviteCode(std::optional<QString> code)
{
    m_pendingInviteCode = std::move(code);
    emit pendingInviteCodeChanged();
}

void RootViewModel::setPendingGroupId(std::optional<QString> id)
{
    m_pendingGroupId = std::move(id);
    emit pendingGroupIdChanged();
}

void RootViewModel::setPendingInviteCodeText(const QString &code)
{
    setPendingInviteCode(code.isEmpty() ? std::nullopt : std::optional(code));
}

void RootViewModel::setPendingGroupIdText(const QString &id)
{
    setPendingGroupId(id.isEmpty() ? std::nullopt : std::optional(id));
}

void RootViewModel::userArrived(bool signedIn)
{
    if (signedIn) {
        setPhase(Phase::home);
        ensureProfileDetached(&m_auth);
        return;
    }
    switch (m_phase) {
    case Phase::loading:
        setPhase(Phase::onboarding);
        break;
    case Phase::onboarding:
        break;
    case Phase::auth:
    case Phase::home:
        setPhase(Phase::auth);
        break;
    }
}

void RootViewModel::finishOnboarding()
{
    setPhase(Phase::auth);
}

std::optional<QString> RootViewModel::rollLinkId(const QString &link)
{
    // Scheme and host are compared as written: QUrl would lower-case both.
    static const QString prefix = QStringLiteral("quor://");
    if (!link.startsWith(prefix))
        return std::nullopt;
    const qsizetype authorityEnd = [&] {
        for (qsizetype i = prefix.size(); i < link.size(); ++i) {
            const QChar c = link.at(i);
            if (c == u'/' || c == u'?' || c == u'#')
                return i;
        }
        return link.size();
    }();
    QString host = link.mid(prefix.size(), authorityEnd - prefix.size());
    host = host.mid(host.lastIndexOf(u'@') + 1);
    if (const qsizetype colon = host.indexOf(u':'); colon >= 0)
        host.truncate(colon);
    if (host != QStringLiteral("group"))
        return std::nullopt;

    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    // The first path component after the leading slash; empty components
    // (as in "//") are not components.
    const QStringList parts = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    const QString id = QUrl::fromPercentEncoding(parts.first().toUtf8());
    // An id that would address another document, or none, is no id.
    if (!docdb::invalidSegmentReason(id).isEmpty())
        return QString();
    return id;
}

void RootViewModel::handleLink(const QString &link)
{
    if (const auto id = rollLinkId(link)) {
        if (!id->isEmpty())
            setPendingGroupId(*id);
        return;
    }
    if (const auto code = InviteCodes::fromLink(link))
        setPendingInviteCode(*code);
}

} // namespace brelic
