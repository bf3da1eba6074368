#pragma once

// The one set-up of every Qt Quick test: the build's QML modules on the
// import path and the singleton Barrier of "Brelic.TestBarrier", then what
// the test adds through its hooks (a backend made once the application
// exists, context properties and singletons per engine).
#include "Support/Barrier.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

namespace brelic::testing {

struct QuickHooks {
    virtual ~QuickHooks() = default;
    virtual void application() {}
    virtual void engine(QQmlEngine *) {}
};

// What QML tests wait on instead of a fixed time, to show that something did
// not happen (see Barrier.h).
class QuickBarrier : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool settled() const { return testing::settled(); }
    Q_INVOKABLE bool poolSettled() const { return testing::poolSettled(); }
};

class QuickSetup : public QObject {
    Q_OBJECT
public:
    QuickSetup(QuickHooks &hooks, QString importPath) : m_hooks(hooks), m_importPath(std::move(importPath)) {}

public slots:
    void applicationAvailable() { m_hooks.application(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(m_importPath);
        qmlRegisterSingletonInstance("Brelic.TestBarrier", 1, 0, "Barrier", &m_barrier);
        m_hooks.engine(engine);
    }

private:
    QuickHooks &m_hooks;
    QString m_importPath;
    QuickBarrier m_barrier;
};

// One instance of T for the whole run, as the singleton `name` of `uri`.
template <typename T>
void registerSingleton(const char *uri, const char *name)
{
    static T *instance = new T;
    qmlRegisterSingletonInstance(uri, 1, 0, name, instance);
}

} // namespace brelic::testing

// The hooks outlive the test run, as the application's objects may use them
// until it ends.
#define BRELIC_QUICK_TEST_MAIN_WITH(name, Hooks)                                                 \
    int main(int argc, char **argv)                                                              \
    {                                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        Hooks hooks;                                                                             \
        brelic::testing::QuickSetup setup(hooks, QStringLiteral(BRELIC_QML_DIR));                \
        return quick_test_main_with_setup(argc, argv, #name, QUICK_TEST_SOURCE_DIR, &setup);     \
    }

#define BRELIC_QUICK_TEST_MAIN(name) BRELIC_QUICK_TEST_MAIN_WITH(name, brelic::testing::QuickHooks)
