#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for texts: GoogleTest would print a QString as its bytes.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
