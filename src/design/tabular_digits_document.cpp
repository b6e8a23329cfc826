#include "design/tabular_digits_document.h"

#include "design/tabular_digits.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

namespace vesko {

TabularDigitsDocument::TabularDigitsDocument(QObject *parent)
    : WrittenDocument(parent)
{
}

void TabularDigitsDocument::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    Q_EMIT fontChanged();
    write();
}

void TabularDigitsDocument::lay(QTextCursor &cursor, const QString &text)
{
    QTextCharFormat format;
    format.setFont(m_font);
    cursor.setBlockCharFormat(format);
    const TabularText written = insertTabularDigits(cursor, text, format);
    QTextBlockFormat block;
    block.setTextIndent(written.leading);
    cursor.movePosition(QTextCursor::Start);
    cursor.setBlockFormat(block);
}

} // namespace vesko
