/*
 * Checks the publisher that turns a callback-style listener into a stream, above all that each
 * subscription attaches at most once and detaches exactly once after attaching. A fake service
 * counts both and can replay calls to listeners already removed. Some tests take a subscription
 * from receive() and call request() and cancel() by hand; the others subscribe through a stream
 * and let it do so. They cover a cancel or a callback arriving while the attach is still running,
 * calls from several threads, and what orElse() does with an error. Handlers refer to local
 * variables, so subscriptions are declared after them and end first.
 */
#include "Data/ListenerPublisher.h"
#include "Core/PlatformError.h"
#include "Core/Reactive/Subjects.h"

#include <QSemaphore>
#include <QTest>

#include <map>
#include <thread>

using namespace brelic;

namespace {

using IntPublisher = ListenerPublisher<int>;

// A service that keeps listener registrations, as the database and the
// authentication client do. Callbacks stay reachable after removal so a
// test can play a late call.
class Service {
public:
    // A handle with remove(), shaped like the database's registrations.
    struct Registration {
        Service *service = nullptr;
        int id = 0;
        void remove() const { service->removeListener(id); }
    };

    // The attach action registers the callback and returns the matching detach. Both hold a
    // pointer to the service, so it must outlive every subscription made from this publisher.
    IntPublisher publisher() {
        return IntPublisher([this](IntPublisher::Callback callback) -> IntPublisher::Detach {
            const int id = addListener(callback);
            return [this, id] { removeListener(id); };
        });
    }

    // Returns a handle and not a detach function, so the publisher has to call remove() on it when
    // it detaches.
    IntPublisher registrationPublisher() {
        return IntPublisher::fromRegistration(
            [this](IntPublisher::Callback callback) { return Registration{this, addListener(callback)}; });
    }

    // Calls a copy of the listeners with the lock released. A handler may cancel, which comes back
    // into removeListener() and would lock the same mutex twice.
    void emitValue(int v) {
        for (auto &cb : live())
            cb(v);
    }
    void emitError() {
        for (auto &cb : live())
            cb(firestoreError());
    }
    // Calls every callback ever registered, also removed ones.
    void emitToAll(IntPublisher::Result r) {
        std::vector<IntPublisher::Callback> all;
        {
            // The lock covers only the copying, for the same reason as in emitValue().
            std::lock_guard lock(m_mutex);
            for (auto &[id, cb] : m_all)
                all.push_back(cb);
        }
        for (auto &cb : all)
            cb(r);
    }

    int listeners() const {
        std::lock_guard lock(m_mutex);
        return int(m_live.size());
    }
    int attaches() const {
        std::lock_guard lock(m_mutex);
        return m_attaches;
    }
    int detaches() const {
        std::lock_guard lock(m_mutex);
        return m_detaches;
    }

    static std::exception_ptr firestoreError() {
        return std::make_exception_ptr(
            PlatformError(ErrorDomain::Firestore, FirestoreCode::PermissionDenied, QStringLiteral("denied")));
    }

    // Runs inside addListener(), before the publisher has its detach, so a test can cancel or call
    // back at that exact moment.
    std::function<void(IntPublisher::Callback)> onAttach;

private:
    int addListener(const IntPublisher::Callback &callback) {
        int id;
        {
            // The lock ends before the hook below runs. A hook may call detaches(), which takes
            // the same mutex, and std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(m_mutex);
            id = ++m_nextId;
            m_live.emplace(id, callback);
            m_all.emplace(id, callback);
            ++m_attaches;
        }
        if (onAttach)
            onAttach(callback);
        return id;
    }

    void removeListener(int id) {
        std::lock_guard lock(m_mutex);
        m_live.erase(id);
        // Counted even if the id was already gone, so that a second detach shows up in the tests
        // instead of passing as a harmless erase.
        ++m_detaches;
    }

