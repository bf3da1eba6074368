/*
 * Takes a code from a link, the keyboard or a scan, looks up its roll and joins it, keeping all
 * results in m_state. Each route normalises the code and stores it through setCode; links and
 * scans then look it up at once. The look-up and the join are coroutines, so the code may change
 * while they wait, and they compare their own copy with the field before showing an error or a
 * preview. Each change ends in publish, which also refreshes the look-up flag.
 */
#include "UI/Screens/Rolls/JoinGroupViewModel.h"

#include "Core/InviteCodes.h"
#include "Core/Text.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Services.h"
#include "UI/Screens/Common/WhileAlive.h"

namespace brelic::ui {

JoinGroupViewModel::JoinGroupViewModel(QObject *parent) : JoinGroupViewModel(Services::instance(), parent) {}

// The repository is kept by reference: services.groups must not be null, and the repository must
// outlive this object.
JoinGroupViewModel::JoinGroupViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_groups(*services.groups)
{
}

void JoinGroupViewModel::setInitialCode(const QString &code)
{
    // Once started, a new initial code is ignored; it would never be looked up.
    if (m_started || code == m_initialCode)
        return;
    m_initialCode = code;
    emit initialCodeChanged();
}

void JoinGroupViewModel::componentComplete()
{
    // QML calls this after it has set the properties, so the initial code is already there.
    start(m_initialCode.isEmpty() ? std::nullopt : std::optional(m_initialCode));
}

void JoinGroupViewModel::start(const std::optional<QString> &initialCode)
{
    if (m_started)
        return;
    m_started = true;
    if (!initialCode)
        return;
    // Links bring whole codes: no cut to the typed length.
    const QString code = InviteCodes::normalise(*initialCode);
    if (code.isEmpty())
        return;
    // The code must be stored first, because lookUp reads it from the state.
    setCode(code);
    lookUp();
}

void JoinGroupViewModel::publish()
{
    // The flag belongs to the code in the field: switching from a code still being looked up to
    // another turns it off, and switching back turns it on again.
    m_state.isLookingUp = lookingUp(m_state.code);
    emit stateChanged();
}

void JoinGroupViewModel::setCode(QString code)
{
    m_state.code = std::move(code);
    m_state.error.reset();
    m_state.preview.reset();
    publish();
}

QString JoinGroupViewModel::cleanTypedCode(const QString &text)
{
    // The cut comes after normalising, so the nine characters are counted in the cleaned code.
    return text::leftGraphemes(InviteCodes::normalise(text), JoinGroupUiState::kMaxTypedCode);
}

void JoinGroupViewModel::onCodeChange(const QString &text)
{
    setCode(cleanTypedCode(text));
}

void JoinGroupViewModel::editCode(const QString &text)
{
    const QString cleaned = cleanTypedCode(text);
    // An edit that cleans to the same code must not reach setCode, which would throw away the
    // preview and the error.
    if (cleaned != m_state.code)
        onCodeChange(cleaned);
}

void JoinGroupViewModel::onCodeScanned(const QString &text)
{
    setCode(InviteCodes::normalise(text));
    lookUp();
}

void JoinGroupViewModel::lookUp()
{
    if (m_state.code.isEmpty())
        return;
    runLookUp(m_state.code);
}

// The code is taken by value, since the field may change before the answer comes.
QCoro::Task<> JoinGroupViewModel::runLookUp(QString code)
{
    // A count, not a flag: with two look-ups of one code running, the first to finish leaves 1 and
    // the flag stays on. It must rise before publish reads it.
    ++m_lookUps[code];
    if (m_state.code == code)
        m_state.error.reset();
    publish();

    const std::optional<Result<GroupPreview>> outcome = co_await whileAlive(this, m_groups.previewByInviteCode(code));
    // An empty outcome means this object is gone, so no member may be touched after it.
    if (!outcome)
        co_return;
    const Result<GroupPreview> &result = *outcome;

    // Finished codes are removed, so the hash holds only those still running.
    if (--m_lookUps[code] <= 0)
        m_lookUps.remove(code);
    // A result for a code that is no longer in the field is not shown.
    if (m_state.code == code) {
        if (result) {
            m_state.preview = result.value();
            // Kept together with the preview, because join sends this code while a preview is
            // shown.
            m_previewCode = code;
        } else {
            m_state.error = result.error();
        }
    }
    publish();
}

void JoinGroupViewModel::join()
{
    if (m_state.isJoining)
        return;
    // The roll on screen is the one joined.
    const QString code = m_state.preview ? m_previewCode : m_state.code;
    if (code.isEmpty())
        return;
    runJoin(code);
}

QCoro::Task<> JoinGroupViewModel::runJoin(QString code)
{
    // Set before the first suspension, so that join and openOrJoin turn away a second call while
    // this one waits.
    m_state.isJoining = true;
    m_state.error.reset();
    publish();

    const std::optional<Result<Group>> outcome = co_await whileAlive(this, m_groups.joinByInviteCode(code));
    if (!outcome)
        co_return;
    const Result<Group> &result = *outcome;

    m_state.isJoining = false;
    // A success counts even if the code was changed meanwhile, since the roll has been joined. A
    // failure is shown only beside the code it belongs to.
    if (result)
        m_state.joinedGroupId = result.value().id;
    else if (m_state.code == code)
        m_state.error = result.error();
    publish();
}

void JoinGroupViewModel::openOrJoin()
{
    if (!m_state.preview || m_state.isJoining)
        return;
    // A member needs no join: the id goes straight from the preview into the state, without a call
    // to the repository.
    if (m_state.preview->alreadyMember) {
        m_state.joinedGroupId = m_state.preview->id;
        publish();
        return;
    }
    join();
}

void JoinGroupViewModel::clearPreview()
{
    // Running look-ups are not cancelled, so one for the same code can still bring a preview back.
    m_state.preview.reset();
    publish();
}

} // namespace brelic::ui
