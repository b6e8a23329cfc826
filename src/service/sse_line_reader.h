#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace vesko {

// Splits a body into lines as its bytes arrive. "\n", "\r\n" and "\r" end a line; the ending is
// not part of it. Complete lines inside a chunk are handed out as views into the chunk; only an
// unfinished tail is copied, so a long stream costs time in proportion to its length.
class SseLineReader
{
public:
    // With a limit, a line longer than `lineLimit` bytes (finished or not) stops the reader as
    // overflowed: a line that never ends would otherwise be kept whole for ever.
    explicit SseLineReader(qsizetype lineLimit = 0)
        : m_lineLimit(lineLimit)
    {
    }

    template<typename OnLine> void feed(QByteArrayView chunk, OnLine &&onLine)
    {
        if (m_stopped)
            return;
        qsizetype start = 0;
        const qsizetype size = chunk.size();
        const char *data = chunk.data();
        if (m_afterCR && size > 0 && data[0] == '\n')
            start = 1;
        m_afterCR = false;
        for (qsizetype i = start; i < size; ++i) {
            const char c = data[i];
            if (c != '\n' && c != '\r')
                continue;
            const QByteArrayView piece(data + start, i - start);
            if (c == '\r') {
                if (i + 1 < size) {
                    if (data[i + 1] == '\n')
                        ++i;
                } else {
                    m_afterCR = true;
                }
            }
            start = i + 1;
            if (tooLong(m_pending.size() + piece.size()))
                return overflow();
            if (m_pending.isEmpty()) {
                if (!onLine(piece))
                    return stop();
            } else {
                m_pending.append(piece);
                const QByteArray line = std::exchange(m_pending, QByteArray());
                if (!onLine(QByteArrayView(line)))
                    return stop();
            }
        }
        if (start < size) {
            if (tooLong(m_pending.size() + size - start))
                return overflow();
            m_pending.append(data + start, size - start);
        }
    }

    // The last line when the body ended without a line break.
    std::optional<QByteArray> takeRemainder()
    {
        if (m_pending.isEmpty())
            return std::nullopt;
        return std::exchange(m_pending, QByteArray());
    }

    bool stopped() const { return m_stopped; }
    // Stopped by a line past the limit.
    bool overflowed() const { return m_overflowed; }

private:
    bool tooLong(qsizetype length) const { return m_lineLimit > 0 && length > m_lineLimit; }

    void stop()
    {
        m_stopped = true;
        m_pending = QByteArray();
    }

    void overflow()
    {
        m_overflowed = true;
        stop();
    }

    QByteArray m_pending;
    qsizetype m_lineLimit = 0;
    bool m_afterCR = false;
    bool m_stopped = false;
    bool m_overflowed = false;
};

// The payload of a "data:" line: the line and the payload are trimmed of spaces and tabs. Nothing
// for any other line (blank lines, comments, other fields).
std::optional<QByteArrayView> ssePayload(QByteArrayView line);

} // namespace vesko
