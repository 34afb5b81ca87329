/*
 * Keeps a map from colour names to colours, read from a text file or from the copy built into the
 * program, and resolves a name or a literal {r,g,b} value against it. The same value parser serves
 * the table's lines and the literals, so both accept the same forms.
 */
#include "PanelColorTable.h"

#include <QFile>
#include <QRegularExpression>

// The resource of a static library must be registered by name from the global namespace.
static void initResource()
{
    Q_INIT_RESOURCE(panelpreview);
}

PanelColorTable PanelColorTable::builtin()
{
    // Must come before the file is opened: until the resource is registered, its path does not
    // exist.
    initResource();
    PanelColorTable table;
    QFile file(":/panelpreview/colors.txt");
    QString error;
    // The built-in file is part of the program; a fault in it is a build fault.
    if (!file.open(QIODevice::ReadOnly) || !table.parse(file.readAll(), file.fileName(), error))
        qFatal("built-in colour table: %s", qPrintable(error.isEmpty() ? file.errorString() : error));
    return table;
}

bool PanelColorTable::load(const QString &fileName, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return parse(file.readAll(), fileName, error);
}

bool PanelColorTable::parse(const QByteArray &content, const QString &source, QString &error)
{
    // The name ends at the first white space and the value runs from { to the } at the end of the
    // line, so it may hold blanks, as in: red {255, 0, 0}.
    static const QRegularExpression entry("^(\\S+)\\s+(\\{.*\\})$");
    // Entries are gathered here and replace the table only once every line has been read, so a bad
    // line leaves the old table whole.
    QHash<QString, QColor> read;
    const QList<QByteArray> lines = content.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QRegularExpressionMatch m = entry.match(line);
        // A line of the wrong form and a component out of range both end as an invalid colour, so
        // one check covers them.
        const QColor color = m.hasMatch() ? parseValue(m.captured(2)) : QColor();
        if (!color.isValid()) {
            error = QString("%1:%2: expected a colour name and {r,g,b} or {r,g,b,a} (0 to 255), found \"%3\"")
                        .arg(source, QString::number(i + 1), line);
            return false;
        }
        // A name given twice keeps its last value.
        read.insert(m.captured(1), color);
    }
    colors = read;
    return true;
}

bool PanelColorTable::resolve(const QString &name, QColor &color) const
{
    // The table comes first; only a text it does not know is tried as a literal. When neither
    // fits, color is left as it was.
    const auto it = colors.constFind(name);
    if (it != colors.constEnd()) {
        color = *it;
        return true;
    }
    const QColor value = parseValue(name);
    if (!value.isValid())
        return false;
    color = value;
    return true;
}

QColor PanelColorTable::parseValue(const QString &text)
{
    static const QRegularExpression components(
        "^\\{\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*(?:,\\s*(\\d{1,3})\\s*)?\\}$");
    const QRegularExpressionMatch m = components.match(text.trimmed());
    if (!m.hasMatch())
        return QColor();
    // The fourth component is optional; without it the colour is opaque.
    int c[4] = {0, 0, 0, 255};
    for (int i = 0; i < 4; ++i) {
        if (!m.captured(i + 1).isEmpty())
            c[i] = m.captured(i + 1).toInt();
        // The pattern limits components to three digits, which still allows 256 to 999.
        if (c[i] > 255)
            return QColor();
    }
    return QColor(c[0], c[1], c[2], c[3]);
}
