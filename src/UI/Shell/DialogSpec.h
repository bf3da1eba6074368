#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace brelic::ui {

// One dialog as the overlay host draws it. Actions never close the dialog
// themselves: a perform that should close it sets Overlays::setDialog(nullopt).
struct DialogSpec {
    struct Action {
        QString label;
        bool filled = false;
        // Asked whenever the card is drawn; only the main action honours it.
        std::function<bool()> enabled = +[] { return true; };
        QString icon;  // empty: none; shown only by a filled main action
        std::function<void()> perform;
    };

    QUuid id = QUuid::createUuid();
    QString title;
    std::optional<QString> message;
    // Drawn under the message; the card instantiates it in its own context.
    QPointer<QQmlComponent> content;
    std::optional<Action> confirm;
    std::optional<Action> dismiss;
    std::function<void()> onDismissRequest;
    // When set, the callbacks belong to this object: once it is destroyed
    // they are dropped and every button only closes the dialog.
    QPointer<QObject> owner;
};

}  // namespace brelic::ui
