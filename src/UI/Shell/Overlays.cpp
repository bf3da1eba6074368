/*
 * Holds at most one dialog and one snackbar text, and tells the view through two change signals to
 * read them again. QML maps and script functions are turned into the same DialogSpec that C++
 * callers use, and opening, replacing and closing a dialog all end in setDialog. Button presses
 * come back through the perform and request methods, which run a copy of the stored callback. A
 * dialog with an owner is watched, and its callbacks give way to a plain close when the owner
 * dies. The snackbar is cleared by a timer that the scheduler supplies.
 */
#include "UI/Shell/Overlays.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

namespace brelic::ui {

namespace {

Q_LOGGING_CATEGORY(lcOverlays, "com.tavisto.shared.Overlays")

QJSValue callReporting(const QJSValue &fn) {
    // A script exception comes back from call() as an error value, so it would pass unnoticed if
    // it were not looked for here.
    QJSValue result = fn.call();
    if (result.isError())
        qCWarning(lcOverlays) << "a dialog callback threw:" << result.toString();
    return result;
}

class QtSnackbarTimer final : public SnackbarTimer {
public:
    QtSnackbarTimer(std::chrono::milliseconds delay, std::function<void()> fire) {
        m_timer.setSingleShot(true);
        // A coarse timer may fire up to 5% early; the text must stay its full time.
        m_timer.setTimerType(Qt::PreciseTimer);
        // The connection goes with m_timer, so destroying this object prevents the timeout just as
        // cancel() does.
        QObject::connect(&m_timer, &QTimer::timeout, [fire = std::move(fire)] { fire(); });
        m_timer.start(delay);
    }
    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

std::unique_ptr<SnackbarTimer> qtScheduler(std::chrono::milliseconds delay, std::function<void()> fire) {
    return std::make_unique<QtSnackbarTimer>(delay, std::move(fire));
}

// Wraps a QML function; anything that is not a function does nothing.
std::function<void()> jsCallback(const QVariant &value) {
    QJSValue fn = value.value<QJSValue>();
    // The empty function matters to callers: run() skips it, and requestDismiss() takes it as a
    // sign to close the dialog itself.
    if (!fn.isCallable())
        return {};
    return [fn]() mutable { callReporting(fn); };
}

std::optional<DialogSpec::Action> actionFrom(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return std::nullopt;
    // Without an `enabled` key the action keeps the struct's default check, a plain function
    // pointer that dropCallbacks recognises and leaves in place.
    DialogSpec::Action action;
    action.label = map.value(QStringLiteral("label")).toString();
    action.filled = map.value(QStringLiteral("filled")).toBool();
    action.icon = map.value(QStringLiteral("icon")).toString();
    const QJSValue enabled = map.value(QStringLiteral("enabled")).value<QJSValue>();
    // A function is asked again at each check, while a plain value is read once and stays fixed
    // for this dialog.
    if (enabled.isCallable())
        action.enabled = [enabled]() mutable { return callReporting(enabled).toBool(); };
    else if (map.contains(QStringLiteral("enabled")))
        action.enabled = [on = map.value(QStringLiteral("enabled")).toBool()] { return on; };
    action.perform = jsCallback(map.value(QStringLiteral("perform")));
    return action;
}

// Runs a copy: the callback may replace or close the dialog that holds it.
void run(const std::function<void()> &callback) {
    if (!callback)
        return;
    const std::function<void()> copy = callback;
    copy();
}

}  // namespace

Overlays::Overlays(QObject *parent) : Overlays(qtScheduler, parent) {}

Overlays::Overlays(SnackbarScheduler scheduler, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler)) {}

Overlays::~Overlays() = default;

void Overlays::setDialog(std::optional<DialogSpec> spec) {
    // Keep the old spec alive until the new one is in place: a perform running
    // from it may be the caller.
    std::optional<DialogSpec> old = std::exchange(m_dialog, std::move(spec));
    // Only the current dialog's owner is watched; the old owner's death must not touch the new
    // dialog.
    disconnect(m_ownerWatch);
    if (m_dialog && m_dialog->owner) {
        // The id is captured because QPointers to the owner are already null when destroyed is
        // emitted, so the owner could not identify the dialog.
        const QUuid id = m_dialog->id;
        m_ownerWatch = connect(m_dialog->owner.data(), &QObject::destroyed, this, [this, id] { dropCallbacks(id); });
    }
    emit dialogChanged();
}

// The owner's closures may reach into what died with it; the dialog can only
// be closed now.
void Overlays::dropCallbacks(const QUuid &dialogId) {
    if (!m_dialog || m_dialog->id != dialogId)
        return;
    QPointer<Overlays> self(this);
    const auto close = [self] {
        if (self)
            self->setDialog(std::nullopt);
    };
    // Labels, icons and content stay, so the card keeps its buttons and only what they do changes.
    // The signal at the end lets the view read the enabled state again.
    for (std::optional<DialogSpec::Action> *action : {&m_dialog->confirm, &m_dialog->dismiss}) {
        if (!*action)
            continue;
        // A check of the owner's can no longer be asked: it says no.
        if (!(*action)->enabled.target<bool (*)()>())
            (*action)->enabled = [] { return false; };
        (*action)->perform = close;
    }
    m_dialog->onDismissRequest = close;
    emit dialogChanged();
}

void Overlays::snack(const QString &message) {
    // Each text gets its full time. With one shown at 0 ms and another at 2000 ms, the first timer
    // would have cleared the second text at 3200; cancelled, it leaves that text up until 5200.
    if (m_snackbarTask)
        m_snackbarTask->cancel();
    m_snackbar = message;
    emit snackbarChanged();
    // Each timer carries its own flag, so a cancelled one can never clear a newer text.
    auto cancelled = std::make_shared<bool>(false);
    QPointer<Overlays> self(this);
    auto timer = m_scheduler(kSnackbarDuration, [self, cancelled] {
        if (*cancelled || !self)
            return;
        self->m_snackbar.reset();
        emit self->snackbarChanged();
    });
    // Pairs the scheduler's timer with the flag its callback checks. Setting the flag first means
    // that even a scheduler that still fires after cancel() changes nothing, and a null inner
    // timer is tolerated.
    struct Flagged final : SnackbarTimer {
        std::unique_ptr<SnackbarTimer> inner;
        std::shared_ptr<bool> flag;
        void cancel() override {
            *flag = true;
            if (inner)
                inner->cancel();
        }
    };
    auto flagged = std::make_unique<Flagged>();
    flagged->inner = std::move(timer);
    flagged->flag = cancelled;
    m_snackbarTask = std::move(flagged);
}

void Overlays::confirm(const QString &title, const QString &message, const QString &confirmLabel,
                       const QString &dismissLabel, std::function<void()> onConfirm) {
    setDialog(confirmSpec(title, message, confirmLabel, dismissLabel, std::move(onConfirm)));
}

DialogSpec Overlays::confirmSpec(const QString &title, const QString &message, const QString &confirmLabel,
                                 const QString &dismissLabel, std::function<void()> onConfirm) {
    // The closures hold a QPointer because a copy of the spec or of a callback can outlive this
    // object; they then skip the close.
    QPointer<Overlays> self(this);
    DialogSpec spec;
    spec.title = title;
    spec.message = message;
    DialogSpec::Action main;
    main.label = confirmLabel;
    // The dialog closes before onConfirm runs, so onConfirm may open another dialog. Closing
    // afterwards would take that new one away.
    main.perform = [self, onConfirm = std::move(onConfirm)] {
        const std::function<void()> then = onConfirm;  // closing destroys this closure
        if (self)
            self->setDialog(std::nullopt);
        if (then)
            then();
    };
    DialogSpec::Action cancel;
    cancel.label = dismissLabel;
    cancel.perform = [self] {
        if (self)
            self->setDialog(std::nullopt);
    };
    spec.confirm = std::move(main);
    spec.dismiss = std::move(cancel);
    return spec;
}

void Overlays::showDialog(const QVariantMap &map) {
    DialogSpec spec;
    spec.title = map.value(QStringLiteral("title")).toString();
    const QVariant message = map.value(QStringLiteral("message"));
    // An absent or null message leaves the field unset, while an empty string still counts as a
    // message for hasMessage().
    if (message.isValid() && !message.isNull())
        spec.message = message.toString();
    spec.content = qvariant_cast<QQmlComponent *>(map.value(QStringLiteral("content")));
    spec.confirm = actionFrom(map.value(QStringLiteral("confirm")));
    spec.dismiss = actionFrom(map.value(QStringLiteral("dismiss")));
    spec.onDismissRequest = jsCallback(map.value(QStringLiteral("onDismissRequest")));
    spec.owner = qvariant_cast<QObject *>(map.value(QStringLiteral("owner")));
    setDialog(std::move(spec));
}

void Overlays::confirmDialog(const QString &title, const QString &message, const QString &confirmLabel,
                             const QString &dismissLabel, const QJSValue &onConfirm, QObject *owner) {
    DialogSpec spec = confirmSpec(title, message, confirmLabel, dismissLabel, jsCallback(QVariant::fromValue(onConfirm)));
    // Has to be set before setDialog, which starts the watch on the owner. With a null owner there
    // is no watch and the callbacks stay as they are.
    spec.owner = owner;
    setDialog(std::move(spec));
}

bool Overlays::confirmEnabled() const {
    if (!m_dialog || !m_dialog->confirm)
        return false;
    // An empty check counts as enabled, so C++ code may clear the function instead of supplying
    // one.
    const auto &enabled = m_dialog->confirm->enabled;
    return !enabled || enabled();
}

// The check is asked again at the press, since its answer may have changed after the card was
// drawn. A missing perform does nothing and leaves the dialog open.
void Overlays::performConfirm() {
    // A disabled main button does not respond.
    if (m_dialog && m_dialog->confirm && confirmEnabled())
        run(m_dialog->confirm->perform);
}

// The dismiss action's own `enabled` is not consulted here.
void Overlays::performDismiss() {
    if (m_dialog && m_dialog->dismiss)
        run(m_dialog->dismiss->perform);
}

void Overlays::requestDismiss() {
    if (!m_dialog)
        return;
    // A callback takes over the whole decision: the dialog stays open unless the callback closes
    // it.
    if (m_dialog->onDismissRequest)
        run(m_dialog->onDismissRequest);
    else
        setDialog(std::nullopt);
}

// These readers give empty, false or null values when there is no dialog or no such part, so
// bindings can read them at any time.
QString Overlays::dialogId() const { return m_dialog ? m_dialog->id.toString(QUuid::WithoutBraces) : QString(); }
QString Overlays::dialogTitle() const { return m_dialog ? m_dialog->title : QString(); }
bool Overlays::hasMessage() const { return m_dialog && m_dialog->message; }
// No message and an empty one both read as an empty string; hasMessage() tells them apart.
QString Overlays::dialogMessage() const { return hasMessage() ? *m_dialog->message : QString(); }
// Null as well once the component has been destroyed, because the spec holds it weakly.
QQmlComponent *Overlays::dialogContent() const { return m_dialog ? m_dialog->content.data() : nullptr; }
bool Overlays::hasConfirm() const { return m_dialog && m_dialog->confirm; }
QString Overlays::confirmLabel() const { return hasConfirm() ? m_dialog->confirm->label : QString(); }
bool Overlays::confirmFilled() const { return hasConfirm() && m_dialog->confirm->filled; }
QString Overlays::confirmIcon() const { return hasConfirm() ? m_dialog->confirm->icon : QString(); }
bool Overlays::hasDismiss() const { return m_dialog && m_dialog->dismiss; }
QString Overlays::dismissLabel() const { return hasDismiss() ? m_dialog->dismiss->label : QString(); }

}  // namespace brelic::ui