    std::vector<IntPublisher::Callback> live() const {
        std::lock_guard lock(m_mutex);
        std::vector<IntPublisher::Callback> out;
        for (auto &[id, cb] : m_live)
            out.push_back(cb);
        return out;
    }

    mutable std::mutex m_mutex;
    std::map<int, IntPublisher::Callback> m_live;
    // Entries stay here after removal, unlike in m_live; emitToAll() uses them to play late calls.
    std::map<int, IntPublisher::Callback> m_all;
    int m_nextId = 0;
    int m_attaches = 0;
    int m_detaches = 0;
};

struct Received {
    QList<int> values;
    QList<qint64> errorCodes;
    int finishes = 0;

    // The handlers write through this object, so it must stay in place for as long as the returned
    // handle is active.
    rx::Cancellable subscribe(const rx::Stream<int> &stream) {
        return stream.subscribe([this](int v) { values.append(v); },
                                [this](std::exception_ptr e) {
                                    // An exception_ptr cannot be inspected directly, so it is
                                    // thrown again to reach the code. Any other exception type is
                                    // recorded as -1, so that it fails the comparison.
                                    try {
                                        std::rethrow_exception(e);
                                    } catch (const PlatformError &pe) {
                                        errorCodes.append(pe.code());
                                    } catch (...) {
                                        errorCodes.append(-1);
                                    }
                                },
                                [this] { ++finishes; });
    }
};

// Stands in for a subscriber of the reactive layer, to drive the
// subscription's request and cancel by hand.
template <typename T>
struct ManualSubscriber {
    Received received;
    rx::Cancellable handle;
    rx::Sink<T> sink;

    ManualSubscriber() {
        // Subscribing runs the stream's function, which hands its sink out to the member. A test
        // then passes that sink to receive(), and what the subscription delivers ends up in
        // received. There is nothing to undo here, hence the empty handle.
        handle = rx::Stream<T>([this](rx::Sink<T> s) {
                     sink = s;
                     return rx::Cancellable();
                 }).subscribe([this](int v) { received.values.append(v); },
                              [this](std::exception_ptr) { received.errorCodes.append(0); });
    }
};

} // namespace

class TestListenerPublisher : public QObject {
    Q_OBJECT

private slots:
    void cancelBeforeFirstRequestAttachesNothing();
    void onlyTheFirstRequestAttaches();
    void concurrentFirstRequestsAttachOnce();
    void cancelWhileAttaching_data();
    void cancelWhileAttaching();
    void callbackInsideAttach_data();
    void callbackInsideAttach();
    void cancelFromInsideTheValueHandler();
    void errorCompletesOnceAndDetaches();
    void twoSubscribersTwoListeners_data();
    void twoSubscribersTwoListeners();
    void callbacksOnThreeThreadsWithCancelInTheHandler();
    void lateCallbackAfterTheSubscriptionIsGone();
    void orElse_data();
    void orElse();
    void uidStyleStreamDropsRepeats();
};

void TestListenerPublisher::cancelBeforeFirstRequestAttachesNothing() {
    Service service;
    ManualSubscriber<int> subscriber;
    // receive() only creates the subscription. The listener is attached by the first request().
    auto subscription = service.publisher().receive(subscriber.sink);
    QCOMPARE(subscription->state(), IntPublisher::ListenerSubscription::State::Created);
    subscription->cancel();
    // A request after the cancel must not bring the subscription back to life, as the attach count
    // of 0 shows.
    subscription->request();
    QCOMPARE(service.attaches(), 0);
    QCOMPARE(subscription->state(), IntPublisher::ListenerSubscription::State::Finished);
}

