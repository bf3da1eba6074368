/*
 * Defines the domain's fixed choices and their conversions to and from stored text. toStored is
 * chosen by overload, while fromStored needs its enum named, as in fromStored<Reaction>(code),
 * because the argument is a QString for each of them. The specializations are declared here so
 * that callers use their definitions elsewhere.
 */
#pragma once

#include <QMetaType>
#include <QString>

#include <array>
#include <optional>

namespace brelic {

enum class MemberRole { admin, member };
enum class Reaction { heart, laugh, fire, cry, thumbs };
enum class ActivityType { photosAdded, memberJoined, memberLeft, reaction, groupCreated, unknown };
enum class UploadState { queued, uploading, failed, completed, cancelled };

// fromStored<Reaction> searches this list, so a new reaction must be added here, with the size
// raised, or its code will not be read back.
inline constexpr std::array<Reaction, 5> allReactions{
    Reaction::heart, Reaction::laugh, Reaction::fire, Reaction::cry, Reaction::thumbs};

// The stored code of a case ("ADMIN", "heart", "PHOTOS_ADDED", "QUEUED").
QString toStored(MemberRole role);
QString toStored(Reaction reaction);
QString toStored(ActivityType type);
QString toStored(UploadState state);

// The case whose stored code equals the text exactly (case-sensitive, untrimmed).
template <class E>
std::optional<E> fromStored(const QString &code);
template <> std::optional<MemberRole> fromStored<MemberRole>(const QString &code);
template <> std::optional<Reaction> fromStored<Reaction>(const QString &code);
template <> std::optional<ActivityType> fromStored<ActivityType>(const QString &code);
template <> std::optional<UploadState> fromStored<UploadState>(const QString &code);

} // namespace brelic

Q_DECLARE_METATYPE(brelic::MemberRole)
Q_DECLARE_METATYPE(brelic::Reaction)
Q_DECLARE_METATYPE(brelic::ActivityType)
Q_DECLARE_METATYPE(brelic::UploadState)
