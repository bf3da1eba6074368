#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace brelic::ui {

// Extra space between the lines of a TextEdit, which has no lineHeight of its
// own: every block of its document gets the spacing as a line distance, also
// blocks that come with a new text.
class TextLineSpacing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit TextLineSpacing(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    // Gives every block of `doc` from `from` to `to` (positions) the line distance `spacing`.
    static void apply(QTextDocument *doc, qreal spacing, int from = 0, int to = -1);

signals:
    void documentChanged();
    void spacingChanged();

private:
    void applyAll();
    void onContentsChange(int position, int removed, int added);

    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_connection;
    qreal m_spacing = 0;
    bool m_applying = false;
};

} // namespace brelic::ui