void TestListenerPublisher::onlyTheFirstRequestAttaches() {
    Service service;
    ManualSubscriber<int> subscriber;
    auto subscription = service.publisher().receive(subscriber.sink);
    subscription->request();
    subscription->request();
    QCOMPARE(service.attaches(), 1);
    QCOMPARE(subscription->state(), IntPublisher::ListenerSubscription::State::Attached);
    service.emitValue(4);
    QCOMPARE(subscriber.received.values, QList<int>{4});
    // The second cancel must find nothing left to do: one detach in all.
    subscription->cancel();
    subscription->cancel();
    QCOMPARE(service.detaches(), 1);
    QCOMPARE(service.listeners(), 0);
    // Finished is a final state, so a later request does not attach again.
    subscription->request();
    QCOMPARE(service.attaches(), 1);
}

void TestListenerPublisher::concurrentFirstRequestsAttachOnce() {
    Service service;
    // Two threads race only in a narrow window, so the attempt is repeated. One attach per round
    // gives 200, and any round where both threads won would push the count higher.
    for (int i = 0; i < 200; ++i) {
        ManualSubscriber<int> subscriber;
        auto subscription = service.publisher().receive(subscriber.sink);
        std::atomic<bool> go{false};
        auto race = [&] {
            // Spinning on the flag lets both threads reach the request at nearly the same time;
            // thread start-up alone would space them apart.
            while (!go.load()) {
            }
            subscription->request();
        };
        std::thread a(race), b(race);
        go = true;
        a.join();
        b.join();
        // Ends this round's listener, so that the final count of 0 also proves each attach got its
        // detach.
        subscription->cancel();
    }
    QCOMPARE(service.attaches(), 200);
    QCOMPARE(service.listeners(), 0);
}

void TestListenerPublisher::cancelWhileAttaching_data() {
    QTest::addColumn<bool>("otherThread");
    QTest::newRow("from inside attach") << false;
    QTest::newRow("from another thread") << true;
}

void TestListenerPublisher::cancelWhileAttaching() {
    QFETCH(bool, otherThread);
    Service service;
    ManualSubscriber<int> subscriber;
    auto subscription = service.publisher().receive(subscriber.sink);
    QSemaphore attaching, cancelled;
    std::thread canceller;
    // The hook runs while request() is still waiting for the attach action, so the state is
    // Attaching and the publisher has no detach to call yet.
    service.onAttach = [&](IntPublisher::Callback) {
        QCOMPARE(subscription->state(), IntPublisher::ListenerSubscription::State::Attaching);
        if (otherThread) {
            canceller = std::thread([&] {
                attaching.acquire();
                subscription->cancel();
                cancelled.release();
            });
            attaching.release();
            // Waits until the other thread's cancel has returned. The cancel may therefore not
            // wait for the attach to end, or the two threads would block each other for good.
            cancelled.acquire();
        } else {
            subscription->cancel();
        }
        // Nothing to detach yet: the registration is still being made.
        QCOMPARE(service.detaches(), 0);
    };
    subscription->request();
    if (canceller.joinable())
        canceller.join();
    QCOMPARE(service.attaches(), 1);
    // The cancel could only be noted during the attach. The detach runs as soon as the attach
    // action hands it over, otherwise the listener would stay registered with nobody to remove it.
    QCOMPARE(service.detaches(), 1);
    QCOMPARE(service.listeners(), 0);
    QCOMPARE(subscription->state(), IntPublisher::ListenerSubscription::State::Finished);
}

void TestListenerPublisher::callbackInsideAttach_data() {
    QTest::addColumn<bool>("error");
    QTest::newRow("value") << false;
    QTest::newRow("error") << true;
}

void TestListenerPublisher::callbackInsideAttach() {
    QFETCH(bool, error);
    Service service;
    // Some services call back with a current value or an error before the registration call
    // returns, and neither may be lost.
    service.onAttach = [&](IntPublisher::Callback callback) {
        if (error)
            callback(Service::firestoreError());
        else
            callback(7);
    };
    Received received;
    rx::Cancellable c = received.subscribe(service.publisher());
    if (error) {
        QVERIFY(received.values.isEmpty());
        QCOMPARE(received.errorCodes, QList<qint64>{FirestoreCode::PermissionDenied});
        // Failed before attach returned: its detach ran at once.
        QCOMPARE(service.listeners(), 0);
    } else {
        // An early value is delivered and leaves the listener attached, in contrast to an early
        // error.
        QCOMPARE(received.values, QList<int>{7});
        QCOMPARE(service.listeners(), 1);
    }
}

