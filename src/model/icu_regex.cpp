#include "model/icu_regex.h"

#include <unicode/uregex.h>

#include <vector>

namespace vesko {

namespace {

const UChar *units(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

} // namespace

void IcuRegex::Closer::operator()(URegularExpression *regex) const
{
    uregex_close(regex);
}

std::optional<IcuRegex> IcuRegex::compile(const QString &pattern, int options)
{
    uint32_t flags = 0;
    if (options & AnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    URegularExpression *regex
        = uregex_open(units(pattern), int32_t(pattern.size()), flags, &parseError, &status);
    if (U_FAILURE(status)) {
        if (regex)
            uregex_close(regex);
        return std::nullopt;
    }
    return IcuRegex(std::shared_ptr<URegularExpression>(regex, Closer {}));
}

QString IcuRegex::replaceAll(const QString &text, const QString &replacement) const
{
    // A compiled expression holds its text and match state, so each call works on a clone.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<URegularExpression, Closer> regex(uregex_clone(m_regex.get(), &status));
    if (U_FAILURE(status))
        return text;
    uregex_setText(regex.get(), units(text), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        return text;
    std::vector<UChar> out(size_t(text.size()) + 16);
    int32_t length = uregex_replaceAll(regex.get(), units(replacement), int32_t(replacement.size()),
                                       out.data(), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(size_t(length) + 1);
        uregex_reset(regex.get(), 0, &status);
        length = uregex_replaceAll(regex.get(), units(replacement), int32_t(replacement.size()),
                                   out.data(), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return text;
    return QString(reinterpret_cast<const QChar *>(out.data()), length);
}

bool IcuRegex::matches(const QString &text) const
{
    return firstMatch(text, 0).has_value();
}

std::optional<IcuRegex::Span> IcuRegex::firstMatch(const QString &text, int group) const
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<URegularExpression, Closer> regex(uregex_clone(m_regex.get(), &status));
    if (U_FAILURE(status))
        return std::nullopt;
    uregex_setText(regex.get(), units(text), int32_t(text.size()), &status);
    if (U_FAILURE(status) || !uregex_find(regex.get(), 0, &status) || U_FAILURE(status))
        return std::nullopt;
    Span span { uregex_start(regex.get(), group, &status),
                uregex_end(regex.get(), group, &status) };
    if (U_FAILURE(status))
        return std::nullopt;
    return span;
}

QList<IcuRegex::Span> IcuRegex::allMatches(const QString &text, int group) const
{
    QList<Span> spans;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<URegularExpression, Closer> regex(uregex_clone(m_regex.get(), &status));
    if (U_FAILURE(status))
        return spans;
    uregex_setText(regex.get(), units(text), int32_t(text.size()), &status);
    while (U_SUCCESS(status) && uregex_findNext(regex.get(), &status) && U_SUCCESS(status)) {
        const Span span { uregex_start(regex.get(), group, &status),
                          uregex_end(regex.get(), group, &status) };
        if (U_FAILURE(status))
            break;
        spans.append(span);
    }
    return spans;
}

QString IcuRegex::escapedPattern(const QString &text)
{
    // A backslash before any ASCII character other than a letter or digit makes it literal.
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool asciiPunctuation = u < 0x80 && !(u >= u'a' && u <= u'z')
            && !(u >= u'A' && u <= u'Z') && !(u >= u'0' && u <= u'9') && u > 0x20 && u != 0x7f;
        if (asciiPunctuation)
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString IcuRegex::escapedTemplate(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == u'\\' || c == u'$')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace vesko
