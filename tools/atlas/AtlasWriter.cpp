#include "AtlasWriter.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

// The resource of a static library must be registered by name from the global namespace.
static void initResources()
{
    Q_INIT_RESOURCE(atlas);
    Q_INIT_RESOURCE(atlas_library);
}

namespace
{
QByteArray resource(const QString &name)
{
    initResources();
    QFile file(name);
    // The resources are part of the program; a missing one is a build fault.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("atlas resource %s: %s", qPrintable(name), qPrintable(file.errorString()));
    return file.readAll();
}

// The page's parts, read once. An inline script or style must not hold a
// closing tag of its element or a comment opener, or the page would end it early.
struct Parts {
    QByteArray panelTemplate = resource(QStringLiteral(":/atlas/page.html"));
    QByteArray indexTemplate = resource(QStringLiteral(":/atlas/index.html"));
    QByteArray style = checked(resource(QStringLiteral(":/atlas/atlas.css")), "</style");
    QByteArray script = checked(resource(QStringLiteral(":/atlas/atlas.js")), "</script");
    QByteArray library = checked(resource(QStringLiteral(":/atlas/d3-zoom.js")), "</script");

    static QByteArray checked(const QByteArray &content, const char *closing)
    {
        const QByteArray lower = content.toLower();
        if (lower.contains(closing) || lower.contains("<!--"))
            qFatal("atlas resource holds %s or <!--", closing);
        return content;
    }
};

const Parts &parts()
{
    static const Parts instance;
    return instance;
}

// Fills the {{NAME}} places of a template in one pass, so that a value that
// holds such a place is never filled again.
QByteArray fill(const QByteArray &text, const QHash<QByteArray, QByteArray> &values)
{
    QByteArray out;
    out.reserve(text.size() + 64);
    int from = 0;
    while (true) {
        const int open = text.indexOf("{{", from);
        const int close = open < 0 ? -1 : text.indexOf("}}", open + 2);
        if (close < 0) {
            out += text.mid(from);
            return out;
        }
        const QByteArray name = text.mid(open + 2, close - open - 2);
        out += text.mid(from, open - from);
        const auto it = values.constFind(name);
        if (it != values.constEnd())
            out += *it;
        else
            out += text.mid(open, close + 2 - open);
        from = close + 2;
    }
}

// The title as HTML text: a NUL, which the parser drops from the heading and
// replaces in the title, and a lone surrogate, which UTF-8 cannot hold (Qt 5
// writes '?', Qt 6 U+FFFD), both stand as U+FFFD, the same everywhere.
// The data keeps the name as it is: JSON escapes carry both.
QString htmlText(const QString &text)
{
    QString out = text;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isNull() || c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out.toHtmlEscaped();
}
} // namespace

QByteArray AtlasWriter::scriptJson(const QJsonObject &data)
{
    const QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Compact);
    QByteArray out;
    out.reserve(json.size() + json.size() / 32);
    // These bytes occur only inside JSON strings, where an escape reads the same.
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (uchar(c) == 0xE2 && i + 2 < json.size() && uchar(json.at(i + 1)) == 0x80 &&
                   (uchar(json.at(i + 2)) == 0xA8 || uchar(json.at(i + 2)) == 0xA9)) {
            out += uchar(json.at(i + 2)) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray AtlasWriter::hashSource(const QByteArray &content)
{
    return "'sha256-" + QCryptographicHash::hash(content, QCryptographicHash::Sha256).toBase64() + "'";
}

QByteArray AtlasWriter::policy(Template kind, bool withImages)
{
    const Parts &p = parts();
    QByteArray scripts = hashSource(p.script);
    if (kind == PanelPage)
        scripts = hashSource(p.library) + ' ' + scripts;
    // Nothing from anywhere (not even the page's own folder), no plug-ins, no
    // forms, no base URL: only the page's inline script and style.
    // With a history, the colour scale's legend is a picture in the page itself.
    return "default-src 'none'; script-src " + scripts + "; style-src " + hashSource(p.style) +
           (withImages ? "; img-src data:" : "") + "; base-uri 'none'; form-action 'none'";
}

QByteArray AtlasWriter::render(Template kind, const QString &title, const QJsonObject &data)
{
    const Parts &p = parts();
    QHash<QByteArray, QByteArray> values;
    values.insert("POLICY", policy(kind, data.contains(QStringLiteral("history"))));
    values.insert("TITLE", htmlText(title).toUtf8());
    values.insert("STYLE", p.style);
    values.insert("SCRIPT", p.script);
    values.insert("LIBRARY", p.library);
    values.insert("DATA", scriptJson(data));
    return fill(kind == PanelPage ? p.panelTemplate : p.indexTemplate, values);
}

QByteArray AtlasWriter::generatorMark()
{
    return QByteArrayLiteral("<meta name=\"generator\" content=\"zolt atlas\">");
}

bool AtlasWriter::readData(const QString &fileName, QJsonObject &data)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray page = file.readAll();
    static const QByteArray open = QByteArrayLiteral("<script type=\"application/json\" id=\"atlas-data\">");
    const int from = page.indexOf(open);
    // The data holds no '<' (scriptJson escapes it), so the first one ends it.
    const int to = from < 0 ? -1 : page.indexOf('<', from + open.size());
    if (to < 0)
        return false;
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(page.mid(from + open.size(), to - from - open.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    data = doc.object();
    return true;
}

bool AtlasWriter::write(const QString &fileName, Template kind, const QString &title, const QJsonObject &data,
                        QString &error)
{
    const QByteArray page = render(kind, title, data);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit()) {
        error = QString("cannot write %1: %2").arg(fileName, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

QString AtlasWriter::pageFileName(const QString &name, QSet<QString> &taken)
{
    QString base;
    for (const QChar c : name.left(60)) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                           c == QLatin1Char('_');
        base += plain ? c : QLatin1Char('_');
    }
    if (base.isEmpty())
        base = QStringLiteral("page");
    QString candidate = base;
    for (int n = 2; taken.contains(candidate.toLower() + QLatin1String(".html")); ++n)
        candidate = QString("%1-%2").arg(base, QString::number(n));
    const QString file = candidate + QLatin1String(".html");
    taken.insert(file.toLower());
    return file;
}
