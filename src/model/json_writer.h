#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>

#include <vector>

namespace vesko {

// Writes compact JSON text straight into bytes. The note cache writes thousands of notes with
// long transcripts; building a QJsonObject tree first and serialising it costs over ten times
// as much. The text it writes parses to the same values that the records' toJson() builds.
class JsonWriter
{
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(QLatin1StringView name);
    void key(const QString &name);

    void value(const QString &text);
    void value(double number);
    void value(qint64 number);
    void value(bool flag);
    void null();
    void value(const QJsonValue &any);

    QByteArray take() { return std::move(m_out); }

private:
    void open(char bracket);
    void close(char bracket);
    void separate(); // a comma before every element but the first
    void string(QStringView text);

    QByteArray m_out;
    std::vector<bool> m_hasElement;
    bool m_afterKey = false;
};

} // namespace vesko
