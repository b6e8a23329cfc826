#pragma once

#include "design/written_document.h"

#include <QFont>
#include <QtQml/qqmlregistration.h>

namespace vesko {

// Writes the text of a TabularDigitsText into its text item's document, digits in cells of one
// width (see tabular_digits.h), again whenever the text or the font changes.
class TabularDigitsDocument : public WrittenDocument
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)

public:
    explicit TabularDigitsDocument(QObject *parent = nullptr);

    QFont font() const { return m_font; }
    void setFont(const QFont &font);

Q_SIGNALS:
    void fontChanged();

protected:
    void lay(QTextCursor &cursor, const QString &text) override;

private:
    QFont m_font;
};

} // namespace vesko
