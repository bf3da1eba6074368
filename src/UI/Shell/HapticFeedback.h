/*
 * Lets QML trigger an impact on the current haptics backend by translating its own style enum to
 * the device's.
 */
#pragma once

#include "Device/Haptics/Haptics.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace brelic::ui {

// QML face of the device's haptic engine: Haptics.impact(Haptics.Medium).
class HapticFeedback : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Haptics)
    QML_SINGLETON
public:
    enum Style { Light, Medium, Heavy, Soft, Rigid };
    Q_ENUM(Style)

    using QObject::QObject;
    static HapticFeedback *create(QQmlEngine *, QJSEngine *) { return new HapticFeedback; }

    Q_INVOKABLE void impact(brelic::ui::HapticFeedback::Style style) const
    {
        // Indexed by Style, so the order must follow that enum: Soft is 3 and picks the fourth
        // entry. A number outside 0 to 4 is ignored by the check below.
        static constexpr ImpactStyle styles[] = {ImpactStyle::light, ImpactStyle::medium, ImpactStyle::heavy,
                                                 ImpactStyle::soft, ImpactStyle::rigid};
        if (style >= Light && style <= Rigid)
            Haptics::current().impact(styles[style]);
    }
};

} // namespace brelic::ui
