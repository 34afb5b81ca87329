#pragma once
// Reads what an atlas page carries for its script, as the script does: the
// JSON of its data block. Shared by the tests of the writer and of the command.
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page's data block; an empty object when the page has none.
inline QJsonObject dataOf(const QByteArray &page)
{
    static const QRegularExpression block(
        "<script type=\"application/json\" id=\"atlas-data\">(.*?)</script>",
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = block.match(QString::fromUtf8(page));
    return m.hasMatch() ? QJsonDocument::fromJson(m.captured(1).toUtf8()).object() : QJsonObject();
}
