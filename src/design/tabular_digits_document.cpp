#include "design/tabular_digits_document.h"

#include "design/tabular_digits.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace vesko {

TabularDigitsDocument::TabularDigitsDocument(QObject *parent)
    : QObject(parent)
{
}

void TabularDigitsDocument::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    write();
}

void TabularDigitsDocument::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    Q_EMIT fontChanged();
    write();
}

void TabularDigitsDocument::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    // A clock is written anew every second for as long as it runs: nothing of it is to be undone.
    if (m_document && m_document->textDocument())
        m_document->textDocument()->setUndoRedoEnabled(false);
    Q_EMIT documentChanged();
    write();
}

void TabularDigitsDocument::write()
{
    if (!m_document || !m_document->textDocument())
        return;
    QTextCursor cursor(m_document->textDocument());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    QTextCharFormat format;
    format.setFont(m_font);
    cursor.setBlockCharFormat(format);
    const TabularText written = insertTabularDigits(cursor, m_text, format);
    QTextBlockFormat block;
    block.setTextIndent(written.leading);
    cursor.movePosition(QTextCursor::Start);
    cursor.setBlockFormat(block);
    cursor.endEditBlock();
}

} // namespace vesko
