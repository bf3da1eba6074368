/*
 * Turns the domain's enum cases into stored text codes and back. Each toStored overload is a
 * switch over one enum, and each fromStored specialization passes a list of that enum's cases to
 * lookup, which compares their toStored texts with the input. Reading therefore has no code table
 * of its own, and the two directions agree as long as every case stands in its list.
 */
#include "Domain/Enums.h"

namespace brelic {

namespace {

// Tries the cases in order and returns the first whose code matches. "cry" passes heart, laugh and
// fire before it matches, while "CRY" or an empty text matches no case and gives nullopt.
template <class E, size_t N>
std::optional<E> lookup(const std::array<E, N> &cases, const QString &code)
{
    for (E e : cases) {
        if (toStored(e) == code)
            return e;
    }
    return std::nullopt;
}

} // namespace

QString toStored(MemberRole role)
{
    switch (role) {
    case MemberRole::admin: return QStringLiteral("ADMIN");
    case MemberRole::member: return QStringLiteral("MEMBER");
    }
    // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
    // default label, so a compiler can warn when a new case is left out.
    return QStringLiteral("MEMBER");
}

QString toStored(Reaction reaction)
{
    switch (reaction) {
    case Reaction::heart: return QStringLiteral("heart");
    case Reaction::laugh: return QStringLiteral("laugh");
    case Reaction::fire: return QStringLiteral("fire");
    case Reaction::cry: return QStringLiteral("cry");
    case Reaction::thumbs: return QStringLiteral("thumbs");
    }
    return QStringLiteral("heart");
}

QString toStored(ActivityType type)
{
    switch (type) {
    case ActivityType::photosAdded: return QStringLiteral("PHOTOS_ADDED");
    case ActivityType::memberJoined: return QStringLiteral("MEMBER_JOINED");
    case ActivityType::memberLeft: return QStringLiteral("MEMBER_LEFT");
    case ActivityType::reaction: return QStringLiteral("REACTION");
    case ActivityType::groupCreated: return QStringLiteral("GROUP_CREATED");
    case ActivityType::unknown: return QStringLiteral("UNKNOWN");
    }
    return QStringLiteral("UNKNOWN");
}

QString toStored(UploadState state)
{
    switch (state) {
    case UploadState::queued: return QStringLiteral("QUEUED");
    case UploadState::uploading: return QStringLiteral("UPLOADING");
    case UploadState::failed: return QStringLiteral("FAILED");
    case UploadState::completed: return QStringLiteral("COMPLETED");
    case UploadState::cancelled: return QStringLiteral("CANCELLED");
    }
    return QStringLiteral("QUEUED");
}

template <> std::optional<MemberRole> fromStored<MemberRole>(const QString &code)
{
    return lookup(std::array{MemberRole::admin, MemberRole::member}, code);
}

template <> std::optional<Reaction> fromStored<Reaction>(const QString &code)
{
    return lookup(allReactions, code);
}

// "UNKNOWN" is a code like the others and yields ActivityType::unknown. A text that is no code
// yields nullopt instead, so the caller chooses what to do with it.
template <> std::optional<ActivityType> fromStored<ActivityType>(const QString &code)
{
    return lookup(std::array{ActivityType::photosAdded, ActivityType::memberJoined, ActivityType::memberLeft,
                             ActivityType::reaction, ActivityType::groupCreated, ActivityType::unknown},
                  code);
}

template <> std::optional<UploadState> fromStored<UploadState>(const QString &code)
{
    return lookup(std::array{UploadState::queued, UploadState::uploading, UploadState::failed,
                             UploadState::completed, UploadState::cancelled},
                  code);
}

} // namespace brelic
