/*
 * Splits a complete multipart/form-data body into its parts and looks them up by name. parse()
 * takes the boundary from the content type, then walks the body from delimiter to delimiter, and
 * gives up on the whole form at the first thing out of place. part() and field() search the parts
 * it collected.
 */
#include "multipart_form.h"

namespace vesko::devservice {

namespace {

// An empty result stands for both a different media type and a missing boundary; parse() refuses
// either one.
QByteArray boundaryOf(const QByteArray &contentType)
{
    const QList<QByteArray> pieces = contentType.split(';');
    if (pieces.isEmpty() || pieces.first().trimmed().toLower() != "multipart/form-data")
        return {};
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces[i].trimmed();
        if (!piece.toLower().startsWith("boundary="))
            continue;
        // Cut from the original piece, not the lower-cased copy, because the boundary must match
        // the body byte for byte. 9 is the length of "boundary=".
        QByteArray boundary = piece.mid(9);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        return boundary;
    }
    return {};
}

// The value of `key="value"` (or key=value) in a Content-Disposition header.
std::optional<QString> dispositionParameter(const QByteArray &header, const QByteArray &key)
{
    qsizetype from = 0;
    while (from < header.size()) {
        const qsizetype at = header.indexOf(QByteArray(key + '='), from);
        if (at < 0)
            return std::nullopt;
        // Tells a whole key from the tail of a longer one: looking for name in filename="a.wav"
        // finds "name=" after an "e", so that match is passed over. from has already moved on by
        // then, so the search goes forward.
        const bool startsParameter = at > 0 && (header[at - 1] == ';' || header[at - 1] == ' ');
        from = at + key.size() + 1;
        if (!startsParameter)
            continue;
        if (from < header.size() && header[from] == '"') {
            const qsizetype close = header.indexOf('"', from + 1);
            if (close < 0)
                return std::nullopt;
            return QString::fromUtf8(header.mid(from + 1, close - from - 1));
        }
        const qsizetype end = header.indexOf(';', from);
        return QString::fromUtf8(header.mid(from, end < 0 ? -1 : end - from).trimmed());
    }
    return std::nullopt;
}

} // namespace

std::optional<MultipartForm> MultipartForm::parse(const QByteArray &contentType,
                                                  const QByteArray &body)
{
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;

    // The first delimiter may open the body, so it is searched without a leading line break;
    // whatever stands before it is ignored.
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;

    MultipartForm form;
    // At the top of each round position is at the first dash of a delimiter. With boundary X and a
    // body starting "--X\r\n", it goes from 0 to 3, then to 5, where the part's headers begin. At
    // the end of the body mid() comes back short, matches neither test, and the form is refused.
    while (true) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            return form;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;

        const qsizetype headEnd = body.indexOf("\r\n\r\n", position);
        if (headEnd < 0)
            return std::nullopt;
        Part part;
        const QList<QByteArray> headerLines = body.mid(position, headEnd - position).split('\n');
        bool named = false;
        for (const QByteArray &rawLine : headerLines) {
            // Splitting at "\n" leaves a "\r" at the end of the lines, which trimmed() removes.
            const QByteArray line = rawLine.trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                if (const auto fieldName = dispositionParameter(value, "name")) {
                    part.name = *fieldName;
                    named = true;
                }
                part.fileName = dispositionParameter(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        if (!named)
            return std::nullopt;

        const qsizetype dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it stays out of the data.
        // An empty value gives next equal to dataStart.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        form.parts.append(std::move(part));
        // Skips that line break, so position is at the dashes again.
        position = next + 2;
    }
}

// With repeated names the first part in body order wins. The pointer leads into parts and is good
// only while that list is unchanged.
const MultipartForm::Part *MultipartForm::part(const QString &name) const
{
    for (const Part &candidate : parts) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

std::optional<QString> MultipartForm::field(const QString &name) const
{
    const Part *found = part(name);
    // Tests whether a file name was sent, not whether it has text: a part with filename="" still
    // counts as a file and not as a text field.
    if (!found || found->fileName)
        return std::nullopt;
    return QString::fromUtf8(found->data);
}

} // namespace vesko::devservice
