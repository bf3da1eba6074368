/*
 * Gives QML one shared, read-only object for colours, gradient stops, easing curves and the press
 * duration. A property read goes through its getter, which works the value out at that moment and
 * stores nothing. All properties are CONSTANT and have no change signal, so a binding is not
 * evaluated again if a getter starts to return something else. Only withOpacity takes input, and
 * it hands back a new colour.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brelic::ui {

// The colour tokens, brushes and motion curves as QML reads them. The values
// themselves live once in Colors.h.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor raised READ raised CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor goldLight READ goldLight CONSTANT)
    Q_PROPERTY(QColor goldDeep READ goldDeep CONSTANT)
    Q_PROPERTY(QColor onGold READ onGold CONSTANT)
    Q_PROPERTY(QColor ivory READ ivory CONSTANT)
    Q_PROPERTY(QColor ivoryMuted READ ivoryMuted CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor errorColor READ errorColor CONSTANT)
    Q_PROPERTY(QColor errorContainer READ errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer CONSTANT)
    Q_PROPERTY(QColor photoScrimTop READ photoScrimTop CONSTANT)
    Q_PROPERTY(QColor photoScrimBottom READ photoScrimBottom CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor clear READ clear CONSTANT)
    // Each stop is {position, color}.
    Q_PROPERTY(QVariantList goldBrushStops READ goldBrushStops CONSTANT)
    Q_PROPERTY(QVariantList hairlineBrushStops READ hairlineBrushStops CONSTANT)
    // Easing.BezierSpline control lists: the design curve (0.2, 0.8, 0.2, 1.0)
    // and the press styles' ease-out.
    Q_PROPERTY(QVariantList designCurve READ designCurve CONSTANT)
    Q_PROPERTY(QVariantList easeOutCurve READ easeOutCurve CONSTANT)
    Q_PROPERTY(int pressDuration READ pressDuration CONSTANT)

public:
    // The parent has to keep its default, because the QML engine creates the singleton through a
    // constructor it can call without arguments.
    explicit Theme(QObject *parent = nullptr);

    QColor ink() const;
    QColor surface() const;
    QColor raised() const;
    QColor gold() const;
    QColor goldLight() const;
    QColor goldDeep() const;
    QColor onGold() const;
    QColor ivory() const;
    QColor ivoryMuted() const;
    QColor muted() const;
    QColor errorColor() const;
    QColor errorContainer() const;
    QColor onErrorContainer() const;
    // The scrims and the two outlines come from functions in Colors, unlike the other colours,
    // which are plain constants there.
    QColor photoScrimTop() const;
    QColor photoScrimBottom() const;
    QColor outline() const;
    QColor outlineVariant() const;
    QColor clear() const;
    // The list is built anew on each call, so QML code that loops over the stops does better to
    // keep the result in a variable.
    QVariantList goldBrushStops() const;
    QVariantList hairlineBrushStops() const;
    QVariantList designCurve() const;
    QVariantList easeOutCurve() const;
    int pressDuration() const { return 120; }

    // `color` with its opacity multiplied by `factor`.
    Q_INVOKABLE QColor withOpacity(const QColor &color, qreal factor) const;
};

} // namespace brelic::ui