void TestListenerPublisher::cancelFromInsideTheValueHandler() {
    Service service;
    QList<int> values;
    // Declared on its own line before the assignment, because the handler needs the variable that
    // will hold its own subscription.
    rx::Cancellable c;
    c = service.publisher().stream().subscribe([&](int v) {
        values.append(v);
        c.cancel();
    });
    service.emitValue(1);
    QCOMPARE(service.listeners(), 0);
    // The removed callback is still called, but the value 2 must be dropped after the cancel.
    service.emitToAll(2);
    QCOMPARE(values, QList<int>{1});
}

void TestListenerPublisher::errorCompletesOnceAndDetaches() {
    Service service;
    Received received;
    rx::Cancellable c = received.subscribe(service.publisher());
    service.emitValue(1);
    service.emitError();
    QCOMPARE(service.listeners(), 0);
    QCOMPARE(service.detaches(), 1);
    // The service calls the removed listener again: nothing more arrives.
    service.emitToAll(2);
    service.emitToAll(Service::firestoreError());
    QCOMPARE(received.values, QList<int>{1});
    QCOMPARE(received.errorCodes, QList<qint64>{FirestoreCode::PermissionDenied});
    // The error already ended the subscription and detached it, so this cancel must not detach a
    // second time.
    c.cancel();
    QCOMPARE(service.detaches(), 1);
}

void TestListenerPublisher::twoSubscribersTwoListeners_data() {
    QTest::addColumn<bool>("registrationHandle");
    QTest::newRow("detach action") << false;
    QTest::newRow("registration handle") << true;
}

void TestListenerPublisher::twoSubscribersTwoListeners() {
    QFETCH(bool, registrationHandle);
    Service service;
    // The same expectations hold for both ways of building a publisher.
    const IntPublisher publisher = registrationHandle ? service.registrationPublisher() : service.publisher();
    Received first, second;
    rx::Cancellable a = first.subscribe(publisher);
    rx::Cancellable b = second.subscribe(publisher);
    // Nothing is shared between subscribers: each one gets its own listener from the same
    // publisher, so cancelling one leaves the other running.
    QCOMPARE(service.listeners(), 2);
    service.emitValue(1);
    a.cancel();
    QCOMPARE(service.listeners(), 1);
    service.emitValue(2);
    QCOMPARE(first.values, QList<int>{1});
    QCOMPARE(second.values, (QList<int>{1, 2}));
    b.cancel();
    QCOMPARE(service.listeners(), 0);
    QCOMPARE(service.detaches(), 2);
}

// The service calls one listener from three threads at once; the handler
// cancels at the 500th value. Handlers never overlap, nothing arrives after
// the cancel, and the listener is detached exactly once.
void TestListenerPublisher::callbacksOnThreeThreadsWithCancelInTheHandler() {
    constexpr int kCancelAt = 500;
    constexpr int kPerThread = 1000;
    for (int round = 0; round < 20; ++round) {
        Service service;
        std::atomic<int> inHandler{0};
        std::atomic<bool> overlapped{false};
        int delivered = 0; // only touched by the (never overlapping) handler
        rx::Cancellable c;
        c = service.publisher().stream().subscribe([&](int) {
            // A previous count other than 0 means another thread is inside the handler at this
            // moment.
            if (inHandler.fetch_add(1) != 0)
                overlapped = true;
            // Cancels from inside the handler while the other two threads may be about to deliver,
            // which is where an extra value could slip through.
            if (++delivered == kCancelAt)
                c.cancel();
            inHandler.fetch_sub(1);
        });
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        // Three threads with 1000 calls each make 3000, so the cancel at 500 leaves 2500 calls
        // that must all be dropped. emitToAll() keeps calling the listener after its removal;
        // emitValue() would stop and hide a late delivery.
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&] {
                while (!go.load()) {
                }
                for (int v = 0; v < kPerThread; ++v)
                    service.emitToAll(v);
            });
        go = true;
        for (auto &t : threads)
            t.join();
        QVERIFY(!overlapped);
        QCOMPARE(delivered, kCancelAt);
        QCOMPARE(service.detaches(), 1);
        QCOMPARE(service.listeners(), 0);
    }
}

