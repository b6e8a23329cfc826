#pragma once

#include "model/wire_reader.h"
#include "test_json.h"

#include <QJsonDocument>

#include <optional>

// Reads a record from a JSON text of the test, or gives the description of the reader's error.
template<typename Record> std::optional<Record> readText(const char *text)
{
    try {
        return Record::read(json(text).toObject());
    } catch (const vesko::DecodingError &) {
        return std::nullopt;
    }
}

template<typename Record> QString readError(const char *text)
{
    try {
        Record::read(json(text).toObject());
        return QStringLiteral("(read without an error)");
    } catch (const vesko::DecodingError &error) {
        return error.description();
    }
}

// A record's writer, as compact text.
template<typename Record> QByteArray writtenText(const Record &record)
{
    return vesko::Wire::text(record);
}

// A JSON text of the test in the compact form the writers produce: the blanks between tokens go,
// the order of the keys stays.
inline QByteArray compact(const char *text)
{
    QByteArray out;
    bool inString = false;
    for (const char *c = text; *c; ++c) {
        if (inString) {
            out += *c;
            if (*c == '\\' && c[1])
                out += *++c;
            else if (*c == '"')
                inString = false;
        } else if (*c == '"') {
            inString = true;
            out += *c;
        } else if (*c != ' ' && *c != '\n' && *c != '\t' && *c != '\r') {
            out += *c;
        }
    }
    return out;
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << bytes.toStdString();
}
