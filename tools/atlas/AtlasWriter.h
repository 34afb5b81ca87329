#pragma once
// Writes the HTML of atlas pages: the built-in template filled with the
// page's style, its script and its data. Every configuration text travels in
// the data (JSON escaped for a script element) and reaches the page only as
// text; the page may run only its own inline scripts and style, by their hashes.
#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

class AtlasWriter
{
public:
    enum Template { PanelPage, IndexPage };

    // Writes the page through a temporary file renamed into place, so a
    // failed write leaves no half page; false with error naming the file.
    static bool write(const QString &fileName, Template kind, const QString &title, const QJsonObject &data,
                      QString &error);
    // The data of a page write() wrote; false when the file holds none.
    static bool readData(const QString &fileName, QJsonObject &data);
    // What the head of every page carries, so that a page of an atlas is known.
    static QByteArray generatorMark();

    // The whole page as write() would write it.
    static QByteArray render(Template kind, const QString &title, const QJsonObject &data);

    // JSON that can stand inside a script element: <, >, &, U+2028 and
    // U+2029 written as \uXXXX escapes, which JSON.parse reads back unchanged.
    static QByteArray scriptJson(const QJsonObject &data);
    // 'sha256-...' source of an inline script or style for the page's policy.
    static QByteArray hashSource(const QByteArray &content);
    // The Content-Security-Policy of a page of that kind.
    // withImages: the page shows pictures it carries inline (data: URLs).
    static QByteArray policy(Template kind, bool withImages = false);

    // A file name for a page of a configuration name: letters, digits, '-'
    // and '_' only (anything else becomes '_'), at most 60 characters, never
    // empty, and not in taken (compared without case, for file systems that
    // ignore it); ".html" appended. The result is added to taken.
    static QString pageFileName(const QString &name, QSet<QString> &taken);
};
