#pragma once
// For the reader targets: documents read from memory through the readers'
// one read path, the same code that reads the files.
#include "FuzzSupport.h"
#include "ZoltXmlHandler_p.h"

#include <QBuffer>
#include <QFile>

namespace ZoltFuzz
{
inline bool readDocument(ZoltXmlHandler &reader, const QByteArray &document)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    return reader.parse(buffer);
}

// A file of the source tree, read once at start.
inline QByteArray sourceFile(const QString &relativePath)
{
    QFile file(sourceDir() + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
    return file.readAll();
}
} // namespace ZoltFuzz
