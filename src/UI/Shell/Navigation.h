#pragma once

#include "UI/Root/RootViewModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// A screen pushed over the tab root, with its payload.
struct Route {
    Q_GADGET
public:
    enum class Kind { joinGroup, group, groupSettings, members, createGroup };
    Q_ENUM(Kind)

    Kind kind = Kind::createGroup;
    std::optional<QString> payload; // the code to pre-fill, or the roll id

    static Route joinGroup(std::optional<QString> code) { return {Kind::joinGroup, std::move(code)}; }
    static Route group(QString id) { return {Kind::group, std::move(id)}; }
    static Route groupSettings(QString id) { return {Kind::groupSettings, std::move(id)}; }
    static Route members(QString id) { return {Kind::members, std::move(id)}; }
    static Route createGroup() { return {Kind::createGroup, std::nullopt}; }

    bool operator==(const Route &) const = default;
};

// The four tabs, in the order the tab bar shows them.
class Tabs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count CONSTANT)
public:
    enum class Tab { home, camera, activity, profile };
    Q_ENUM(Tab)

    using QObject::QObject;
    int count() const { return static_cast<int>(allCases().size()); }
    Q_INVOKABLE QString titleOf(int tab) const { return title(static_cast<Tab>(tab)); }
    Q_INVOKABLE QString iconOf(int tab) const { return icon(static_cast<Tab>(tab)); }

    static QList<Tab> allCases() { return {Tab::home, Tab::camera, Tab::activity, Tab::profile}; }
    static QString title(Tab tab);
    static QString icon(Tab tab);
};
using Tab = Tabs::Tab;

// The routes above the tab root, as a list the shell's stack draws. Rows are
// only ever added or removed, so a replaced route builds a new screen.
class RouteStack : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { KindRole = Qt::UserRole + 1, PayloadRole, HasPayloadRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Route> &routes() const { return m_routes; }
    void setRoutes(const QList<Route> &routes);

private:
    QList<Route> m_routes;
};

// The signed-in shell's navigation state: the path of pushed routes and the
// selected tab. Only the shell's callbacks, the tab bar and back change them.
class AppNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brelic::ui::Tabs::Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    // A RouteStack: rows are only ever added or removed.
    Q_PROPERTY(QAbstractItemModel *path READ pathModel CONSTANT)
    Q_PROPERTY(int depth READ depth NOTIFY pathChanged)
    // The root view model whose pending links this shell opens.
    Q_PROPERTY(brelic::RootViewModel *root READ root WRITE setRoot NOTIFY rootChanged)

public:
    explicit AppNavigator(QObject *parent = nullptr);
    ~AppNavigator() override;

    const QList<Route> &path() const { return m_path.routes(); }
    void setPath(QList<Route> path);
    void push(Route route);
    // Drops the last route; nothing on an empty path.
    Q_INVOKABLE void pop();
    // Drops the route at `index` and every route above it: a screen's own
    // back leaves that screen even when another lies over it.
    Q_INVOKABLE void popFrom(int index);
    // The last route becomes `route` (on an empty path, the only one).
    void replaceTop(Route route);
    int depth() const { return static_cast<int>(path().size()); }

    Tab tab() const { return m_tab; }
    // Every assignment is taken, the same tab included (it changes nothing).
    void setTab(Tab tab);

    RouteStack *pathModel() { return &m_path; }

    // The callbacks the shell hands its screens.
    Q_INVOKABLE void openGroup(const QString &groupId) { push(Route::group(groupId)); }
    Q_INVOKABLE void openCreateGroup() { push(Route::createGroup()); }
    // An empty code is none.
    Q_INVOKABLE void openJoinGroup(const QString &code = {});
    Q_INVOKABLE void openGroupSettings(const QString &groupId) { push(Route::groupSettings(groupId)); }
    Q_INVOKABLE void openMembers(const QString &groupId) { push(Route::members(groupId)); }
    Q_INVOKABLE void selectProfile() { setTab(Tab::profile); }
    Q_INVOKABLE void joined(const QString &groupId) { setPath({Route::group(groupId)}); }
    Q_INVOKABLE void groupReady(const QString &groupId) { replaceTop(Route::group(groupId)); }
    Q_INVOKABLE void leftGroup() { setPath({}); }
    Q_INVOKABLE void signedOut();
    Q_INVOKABLE void selectTab(int tab) { setTab(static_cast<Tab>(tab)); }

    // Back from the keyboard or mouse: pops one route unless the path is
    // empty or something covers the screens. True when it popped.
    Q_INVOKABLE bool back(bool covered);

    RootViewModel *root() const { return m_root; }
    // Opens what is pending now and whatever becomes pending later.
    void setRoot(RootViewModel *root);

signals:
    void tabChanged();
    void pathChanged();
    void rootChanged();

private:
    void openPendingInvite();
    void openPendingGroup();

    RouteStack m_path;
    Tab m_tab = Tab::home;
    QPointer<RootViewModel> m_root;
    QList<QMetaObject::Connection> m_rootConnections;
};

} // namespace brelic::ui
