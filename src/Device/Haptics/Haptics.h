#pragma once

#include <QList>
#include <QObject>

namespace brelic {

// The phone's impact feedback styles.
enum class ImpactStyle { light, medium, heavy, soft, rigid };

// The device's haptic engine. Used on the GUI thread only.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void impact(ImpactStyle style) = 0;

    // The engine impacts go to: the one installed last, else the desktop's.
    static Haptics &current();
    // Null puts the desktop's back. The caller keeps `haptics` alive while installed.
    static void install(Haptics *haptics);
};

// A desktop has no haptic engine: every impact is dropped.
class DesktopHaptics final : public Haptics {
public:
    void impact(ImpactStyle) override {}
};

// Keeps every impact asked for while it lives, in order, in place of the
// engine that was current before it.
class HapticsRecorder final : public QObject, public Haptics {
    Q_OBJECT
public:
    explicit HapticsRecorder(QObject *parent = nullptr);
    ~HapticsRecorder() override;

    void impact(ImpactStyle style) override;
    const QList<ImpactStyle> &impacts() const { return m_impacts; }
    void clear() { m_impacts.clear(); }

signals:
    void impacted(brelic::ImpactStyle style);

private:
    Haptics *m_previous;
    QList<ImpactStyle> m_impacts;
};

} // namespace brelic
