/*
 * Packs the outcome of a viewer command into one value: its kind, plus only the data that kind
 * needs. The static factories build it and leave the unused fields empty, and QML reads it back
 * through getters that turn absent data into empty strings.
 */
#pragma once

#include "Core/AppError.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brelic::ui {

// The result of a finished command, shown once by the screen.
struct CarouselEvent {
    Q_GADGET
    QML_VALUE_TYPE(carouselEvent)
    // "" (none), "saved", "shareReady", "failed", "deleted".
    Q_PROPERTY(QString kind READ kindName)
    // What the snackbar says for saved and failed.
    Q_PROPERTY(QString snackText READ snackText)
    Q_PROPERTY(QString filePath READ filePath)
    Q_PROPERTY(QString caption READ captionText)

public:
    enum class Kind { none, saved, shareReady, failed, deleted };

    // The factories fill these fields by position, so a reordering or a new field in between must
    // be matched in each of them.
    Kind kind = Kind::none;
    // The snackbar text of a saved event; snackText ignores it for other kinds.
    QString text;
    QUrl url;
    std::optional<QString> caption;
    std::optional<AppError> error;

    bool operator==(const CarouselEvent &) const = default;

    static CarouselEvent saved(QString text) { return {Kind::saved, std::move(text), {}, {}, {}}; }
    static CarouselEvent shareReady(QUrl url, std::optional<QString> caption)
    {
        // The caption may be absent; captionText then gives an empty string.
        return {Kind::shareReady, {}, std::move(url), std::move(caption), {}};
    }
    static CarouselEvent failed(AppError error) { return {Kind::failed, {}, {}, {}, std::move(error)}; }
    static CarouselEvent deleted() { return {Kind::deleted, {}, {}, {}, {}}; }

    QString kindName() const;
    QString snackText() const;
    // Only a file URL yields a path; a web address or an empty URL gives an empty string.
    QString filePath() const { return url.isLocalFile() ? url.toLocalFile() : QString(); }
    QString captionText() const { return caption.value_or(QString()); }
};

} // namespace brelic::ui
