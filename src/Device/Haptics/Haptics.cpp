/*
 * Routes impacts to one process-wide engine pointer, which a recorder takes over while it lives
 * and gives back, if still holding it, when destroyed.
 */
#include "Device/Haptics/Haptics.h"

namespace brelic {

namespace {

Haptics *g_installed = nullptr;

} // namespace

Haptics &Haptics::current()
{
    static DesktopHaptics desktop;
    return g_installed ? *g_installed : desktop;
}

void Haptics::install(Haptics *haptics) { g_installed = haptics; }

HapticsRecorder::HapticsRecorder(QObject *parent) : QObject(parent), m_previous(g_installed)
{
    install(this);
}

HapticsRecorder::~HapticsRecorder()
{
    // An engine installed since then stays in place.
    if (g_installed == this)
        install(m_previous);
}

void HapticsRecorder::impact(ImpactStyle style)
{
    m_impacts.append(style);
    emit impacted(style);
}

} // namespace brelic
