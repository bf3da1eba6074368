#pragma once

#include "Data/Storage/AuthTokenSource.h"
#include "Data/Storage/ImageStore.h"
#include "Core/PlatformError.h"

#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <exception>
#include <optional>

namespace brelic::testing {

// The authentication client as the store sees it: a uid and a token that
// tests set (the server tests mint real tokens with the backend secret).
class TestTokenSource : public AuthTokenSource {
public:
    std::optional<QString> uid;
    QString token;
    std::optional<PlatformError> failure;
    std::atomic<int> calls{0};

    std::optional<QString> currentUid() const override { return uid; }
    QCoro::Task<QString> idToken(bool) override
    {
        ++calls;
        if (failure)
            throw *failure;
        // A copy: QCoro 0.8 moves a non-const lvalue out of co_return.
        co_return QString(token);
    }
};

template<typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};
struct Done {};

namespace detail {
template<typename T, typename R>
QCoro::Task<> capture(QCoro::Task<T> task, Outcome<R> *out, bool *finished, QEventLoop *loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = Done{};
        } else {
            out->value = co_await std::move(task);
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    *finished = true;
    loop->quit();
}
} // namespace detail

// Runs a task to its end in a nested event loop; a task that never ends
// fails the test after timeoutMs instead of hanging it.
template<typename T, typename R = std::conditional_t<std::is_void_v<T>, Done, T>>
Outcome<R> run(QCoro::Task<T> task, int timeoutMs = 20000)
{
    Outcome<R> out;
    QEventLoop loop;
    bool finished = false;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    auto runner = detail::capture<T, R>(std::move(task), &out, &finished, &loop);
    if (!finished)
        loop.exec();
    if (!finished)
        qFatal("task did not finish in time");
    return out;
}

inline std::optional<ImageStoreError> storeErrorOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ImageStoreError &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

inline std::optional<PlatformError> platformErrorOf(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const PlatformError &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// "ok", a kind name, or "url:<code>" / "domain:<code>" for platform errors.
template<typename R>
QString describe(const Outcome<R> &outcome)
{
    if (!outcome.error)
        return QStringLiteral("ok");
    if (auto e = storeErrorOf(outcome.error)) {
        if (qEnvironmentVariableIsSet("STORAGE_TEST_VERBOSE"))
            qInfo() << "store error:" << e->description();
        return ImageStoreError::kindName(e->kind);
    }
    if (auto p = platformErrorOf(outcome.error))
        return (p->domain() == ErrorDomain::Url ? QStringLiteral("url:") : p->domain() + QLatin1Char(':'))
            + QString::number(p->code());
    return QStringLiteral("unexpected exception");
}

} // namespace brelic::testing
