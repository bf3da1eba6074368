#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace brelic {

class SupabaseImageStore;

// The object store's protocol steps, which the upload worker drives itself so
// that it can record progress between them. Failures are thrown as the
// object-store client throws them.
class ObjectUploadSteps {
public:
    virtual ~ObjectUploadSteps() = default;

    // The signed-in user's bearer token.
    virtual QCoro::Task<QString> idToken() = 0;
    // Creates or replaces the object; onProgress gets fractions in [0, 1] on
    // the client's network thread.
    virtual QCoro::Task<void> putObject(QString token, QString path, QByteArray bytes,
                                        std::function<void(double)> onProgress) = 0;
    // A long-lived signed URL of a stored object.
    virtual QCoro::Task<QString> signedUrl(QString token, QString path) = 0;
};

// The steps of the real client.
class SupabaseUploadSteps final : public ObjectUploadSteps {
public:
    explicit SupabaseUploadSteps(SupabaseImageStore &store) : m_store(store) {}

    QCoro::Task<QString> idToken() override;
    QCoro::Task<void> putObject(QString token, QString path, QByteArray bytes,
                                std::function<void(double)> onProgress) override;
    QCoro::Task<QString> signedUrl(QString token, QString path) override;

private:
    SupabaseImageStore &m_store;
};

} // namespace brelic
