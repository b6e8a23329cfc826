#include "qml_source_rules.h"

#include <QColor>
#include <QRegularExpression>
#include <QSet>

namespace vesko::test {

namespace {

struct Comment
{
    qsizetype start;
    qsizetype end;
    QString text;
};

struct StringLiteral
{
    qsizetype start; // the opening quote
    QString text;
};

// The source split into code and the rest: `code` has every comment blanked (newlines kept) and
// `masked` also every string's contents, so that braces and words in either are never taken for
// code. Regular-expression literals are not told apart from division; QML views rarely hold any.
struct Scanned
{
    QString code;
    QString masked;
    QList<Comment> comments;
    QList<StringLiteral> strings;
};

// Whether the quote at `quote` opens a C++ raw string: R, LR, uR, UR or u8R right before it.
bool isRawStringPrefix(const QString &source, qsizetype quote)
{
    if (quote < 1 || source[quote - 1] != u'R')
        return false;
    qsizetype start = quote - 1;
    for (const QString &prefix :
         { QStringLiteral("u8"), QStringLiteral("u"), QStringLiteral("U"), QStringLiteral("L") }) {
        if (QStringView(source).left(start).endsWith(prefix)) {
            start -= prefix.size();
            break;
        }
    }
    return start == 0 || !(source[start - 1].isLetterOrNumber() || source[start - 1] == u'_');
}

Scanned scan(const QString &source)
{
    Scanned out { source, source, {}, {} };
    auto blank = [&](QString &text, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (text[i] != u'\n')
                text[i] = u' ';
        }
    };
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            qsizetype end = source.indexOf(u'\n', i);
            if (end < 0)
                end = n;
            out.comments.append({ i, end, source.mid(i + 2, end - i - 2) });
            blank(out.code, i, end);
            blank(out.masked, i, end);
            i = end;
        } else if (c == u'/' && next == u'*') {
            qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            out.comments.append({ i, end, source.mid(i + 2, end - i - 4) });
            blank(out.code, i, end);
            blank(out.masked, i, end);
            i = end;
        } else if (c == u'"' && isRawStringPrefix(source, i)) {
            // C++ R"delimiter( … )delimiter": quotes inside do not end it.
            const qsizetype open = source.indexOf(u'(', i);
            const QString close = u')' + source.mid(i + 1, open - i - 1) + u'"';
            qsizetype end = open < 0 ? -1 : source.indexOf(close, open);
            end = end < 0 ? n : end;
            out.strings.append({ i, source.mid(open + 1, end - open - 1) });
            blank(out.masked, i + 1, end);
            i = std::min(n, end + close.size());
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            qsizetype j = i + 1;
            while (j < n && source[j] != c) {
                if (source[j] == u'\\')
                    ++j;
                else if (c != u'`' && source[j] == u'\n')
                    break;
                ++j;
            }
            const qsizetype end = std::min(j, n);
            out.strings.append({ i, source.mid(i + 1, end - i - 1) });
            blank(out.masked, i + 1, end);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return out;
}

int lineAt(const QString &text, qsizetype position)
{
    return int(QStringView(text).left(position).count(u'\n')) + 1;
}

// The index of the brace closing the one at `open`, or -1.
qsizetype matchingBrace(const QString &masked, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < masked.size(); ++i) {
        if (masked[i] == u'{')
            ++depth;
        else if (masked[i] == u'}' && --depth == 0)
            return i;
    }
    return -1;
}

bool isObjectStart(const QString &masked, qsizetype typeStart)
{
    qsizetype i = typeStart - 1;
    while (i >= 0 && masked[i].isSpace())
        --i;
    if (i < 0)
        return true;
    static const QString openers = QStringLiteral("{};:,[");
    return openers.contains(masked[i]);
}

// The textFormat binding at the object's own level (not in a child or a function), as written
// after the colon up to the end of its line; none when there is none.
std::optional<QString> ownTextFormat(const QString &masked, const QString &code,
                                     qsizetype bodyStart, qsizetype bodyEnd)
{
    static const QRegularExpression binding(QStringLiteral("(?<![\\w.])textFormat\\s*:"));
    int depth = 0;
    qsizetype i = bodyStart;
    while (i < bodyEnd) {
        const QChar c = masked[i];
        if (c == u'{' || c == u'(' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u')' || c == u']') {
            --depth;
        } else if (depth == 0 && c == u't') {
            const QRegularExpressionMatch match
                = binding.match(masked, i, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption);
            if (match.hasMatch()) {
                // The value runs to the end of its line or to a ";" that ends it early.
                const qsizetype valueStart = match.capturedEnd();
                qsizetype valueEnd = valueStart;
                while (valueEnd < bodyEnd && masked[valueEnd] != u'\n' && masked[valueEnd] != u';')
                    ++valueEnd;
                return code.mid(valueStart, valueEnd - valueStart).trimmed();
            }
        }
        ++i;
    }
    return std::nullopt;
}

bool namesItsReason(const QString &comment)
{
    static const QRegularExpression marker(QStringLiteral("rich text:\\s*(\\S+\\s+){2,}\\S"),
                                           QRegularExpression::CaseInsensitiveOption);
    return marker.match(comment).hasMatch();
}

} // namespace

