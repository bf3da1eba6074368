#pragma once

#include <QMetaType>

namespace brelic {

// The four notification switches; each reads as on when not stored.
struct NotificationPrefs {
    bool newPhotos = true;
    bool reactions = true;
    bool memberJoined = true;
    bool invites = true;

    bool operator==(const NotificationPrefs &) const = default;
};

} // namespace brelic

Q_DECLARE_METATYPE(brelic::NotificationPrefs)
