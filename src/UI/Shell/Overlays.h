#pragma once

#include "UI/Shell/DialogSpec.h"

#include <QJSValue>
#include <QObject>
#include <QQmlComponent>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelic::ui {

// A pending snackbar timeout; destroying or cancelling it stops it from firing.
class SnackbarTimer {
public:
    virtual ~SnackbarTimer() = default;
    virtual void cancel() = 0;
};

// Starts a one-shot timer that calls `fire` after `delay` on the GUI thread.
using SnackbarScheduler =
    std::function<std::unique_ptr<SnackbarTimer>(std::chrono::milliseconds delay, std::function<void()> fire)>;

// The app's one dialog slot and one snackbar slot. One instance lives with the
// root view (`Overlays {}` in RootView) and is handed to every screen as a
// required property.
class Overlays : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool hasDialog READ hasDialog NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogId READ dialogId NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY dialogChanged)
    Q_PROPERTY(QQmlComponent *dialogContent READ dialogContent NOTIFY dialogChanged)
    Q_PROPERTY(bool hasConfirm READ hasConfirm NOTIFY dialogChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY dialogChanged)
    Q_PROPERTY(bool confirmFilled READ confirmFilled NOTIFY dialogChanged)
    Q_PROPERTY(QString confirmIcon READ confirmIcon NOTIFY dialogChanged)
    Q_PROPERTY(bool hasDismiss READ hasDismiss NOTIFY dialogChanged)
    Q_PROPERTY(QString dismissLabel READ dismissLabel NOTIFY dialogChanged)
    Q_PROPERTY(bool hasSnackbar READ hasSnackbar NOTIFY snackbarChanged)
    Q_PROPERTY(QString snackbar READ snackbarText NOTIFY snackbarChanged)

public:
    static constexpr std::chrono::milliseconds kSnackbarDuration{3200};

    explicit Overlays(QObject *parent = nullptr);
    // Tests pass a scheduler they drive by hand.
    Overlays(SnackbarScheduler scheduler, QObject *parent = nullptr);
    ~Overlays() override;

    const std::optional<DialogSpec> &dialog() const { return m_dialog; }
    // A spec replaces any open one; nullopt closes the dialog.
    void setDialog(std::optional<DialogSpec> spec);
    const std::optional<QString> &snackbar() const { return m_snackbar; }

    Q_INVOKABLE void snack(const QString &message);
    void confirm(const QString &title, const QString &message, const QString &confirmLabel,
                 const QString &dismissLabel, std::function<void()> onConfirm);

    // QML forms of the above. `spec` holds title, message, content, onDismissRequest,
    // owner (the object the callbacks belong to, usually the screen) and
    // confirm/dismiss maps of label, filled, enabled, icon, perform (functions).
    Q_INVOKABLE void showDialog(const QVariantMap &spec);
    Q_INVOKABLE void closeDialog() { setDialog(std::nullopt); }
    Q_INVOKABLE void confirmDialog(const QString &title, const QString &message, const QString &confirmLabel,
                                   const QString &dismissLabel, const QJSValue &onConfirm, QObject *owner = nullptr);

    // What the card and the dim call.
    Q_INVOKABLE bool confirmEnabled() const;
    Q_INVOKABLE void performConfirm();
    Q_INVOKABLE void performDismiss();
    Q_INVOKABLE void requestDismiss();

    bool hasDialog() const { return m_dialog.has_value(); }
    QString dialogId() const;
    QString dialogTitle() const;
    bool hasMessage() const;
    QString dialogMessage() const;
    QQmlComponent *dialogContent() const;
    bool hasConfirm() const;
    QString confirmLabel() const;
    bool confirmFilled() const;
    QString confirmIcon() const;
    bool hasDismiss() const;
    QString dismissLabel() const;
    bool hasSnackbar() const { return m_snackbar.has_value(); }
    QString snackbarText() const { return m_snackbar.value_or(QString()); }

signals:
    void dialogChanged();
    void snackbarChanged();

private:
    DialogSpec confirmSpec(const QString &title, const QString &message, const QString &confirmLabel,
                           const QString &dismissLabel, std::function<void()> onConfirm);
    void dropCallbacks(const QUuid &dialogId);

    SnackbarScheduler m_scheduler;
    QMetaObject::Connection m_ownerWatch;
    std::optional<DialogSpec> m_dialog;
    std::optional<QString> m_snackbar;
    std::unique_ptr<SnackbarTimer> m_snackbarTask;
};

}  // namespace brelic::ui
