#pragma once
// Colour names of panel files and their values. The table shipped with the
// tool names the colours generated panels use; another file can replace it.
#include <QColor>
#include <QHash>
#include <QString>

class PanelColorTable
{
public:
    // The table shipped with the tool (colors.txt, built in).
    static PanelColorTable builtin();

    // Replaces the table with the entries of a file: one "NAME VALUE" a line,
    // VALUE as {r,g,b} or {r,g,b,a}, # starts a note. False with error naming
    // the file and line when a line is not of that form; the table is then
    // unchanged.
    bool load(const QString &fileName, QString &error);
    bool parse(const QByteArray &content, const QString &source, QString &error);

    // The colour of a name of the table, or of a "{r,g,b}" / "{r,g,b,a}" value.
    // False for anything else (the caller draws it in fallback()).
    bool resolve(const QString &name, QColor &color) const;

    // Visible on any panel: unknown colours stand out rather than vanish.
    static QColor fallback() { return QColor(255, 0, 255); }
    // "{r,g,b}" or "{r,g,b,a}" with components 0 to 255; invalid colour otherwise.
    static QColor parseValue(const QString &text);

    int count() const { return colors.count(); }

private:
    QHash<QString, QColor> colors;
};
