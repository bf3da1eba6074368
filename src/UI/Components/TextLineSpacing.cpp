/*
 * Keeps the line distance of the blocks in a text document at one spacing value. A new document or
 * a new spacing reformats the whole text, while an edit reformats only the blocks it touched,
 * reported by the document's contentsChange signal. Both paths end in apply(), and m_applying
 * stops the format changes made there from starting another round.
 */
#include "UI/Components/TextLineSpacing.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace brelic::ui {

TextLineSpacing::TextLineSpacing(QObject *parent) : QObject(parent) {}

void TextLineSpacing::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    // The old document can live on elsewhere; still connected, its edits would reformat the new
    // document at the wrong positions.
    QObject::disconnect(m_connection);
    m_document = document;
    if (m_document && m_document->textDocument()) {
        m_connection = connect(m_document->textDocument(), &QTextDocument::contentsChange, this,
                               &TextLineSpacing::onContentsChange);
    }
    applyAll();
    emit documentChanged();
}

void TextLineSpacing::setSpacing(qreal spacing)
{
    spacing = qMax<qreal>(0, spacing);
    // qFuzzyCompare is no use when one side is 0, so both sides are raised by 1: 0 against 0
    // compares 1 with 1.
    if (qFuzzyCompare(m_spacing + 1, spacing + 1))
        return;
    m_spacing = spacing;
    applyAll();
    emit spacingChanged();
}

void TextLineSpacing::apply(QTextDocument *doc, qreal spacing, int from, int to)
{
    if (!doc)
        return;
    QTextBlock block = doc->findBlock(qMax(0, from));
    // A position past the end gives an invalid last block; the loop then simply runs until the
    // blocks end.
    const QTextBlock last = to < 0 ? doc->lastBlock() : doc->findBlock(to);
    // A new text clears the undo history, so the formats need no undo step;
    // after an edit they join that edit's step.
    const bool undoable = doc->isUndoRedoEnabled() && doc->availableUndoSteps() > 0;
    const bool wasEnabled = doc->isUndoRedoEnabled();
    if (!undoable)
        doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    bool editing = false;
    while (block.isValid()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() != QTextBlockFormat::LineDistanceHeight
            || !qFuzzyCompare(format.lineHeight() + 1, spacing + 1)) {
            // The edit block opens at the first block that differs, so an already formatted text
            // gets no edit at all.
            if (!editing) {
                if (undoable)
                    cursor.joinPreviousEditBlock();
                else
                    cursor.beginEditBlock();
                editing = true;
            }
            format.setLineHeight(spacing, QTextBlockFormat::LineDistanceHeight);
            cursor.setPosition(block.position());
            cursor.setBlockFormat(format);
        }
        if (block == last)
            break;
        block = block.next();
    }
    if (editing)
        cursor.endEditBlock();
    if (!undoable)
        doc->setUndoRedoEnabled(wasEnabled);
}

void TextLineSpacing::applyAll()
{
    if (!m_document || m_applying)
        return;
    m_applying = true;
    apply(m_document->textDocument(), m_spacing);
    m_applying = false;
}

void TextLineSpacing::onContentsChange(int position, int, int added)
{
    if (!m_document || m_applying)
        return;
    // Setting a block format emits contentsChange again, which would call back into this method.
    m_applying = true;
    apply(m_document->textDocument(), m_spacing, position, position + added);
    m_applying = false;
}

} // namespace brelic::ui
