#include "design/written_document.h"

#include <QTextCursor>
#include <QTextDocument>

namespace vesko {

WrittenDocument::WrittenDocument(QObject *parent)
    : QObject(parent)
{
}

void WrittenDocument::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    write();
}

void WrittenDocument::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    // The text is only ever shown, and a clock is written anew every second: nothing to undo.
    if (m_document && m_document->textDocument())
        m_document->textDocument()->setUndoRedoEnabled(false);
    Q_EMIT documentChanged();
    write();
}

void WrittenDocument::write()
{
    if (!m_document || !m_document->textDocument())
        return;
    QTextCursor cursor(m_document->textDocument());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    lay(cursor, m_text);
    cursor.endEditBlock();
}

} // namespace vesko