void TestListenerPublisher::lateCallbackAfterTheSubscriptionIsGone() {
    Service service;
    QList<int> values;
    {
        rx::Cancellable c = service.publisher().stream().subscribe([&](int v) { values.append(v); });
        service.emitValue(1);
    }
    // Leaving the block destroys the handle, which cancels the subscription just as cancel()
    // would.
    QCOMPARE(service.listeners(), 0);
    // The service still holds the callback, so it must be able to outlive the subscription without
    // reaching the handler.
    service.emitToAll(2);
    QCOMPARE(values, QList<int>{1});
}

void TestListenerPublisher::orElse_data() {
    QTest::addColumn<bool>("immediate");
    QTest::newRow("listener fails at once") << true;
    QTest::newRow("listener fails after a value") << false;
}

void TestListenerPublisher::orElse() {
    QFETCH(bool, immediate);
    Service service;
    // The error arrives inside the attach action, so the fallback has to work before the
    // registration is complete.
    if (immediate)
        service.onAttach = [](IntPublisher::Callback callback) { callback(Service::firestoreError()); };
    Received received;
    rx::Cancellable c = received.subscribe(service.publisher().orElse(-1));
    if (!immediate) {
        service.emitValue(3);
        service.emitError();
    }
    // The fallback takes the place of the error and the stream then finishes. Values that came
    // earlier are kept, giving 3 and then -1.
    QCOMPARE(received.values, (immediate ? QList<int>{-1} : QList<int>{3, -1}));
    QCOMPARE(received.finishes, 1);
    QVERIFY(received.errorCodes.isEmpty());
    QCOMPARE(service.listeners(), 0);
}

// The shape of the authentication adapter: an account per call, mapped to a
// uid, repeats dropped.
void TestListenerPublisher::uidStyleStreamDropsRepeats() {
    using Uid = std::optional<QString>;
    rx::PassthroughSubject<Uid> auth;
    // Kept outside the attach action because the detach cancels it through a reference.
    rx::Cancellable registration;
    int registrations = 0;
    const rx::Stream<Uid> uidStream =
        ListenerPublisher<Uid>([&](ListenerPublisher<Uid>::Callback callback) -> ListenerPublisher<Uid>::Detach {
            ++registrations;
            // Reports the current account, here nobody, before listening for changes. This gives
            // the first empty entry in the result.
            callback(Uid{});
            registration = auth.stream().subscribe([callback](Uid u) { callback(u); });
            return [&] { registration.cancel(); };
        })
            .orElse(Uid{})
            .removeDuplicates();
    QList<Uid> seen;
    rx::Cancellable c = uidStream.subscribe([&](Uid u) { seen.append(u); });
    auth.send(QStringLiteral("u1"));
    auth.send(QStringLiteral("u1"));
    auth.send(Uid{});
    // Only neighbours are compared: the second "u1" is dropped, but the last empty value follows
    // "u1" and so passes although one came before.
    QCOMPARE(seen, (QList<Uid>{Uid{}, QStringLiteral("u1"), Uid{}}));
    QCOMPARE(registrations, 1);
}

// The class is defined in a .cpp file, so the moc output included below must come after it to see
// the full class.
QTEST_GUILESS_MAIN(TestListenerPublisher)
#include "tst_listener_publisher.moc"
