#pragma once

#include "Images/ImageProcessor.h"
#include "Data/Upload/Queue/UploadQueueStore.h"
#include "Data/Upload/Worker/UploadOutcome.h"
#include "Backend/DocumentDb/DocumentDatabase.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace brelic {

Q_DECLARE_LOGGING_CATEGORY(lcUploadWorker)

// Where one attempt's two objects went.
struct StoredPhotoObjects {
    QString fullPath;
    QString thumbPath;
    QString fullUrl;
    QString thumbUrl;
};

// Thrown when an attempt stops because the work around it is being shut
// down. Not a failure: the row waits for the next run as if the process had
// ended, with its attempt count unchanged.
struct UploadInterrupted : std::exception {
    const char *what() const noexcept override { return "Upload interrupted"; }
};

namespace PhotoDocumentBatch {

inline constexpr int kCaptionLimit = 140;

// The caption's first 140 user-perceived characters.
QString cutCaption(const QString &caption);

// The last step of a successful attempt: the photo record, the roll's and the
// uploader's counters, the roll's first cover and a PHOTOS_ADDED entry, in
// one batch. When the record already exists (an earlier attempt committed
// but its answer was lost) nothing is written again, so counters are not
// bumped twice. Database errors are thrown unchanged.
QCoro::Task<void> writePhotoDocument(docdb::DocumentDatabase *db, UploadRow row, QString photoId,
                                     ProcessedUpload processed, StoredPhotoObjects objects);

// Final or worth a retry, with the text the row shows. Logs the error once.
UploadOutcome classify(std::exception_ptr error);

} // namespace PhotoDocumentBatch

} // namespace brelic
