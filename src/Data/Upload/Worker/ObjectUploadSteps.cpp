/*
 * Forwards each protocol step to the image store and returns the store's own task, adding no
 * coroutine or error handling of its own; the store is held by reference and must outlive this
 * object.
 */
#include "Data/Upload/Worker/ObjectUploadSteps.h"

#include "Data/Storage/SupabaseImageStore.h"

namespace brelic {

QCoro::Task<QString> SupabaseUploadSteps::idToken() { return m_store.idToken(); }

QCoro::Task<void> SupabaseUploadSteps::putObject(QString token, QString path, QByteArray bytes,
                                                 std::function<void(double)> onProgress)
{
    return m_store.putObject(std::move(token), std::move(path), std::move(bytes), std::move(onProgress));
}

QCoro::Task<QString> SupabaseUploadSteps::signedUrl(QString token, QString path)
{
    return m_store.signedUrl(std::move(token), std::move(path));
}

} // namespace brelic
