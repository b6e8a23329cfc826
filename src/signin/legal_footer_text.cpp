#include "signin/legal_footer_text.h"

#include "signin/sign_in_support.h"

namespace vesko {

QString legalFooterHtml(const QString &sentence, const QList<LegalLink> &links,
                        const QColor &linkColor)
{
    struct Run
    {
        qsizetype start;
        qsizetype length;
        QUrl url;
    };
    QList<Run> runs;
    for (const LegalLink &link : links) {
        if (link.phrase.isEmpty())
            continue;
        const qsizetype at = sentence.indexOf(link.phrase, 0, Qt::CaseSensitive);
        if (at < 0)
            continue;
        const qsizetype end = at + link.phrase.size();
        const bool overlaps = std::any_of(runs.begin(), runs.end(), [&](const Run &run) {
            return at < run.start + run.length && run.start < end;
        });
        if (!overlaps)
            runs.append({ at, link.phrase.size(), link.url });
    }
    std::sort(runs.begin(), runs.end(),
              [](const Run &a, const Run &b) { return a.start < b.start; });

    QString html;
    qsizetype position = 0;
    for (const Run &run : std::as_const(runs)) {
        html += sentence.mid(position, run.start - position).toHtmlEscaped();
        const QString phrase = sentence.mid(run.start, run.length).toHtmlEscaped();
        if (run.url.isValid() && !run.url.isRelative()) {
            html += QStringLiteral(
                        "<a href=\"%1\" style=\"color: %2; text-decoration: underline;\">%3</a>")
                        .arg(run.url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                             linkColor.name(QColor::HexRgb), phrase);
        } else {
            html += QStringLiteral("<span style=\"text-decoration: underline;\">%1</span>")
                        .arg(phrase);
        }
        position = run.start + run.length;
    }
    html += sentence.mid(position).toHtmlEscaped();
    return html;
}

LegalFooterText::LegalFooterText(QObject *parent)
    : QObject(parent)
{
}

QString LegalFooterText::sentence()
{
    return tr("By continuing, I agree to Vesko’s privacy policy and terms of service.");
}

QList<LegalLink> LegalFooterText::links()
{
    return { { tr("privacy policy"), SignInSupport::legalPage(QStringLiteral("privacy")) },
             { tr("terms of service"), SignInSupport::legalPage(QStringLiteral("terms")) } };
}

void LegalFooterText::setLinkColor(const QColor &color)
{
    if (m_linkColor == color)
        return;
    m_linkColor = color;
    Q_EMIT htmlChanged();
}

QString LegalFooterText::html() const
{
    return legalFooterHtml(sentence(), links(), m_linkColor);
}

bool LegalFooterText::open(const QString &link) const
{
    const QUrl url(link);
    for (const LegalLink &known : links()) {
        if (known.url == url)
            return SignInSupport::openExternally(url);
    }
    return false;
}

} // namespace vesko
