#pragma once

#include <QList>
#include <QObject>

#include <type_traits>
#include <utility>

namespace brelic::testing {

// Every state a view model announced, in order.
template <typename ViewModel>
struct StateLog {
    using State = std::decay_t<decltype(std::declval<ViewModel &>().state())>;
    QList<State> states;

    explicit StateLog(ViewModel &vm)
    {
        QObject::connect(&vm, &ViewModel::stateChanged, &vm, [this, &vm] { states.append(vm.state()); });
    }
};

} // namespace brelic::testing
