#pragma once

#include "Core/AppError.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// What the review over a fresh capture shows: the caption being typed and
// how the hand-over to the upload queue went.
struct ReviewUiState {
    Q_GADGET
    QML_VALUE_TYPE(reviewUiState)
    Q_PROPERTY(QString caption READ getCaption)
    Q_PROPERTY(bool isSubmitting READ getIsSubmitting)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorMessage READ errorMessage)
    Q_PROPERTY(bool shared READ getShared)
    Q_PROPERTY(int charactersLeft READ charactersLeft)
    Q_PROPERTY(bool showsCounter READ showsCounter)
    Q_PROPERTY(QString counterText READ counterText)

public:
    static constexpr int kCaptionLimit = 140;
    // The counter appears once this few characters are left.
    static constexpr int kCounterFrom = 20;

    QString caption;
    bool isSubmitting = false;
    std::optional<AppError> error;
    // Once true it stays true.
    bool shared = false;

    bool operator==(const ReviewUiState &) const = default;

    QString getCaption() const { return caption; }
    bool getIsSubmitting() const { return isSubmitting; }
    bool hasError() const { return error.has_value(); }
    // The error's own message, or the review's fallback.
    QString errorMessage() const;
    bool getShared() const { return shared; }
    // 140 minus the caption's user-perceived characters.
    int charactersLeft() const;
    bool showsCounter() const { return charactersLeft() <= kCounterFrom; }
    // "N left".
    QString counterText() const;
};

// The review of one capture: a caption, then one hand-over of the file to

} // namespace brelic::ui
