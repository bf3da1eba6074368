/*
 * Holds the shell's navigation state: the list of pushed routes and the selected tab. Navigation
 * calls build a whole new route list and hand it to setPath, where the model reduces it to row
 * removals and insertions before pathChanged goes out. Rows below the first difference are left
 * alone, which is what keeps their screens. Attaching a root view model also turns its pending
 * invite and group into pushed routes, at once and on later changes.
 */
#include "UI/Shell/Navigation.h"

#include "UI/Root/RootViewModel.h"

#include <QMetaEnum>

namespace brelic::ui {

QString Tabs::title(Tab tab)
{
    switch (tab) {
    case Tab::home: return QStringLiteral("Home");
    case Tab::camera: return QStringLiteral("Camera");
    case Tab::activity: return QStringLiteral("Activity");
    case Tab::profile: return QStringLiteral("You");
    }
    // titleOf casts whatever int QML passes, so a number outside the enum ends up here and gives
    // an empty string; icon() does the same.
    return {};
}

QString Tabs::icon(Tab tab)
{
    switch (tab) {
    case Tab::home: return QStringLiteral("house.fill");
    case Tab::camera: return QStringLiteral("camera.fill");
    case Tab::activity: return QStringLiteral("bell.fill");
    case Tab::profile: return QStringLiteral("person.fill");
    }
    return {};
}

int RouteStack::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_routes.size());
}

QVariant RouteStack::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Route &route = m_routes.at(index.row());
    switch (role) {
    // By name: the shell's delegate chooser matches strings, which QML
    // compares reliably where enum values from C++ do not resolve.
    case KindRole: return QString::fromLatin1(QMetaEnum::fromType<Route::Kind>().valueToKey(static_cast<int>(route.kind)));
    // A missing payload reads as an empty string here; hasPayload tells it from a payload that is
    // itself empty.
    case PayloadRole: return route.payload.value_or(QString());
    case HasPayloadRole: return route.payload.has_value();
    default: return {};
    }
}

QHash<int, QByteArray> RouteStack::roleNames() const
{
    return {{KindRole, "kind"}, {PayloadRole, "payload"}, {HasPayloadRole, "hasPayload"}};
}

void RouteStack::setRoutes(const QList<Route> &routes)
{
    // Keep the common bottom of the stack: those screens stay as they are.
    qsizetype keep = 0;
    // Going from [A, B, C] to [A, D] keeps one row, removes rows 1 to 2 and inserts row 1. Equal
    // lists signal no row change at all.
    while (keep < m_routes.size() && keep < routes.size() && m_routes[keep] == routes[keep])
        ++keep;
    if (keep < m_routes.size()) {
        beginRemoveRows({}, static_cast<int>(keep), static_cast<int>(m_routes.size() - 1));
        m_routes.resize(keep);
        endRemoveRows();
    }
    if (keep < routes.size()) {
        beginInsertRows({}, static_cast<int>(keep), static_cast<int>(routes.size() - 1));
        m_routes.append(routes.mid(keep));
        endInsertRows();
    }
}

AppNavigator::AppNavigator(QObject *parent) : QObject(parent) {}

AppNavigator::~AppNavigator()
{
    // QObject's own destructor would cut these only after the members the slots use are gone.
    for (const auto &connection : std::as_const(m_rootConnections))
        disconnect(connection);
}

void AppNavigator::setPath(QList<Route> path)
{
    m_path.setRoutes(path);
    emit pathChanged();
}

void AppNavigator::push(Route route)
{
    // A copy, because path() refers to the model's stored list and setRoutes compares the new list
    // with it.
    QList<Route> next = path();
    next.append(std::move(route));
    setPath(std::move(next));
}

void AppNavigator::pop()
{
    if (path().isEmpty())
        return;
    QList<Route> next = path();
    next.removeLast();
    setPath(std::move(next));
}

void AppNavigator::popFrom(int index)
{
    if (index < 0 || index >= depth())
        return;
    // With three routes, index 1 keeps only the first and index 0 empties the path.
    setPath(path().first(index));
}

void AppNavigator::replaceTop(Route route)
{
    QList<Route> next = path();
    if (next.isEmpty())
        next.append(std::move(route));
    else
        next.last() = std::move(route);
    // A replaced route is a new screen even when equal to the old one.
    if (!path().isEmpty()) {
        // Without this shorter step setRoutes would find an equal top route and keep its row.
        // pathChanged still goes out once, from setPath.
        QList<Route> below = path();
        below.removeLast();
        m_path.setRoutes(below);
    }
    setPath(std::move(next));
}

void AppNavigator::setTab(Tab tab)
{
    m_tab = tab;
    emit tabChanged();
}

void AppNavigator::openJoinGroup(const QString &code)
{
    // Passing the empty string on would make a payload that exists, and hasPayload would be true.
    push(Route::joinGroup(code.isEmpty() ? std::nullopt : std::optional<QString>(code)));
}

void AppNavigator::signedOut()
{
    setPath({});
    setTab(Tab::home);
}

bool AppNavigator::back(bool covered)
{
    if (covered || path().isEmpty())
        return false;
    pop();
    return true;
}

void AppNavigator::setRoot(RootViewModel *root)
{
    for (const auto &connection : std::as_const(m_rootConnections))
        disconnect(connection);
    m_rootConnections.clear();
    m_root = root;
    emit rootChanged();
    if (!root)
        return;
    // The invite hook first, then the roll hook; each runs once now and then
    // on every change.
    m_rootConnections.append(
        connect(root, &RootViewModel::pendingInviteCodeChanged, this, &AppNavigator::openPendingInvite));
    m_rootConnections.append(
        connect(root, &RootViewModel::pendingGroupIdChanged, this, &AppNavigator::openPendingGroup));
    // With both pending, the group route is pushed last and ends up on top.
    openPendingInvite();
    openPendingGroup();
}

void AppNavigator::openPendingInvite()
{
    if (!m_root || !m_root->pendingInviteCode())
        return;
    push(Route::joinGroup(*m_root->pendingInviteCode()));
    // Cleared once used, so that a later change signal or another setRoot does not push the same
    // invite again.
    m_root->setPendingInviteCode(std::nullopt);
}

void AppNavigator::openPendingGroup()
{
    if (!m_root || !m_root->pendingGroupId())
        return;
    push(Route::group(*m_root->pendingGroupId()));
    m_root->setPendingGroupId(std::nullopt);
}

} // namespace brelic::ui
