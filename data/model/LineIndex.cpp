/*
 * Builds two hashes from the loaded lines in one pass, then answers lookups by line name or by
 * partition without scanning the whole pool. It holds plain pointers, so the lines must outlive
 * it, and names changed later go unnoticed.
 */
#include "LineIndex_p.h"

#include "BeamLine.h"
#include "BeamLinePart.h"

LineIndex::LineIndex(const QList<BeamLine *> &lines)
{
    for (BeamLine *line : lines) {
        if (!byName.contains(line->getName()))
            byName.insert(line->getName(), line);
        for (const BeamLinePart *part : line->getParts()) {
            QList<BeamLine *> &withPart = byPartition[part->getName()];
            // The parts of one line are handled together, so comparing with the last entry is
            // enough to list a line once even if it has several parts of this partition.
            if (withPart.isEmpty() || withPart.last() != line)
                withPart.append(line);
        }
    }
}

BeamLine *LineIndex::findLine(const QString &name) const
{
    return byName.value(name, nullptr);
}

BeamLinePart *LineIndex::findPartAt(const QString &partition, float position, bool circularOnly) const
{
    const auto withPart = byPartition.constFind(partition);
    if (withPart == byPartition.constEnd())
        return nullptr;
    for (BeamLine *line : *withPart) {
        if (circularOnly && !line->isCircle())
            continue;
        if (BeamLinePart *part = line->findPartAt(partition, position))
            return part;
    }
    return nullptr;
}
