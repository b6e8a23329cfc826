#include "design/spaced_text_document.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vesko {

SpacedTextDocument::SpacedTextDocument(QObject *parent)
    : QObject(parent)
{
}

void SpacedTextDocument::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    write();
}

void SpacedTextDocument::setLineSpacing(double spacing)
{
    spacing = std::max(0.0, spacing);
    if (qFuzzyCompare(m_lineSpacing + 1, spacing + 1))
        return;
    m_lineSpacing = spacing;
    Q_EMIT lineSpacingChanged();
    write();
}

void SpacedTextDocument::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    // The text is only ever shown: nothing written here is for undoing.
    if (m_document && m_document->textDocument())
        m_document->textDocument()->setUndoRedoEnabled(false);
    Q_EMIT documentChanged();
    write();
}

void SpacedTextDocument::write()
{
    if (!m_document || !m_document->textDocument())
        return;
    QTextDocument *document = m_document->textDocument();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    QTextBlockFormat format;
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(format);
    // Each line break of the text starts a block of the same format.
    cursor.insertText(m_text);
    cursor.endEditBlock();
}

} // namespace vesko
