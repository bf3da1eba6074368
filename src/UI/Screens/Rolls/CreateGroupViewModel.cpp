#include "UI/Screens/Rolls/CreateGroupViewModel.h"

#include "Core/Text.h"
#include "Device/PhotoPicking/PhotoPicking.h"
#include "Domain/Repositories/GroupRepository.h"
#include "Domain/Services.h"

#include <QFile>
#include <QPointer>

namespace brelic::ui {

CreateGroupViewModel::CreateGroupViewModel(QObject *parent) : CreateGroupViewModel(Services::instance(), parent) {}

CreateGroupViewModel::CreateGroupViewModel(const Services &services, QObject *parent)
    : QObject(parent), m_groups(*services.groups), m_capturesDir(services.capturesDir),
      m_stager(Stager(&PhotoPicking::stage))
{
}

CreateGroupViewModel::~CreateGroupViewModel()
{
    // The staged cover is ours alone; a running create removes it when done.
    release(m_state.coverUrl);
}

void CreateGroupViewModel::publish()
{
    emit stateChanged();
}

bool CreateGroupViewModel::setName(const QString &text)
{
    if (text::graphemeLength(text) > CreateGroupUiState::kMaxName)
        return false;
    m_state.name = text;
    m_state.error.reset();
    publish();
    return true;
}

bool CreateGroupViewModel::setDescription(const QString &text)
{
    if (text::graphemeLength(text) > CreateGroupUiState::kMaxDescription)
        return false;
    m_state.description = text;
    publish();
    return true;
}

void CreateGroupViewModel::create()
{
    // The flag is set in this turn (the task starts eagerly), so a second tap
    // before any result arrives finds it set.
    if (m_state.isCreating || text::isBlank(m_state.name))
        return;
    // What is sent is the form as it was tapped, whatever is typed meanwhile.
    const QString trimmed = text::trimSpaces(m_state.description);
    runCreate(m_state.name, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed), m_state.coverUrl);
}

QCoro::Task<> CreateGroupViewModel::runCreate(QString name, std::optional<QString> description,
                                              std::optional<QUrl> cover)
{
    QPointer<CreateGroupViewModel> self(this);
    m_state.isCreating = true;
    m_state.error.reset();
    publish();

    m_coverInUse = cover;

    Result<Group> result = co_await m_groups.createGroup(name, description, cover);

    if (!self) {
        // Nobody is left to show the cover or send it again.
        if (cover)
            QFile::remove(cover->toLocalFile());
        co_return;
    }
    m_coverInUse.reset();
    if (cover && m_state.coverUrl != cover)
        release(cover);

    m_state.isCreating = false;
    if (result)
        m_state.created = result.value();
    else
        m_state.error = result.error();
    publish();
}

void CreateGroupViewModel::onCoverSelected(const QList<QUrl> &items)
{
    if (items.isEmpty())
        return;
    stageCover(items.first(), ++m_latestPick);
}

QCoro::Task<> CreateGroupViewModel::stageCover(QUrl item, quint64 pick)
{
    QPointer<CreateGroupViewModel> self(this);
    QList<QUrl> items;
    items.append(item);
    const QStringList staged = co_await m_stager(std::move(items), m_capturesDir);

    // A later pick, or the end of the screen, makes this copy useless.
    if (!self || pick != self->m_latestPick) {
        for (const QString &path : staged)
            QFile::remove(path);
        co_return;
    }
    std::optional<QUrl> cover;
    if (!staged.isEmpty())
        cover = QUrl::fromLocalFile(staged.first());
    const std::optional<QUrl> previous = m_state.coverUrl;
    m_state.coverUrl = cover;
    publish();
    if (previous != cover)
        release(previous);
}

void CreateGroupViewModel::release(const std::optional<QUrl> &cover)
{
    if (!cover || cover == m_coverInUse)
        return;
    QFile::remove(cover->toLocalFile());
}

} // namespace brelic::ui
