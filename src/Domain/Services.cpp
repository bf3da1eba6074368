/*
 * Keeps the process-wide pointer to the registered services.
 */
#include "Domain/Services.h"

#include <QtGlobal>

#include <atomic>

namespace brelic {

namespace {
// Not owned. The atomic covers the pointer, not the struct's fields.
std::atomic<Services *> s_instance = nullptr;
}

Services &Services::instance()
{
    Services *services = s_instance.load();
    if (!services)
        qFatal("Services::instance() read before Services::setInstance()");
    return *services;
}

void Services::setInstance(Services *services) { s_instance.store(services); }

} // namespace brelic
