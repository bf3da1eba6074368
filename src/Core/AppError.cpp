/*
 * Gives each failure kind its user-facing sentence and its log name, and supplies comparison,
 * hashing, debug output and the throwable wrapper. The wrapper takes its what() text from message
 * and falls back on kindName. A new kind needs a case in both switches.
 */
#include "Core/AppError.h"

#include "Core/Text.h"

namespace brelic {

std::optional<QString> AppError::message() const
{
    switch (m_kind) {
    case Kind::emailInUse:
    case Kind::weakPassword:
    case Kind::invalidCredentials:
    case Kind::validation:
        // The factories for these four kinds take a text, so the empty string is only a fallback
        // that keeps the result set.
        return m_text.value_or(QString());
    case Kind::unknown:
        // May be empty, so a caller of message has to handle having nothing to show.
        return m_text;
    case Kind::offline: return QStringLiteral("You're offline");
    case Kind::timeout: return QStringLiteral("That took too long");
    case Kind::notAuthenticated: return QStringLiteral("You need to be signed in");
    case Kind::permissionDenied: return QStringLiteral("You don't have access to this");
    case Kind::groupNotFound: return QStringLiteral("That group no longer exists");
    case Kind::invalidInviteCode: return QStringLiteral("That invite code isn't valid");
    case Kind::inviteExpired: return QStringLiteral("That invite link has expired");
    case Kind::alreadyMember: return QStringLiteral("You're already in this group");
    case Kind::removedFromGroup: return QStringLiteral("You're no longer a member of this group");
    case Kind::photoNotFound: return QStringLiteral("That photo was deleted");
    case Kind::storageQuotaExceeded: return QStringLiteral("Storage is full");
    case Kind::uploadFailed: return QStringLiteral("Upload failed");
    case Kind::cameraUnavailable: return QStringLiteral("Camera unavailable");
    }
    // Reached only by a value outside the enum. With no default label, compilers can warn when a
    // kind is missing from the switch.
    return std::nullopt;
}

// Names match the enumerators exactly, and a value outside the enum reads as "unknown".
QString AppError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::emailInUse: return QStringLiteral("emailInUse");
    case Kind::weakPassword: return QStringLiteral("weakPassword");
    case Kind::invalidCredentials: return QStringLiteral("invalidCredentials");
    case Kind::validation: return QStringLiteral("validation");
    case Kind::unknown: return QStringLiteral("unknown");
    case Kind::offline: return QStringLiteral("offline");
    case Kind::timeout: return QStringLiteral("timeout");
    case Kind::notAuthenticated: return QStringLiteral("notAuthenticated");
    case Kind::permissionDenied: return QStringLiteral("permissionDenied");
    case Kind::groupNotFound: return QStringLiteral("groupNotFound");
    case Kind::invalidInviteCode: return QStringLiteral("invalidInviteCode");
    case Kind::inviteExpired: return QStringLiteral("inviteExpired");
    case Kind::alreadyMember: return QStringLiteral("alreadyMember");
    case Kind::removedFromGroup: return QStringLiteral("removedFromGroup");
    case Kind::photoNotFound: return QStringLiteral("photoNotFound");
    case Kind::storageQuotaExceeded: return QStringLiteral("storageQuotaExceeded");
    case Kind::uploadFailed: return QStringLiteral("uploadFailed");
    case Kind::cameraUnavailable: return QStringLiteral("cameraUnavailable");
    }
    return QStringLiteral("unknown");
}

// Two errors of one kind with different texts are different. Text comparison is left to
// text::equal, which has to stay in step with the text::hash used in hash.
bool AppError::operator==(const AppError &other) const
{
    return m_kind == other.m_kind && text::equal(m_text, other.m_text);
}

// Mixes in the same two fields that equality compares. A field added to one must be added to the
// other, or equal errors could land in different hash buckets.
size_t AppError::hash(size_t seed) const
{
    return text::hashCombine(seed, static_cast<size_t>(m_kind), text::hash(m_text));
}

QDebug operator<<(QDebug debug, const AppError &error)
{
    // Restores the caller's spacing and quoting settings on return, so nospace affects this output
    // alone. With default quoting, a validation error prints as AppError("validation", "Too
    // short"), and one without a text as AppError("offline").
    QDebugStateSaver saver(debug);
    debug.nospace() << "AppError(" << AppError::kindName(error.kind());
    if (error.text())
        debug << ", " << *error.text();
    debug << ')';
    return debug;
}

// appError is declared before m_what and so is initialised first, which matters because m_what is
// built from it; swapping the declarations would read an unconstructed member. Keeping the UTF-8
// bytes in m_what lets what() return a pointer that lives as long as the exception. An unknown
// error without a text gives "unknown".
AppErrorException::AppErrorException(AppError error)
    : appError(std::move(error)),
      m_what(appError.message().value_or(AppError::kindName(appError.kind())).toUtf8())
{
}

} // namespace brelic
