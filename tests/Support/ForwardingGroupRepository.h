/*
 * Every override is a single call on one wrapped GroupRepository, with its result returned as it
 * came. Streams and tasks are those of the real object, so their timing, values and errors reach
 * the caller unaltered. The class keeps no state besides the reference, and a derived decorator
 * changes one operation without affecting the rest.
 */
#pragma once

#include "Domain/Repositories/GroupRepository.h"

namespace brelic::testing {

// The real roll repository behind a decorator: forwards everything.
// Fault-injecting decorators derive from it and override only what they change.
class ForwardingGroupRepository : public GroupRepository {
public:
    explicit ForwardingGroupRepository(GroupRepository &real) : m_real(real) {}

    // The observe methods are const but can use m_real freely, since constness does not extend
    // through a reference member.
    rx::Stream<QList<Group>> observeMyGroups() const override { return m_real.observeMyGroups(); }
    rx::Stream<std::optional<Group>> observeGroup(QString id) const override { return m_real.observeGroup(id); }
    rx::Stream<QList<Member>> observeMembers(QString id) const override { return m_real.observeMembers(id); }
    rx::Stream<std::optional<Member>> observeMembership(QString id) const override
    {
        return m_real.observeMembership(id);
    }
    rx::Stream<QList<ActivityEvent>> observeActivity(int limit) const override
    {
        return m_real.observeActivity(limit);
    }
    rx::Stream<bool> observeDeparture(QString id) const override { return m_real.observeDeparture(id); }
    QCoro::Task<Result<Group>> createGroup(QString n, std::optional<QString> d, std::optional<QUrl> c) override
    {
        return m_real.createGroup(n, d, c);
    }
    QCoro::Task<Result<GroupPreview>> previewByInviteCode(QString code) override
    {
        return m_real.previewByInviteCode(code);
    }
    QCoro::Task<Result<Group>> joinByInviteCode(QString code) override { return m_real.joinByInviteCode(code); }
    QCoro::Task<Result<void>> leaveGroup(QString gid) override { return m_real.leaveGroup(gid); }
    QCoro::Task<Result<void>> deleteGroup(QString gid) override { return m_real.deleteGroup(gid); }
    QCoro::Task<Result<void>> updateGroup(QString gid, std::optional<QString> name,
                                          std::optional<QString> description) override
    {
        // Both optionals go on untouched, so an absent name and a present but empty one stay
        // different values for the real repository.
        return m_real.updateGroup(gid, name, description);
    }
    QCoro::Task<Result<QString>> updateCoverPhoto(QString gid, QUrl url) override
    {
        return m_real.updateCoverPhoto(gid, url);
    }
    QCoro::Task<Result<void>> removeMember(QString gid, QString uid) override { return m_real.removeMember(gid, uid); }
    QCoro::Task<Result<QString>> regenerateInviteCode(QString gid, std::optional<qint64> expiresAt) override
    {
        // An absent expiresAt is passed on as absent and not turned into a number such as 0.
        return m_real.regenerateInviteCode(gid, expiresAt);
    }
    QCoro::Task<Result<void>> revokeInvite(QString gid) override { return m_real.revokeInvite(gid); }

protected:
    // Not owned: the real repository has to outlive the decorator. An override that injects a
    // fault can return early without touching it, or call it first and then change the outcome.
    GroupRepository &m_real;
};

} // namespace brelic::testing