QList<QmlFinding> plainTextFindings(const QString &source)
{
    static const QRegularExpression objectStart(
        QStringLiteral("(?<![\\w.])((?:[A-Za-z_]\\w*\\.)?([A-Z]\\w*))\\s*\\{"));
    static const QSet<QString> textTypes
        = { QStringLiteral("Text"), QStringLiteral("Label"), QStringLiteral("TextEdit"),
            QStringLiteral("TextArea") };
    static const QRegularExpression plain(
        QStringLiteral("^(Text|TextEdit|Label|TextArea)\\.PlainText$"));

    const Scanned scanned = scan(source);
    QList<QmlFinding> findings;
    auto it = objectStart.globalMatch(scanned.masked);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!textTypes.contains(match.captured(2))
            || !isObjectStart(scanned.masked, match.capturedStart(1)))
            continue;
        const qsizetype open = match.capturedEnd() - 1;
        const qsizetype close = matchingBrace(scanned.masked, open);
        const int line = lineAt(source, match.capturedStart(1));
        if (close < 0) {
            findings.append({ line, QStringLiteral("%1 is never closed").arg(match.captured(1)) });
            continue;
        }
        const auto format = ownTextFormat(scanned.masked, scanned.code, open + 1, close);
        if (!format) {
            findings.append({ line,
                              QStringLiteral("%1 without textFormat (Text.PlainText for "
                                             "text from the service or the user)")
                                  .arg(match.captured(1)) });
            continue;
        }
        if (plain.match(*format).hasMatch())
            continue;
        // A rich item names its reason inside its body or in the comment lines right above it.
        bool reasoned = false;
        for (const Comment &comment : scanned.comments) {
            const bool inside = comment.start > open && comment.end < close;
            const bool above
                = comment.end <= match.capturedStart(1) && lineAt(source, comment.end) >= line - 3;
            if ((inside || above) && namesItsReason(comment.text)) {
                reasoned = true;
                break;
            }
        }
        if (!reasoned) {
            findings.append({ line,
                              QStringLiteral("%1 with textFormat %2 but no \"Rich text:\" "
                                             "comment saying why")
                                  .arg(match.captured(1), *format) });
        }
    }
    return findings;
}

QList<QmlFinding> colourLiteralFindings(const QString &source)
{
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{4}|"
                                                       "[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    static const QRegularExpression calls(
        QStringLiteral("(?<![\\w.])(Qt\\.(rgba|hsla|hsva|color)|(\\w+\\.)?(dynamicHexColor|"
                       "rgbColor|greyColor))\\s*\\("));
    static const QRegularExpression translated(
        QStringLiteral("(qsTr|qsTranslate|qsTrId)\\s*\\(\\s*$"));
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const QString &name : QColor::colorNames())
            set.insert(name.toLower());
        set.remove(QStringLiteral("transparent"));
        return set;
    }();

    const Scanned scanned = scan(source);
    QList<QmlFinding> findings;
    for (const StringLiteral &literal : scanned.strings) {
        const int line = lineAt(source, literal.start);
        if (hex.match(literal.text).hasMatch()) {
            findings.append(
                { line, QStringLiteral("colour \"%1\": use a Theme token").arg(literal.text) });
            continue;
        }
        if (!names.contains(literal.text.toLower()))
            continue;
        const QString before = scanned.masked.left(literal.start).right(40);
        if (translated.match(before).hasMatch())
            continue;
        findings.append(
            { line, QStringLiteral("colour \"%1\": use a Theme token").arg(literal.text) });
    }
    auto it = calls.globalMatch(scanned.masked);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        findings.append({ lineAt(source, match.capturedStart()),
                          QStringLiteral("%1(…) makes a colour of its own: use a Theme token")
                              .arg(match.captured(1)) });
    }
    std::sort(findings.begin(), findings.end(),
              [](const QmlFinding &a, const QmlFinding &b) { return a.line < b.line; });
    return findings;
}

QList<QmlFinding> otherPlatformWordFindings(const QString &source)
{
    static const QRegularExpression words(
        QStringLiteral("(?<![A-Za-z])(Mac|macOS|OS X|Finder|System Settings|System Preferences|"
                       "Privacy & Security|Keychain|[Mm]enu [Bb]ar|Dock|Spotlight|iCloud|"
                       "App Store|Safari|FaceTime|Cmd|Command|Option)(?![A-Za-z])|[⌘⌥⌃]"));

    const Scanned scanned = scan(source);
    QList<QmlFinding> findings;
    for (qsizetype i = 0; i < scanned.strings.size(); ++i) {
        const StringLiteral &first = scanned.strings[i];
        QString text = first.text;
        // "a " "b": one text, as C++ joins literals with only space between them.
        while (i + 1 < scanned.strings.size()) {
            const StringLiteral &next = scanned.strings[i + 1];
            const qsizetype end = scanned.strings[i].start + scanned.strings[i].text.size() + 2;
            if (end > next.start
                || !QStringView(scanned.code).mid(end, next.start - end).trimmed().isEmpty())
                break;
            text += next.text;
            ++i;
        }
        auto it = words.globalMatch(text);
        while (it.hasNext()) {
            findings.append({ lineAt(source, first.start),
                              QStringLiteral("\"%1\" names another platform in \"%2\"")
                                  .arg(it.next().captured(), text) });
        }
    }
    return findings;
}

} // namespace vesko::test
