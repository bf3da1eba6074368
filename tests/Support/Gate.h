#pragma once

// Holds the calls that pass through it until it is opened, so a test can look
// at a command while it is under way. Fault-injecting repository wrappers
// await pass() before handing a call to the real repository.

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

namespace brelic::testing {

class Gate : public QObject {
    Q_OBJECT
public:
    bool held = false;
    void open()
    {
        held = false;
        emit opened();
    }
    QCoro::Task<> pass()
    {
        if (held)
            co_await qCoro(this, &Gate::opened);
    }
signals:
    void opened();
};

} // namespace brelic::testing
