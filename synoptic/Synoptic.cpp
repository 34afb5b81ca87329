#include "Synoptic.h"

#include "BeamLine.h"
#include "BeamLineEqpIterator.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "MainPart.h"
#include "Sector.h"
#include "SynEqpItem.h"
#include "SynLine.h"
#include "SynXmlPainter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <utility>

namespace
{
// The process-wide registry. Created on first use, so after the data pool
// (a static object of this library) and destroyed before it: its destructor
// takes its listener back before the pool's own final reset runs.
class SynopticRegistry
{
public:
    SynopticRegistry()
    {
        listener = DataPool::getInstance().addResetListener([this]() { resetInstances(); });
        // Instances hold fonts: let them go while the application still exists.
        qAddPostRoutine(&SynopticRegistry::releaseAtAppExit);
    }
    ~SynopticRegistry()
    {
        qRemovePostRoutine(&SynopticRegistry::releaseAtAppExit);
        DataPool::getInstance().removeResetListener(listener);
        releaseAtExit();
    }

    void resetInstances()
    {
        for (Synoptic *syn : qAsConst(instances))
            syn->reset();
    }
    // At the end of the process the instances are freed but their last panel
    // files stay on disk, like any output of the run: the panel can still be
    // opened after the script that built it has ended.
    void releaseAtExit()
    {
        QMap<int, Synoptic *> all;
        all.swap(instances);
        for (Synoptic *syn : qAsConst(all))
            syn->forgetPanelFile();
        qDeleteAll(all);
    }
    static void releaseAtAppExit();

    QMap<int, Synoptic *> instances; // by id, owned
    int lastId = 0;

private:
    int listener = 0;
};

SynopticRegistry &registry()
{
    static SynopticRegistry reg;
    return reg;
}

void SynopticRegistry::releaseAtAppExit()
{
    registry().releaseAtExit();
}
} // namespace

Synoptic::Synoptic(int id, const QString &outPanelPath, int panelUiNumber, const QFont &font)
    : outPanelPath(outPanelPath), font(font), panelUiNumber(panelUiNumber), id(id)
{
}

Synoptic::~Synoptic()
{
    reset();
}

int Synoptic::create(const QString &outPanelPath, int panelUiNumber, const QString &fontFamilyName,
                     int fontSize, int fontWeight)
{
    SynopticRegistry &reg = registry();
    QFont font(fontFamilyName, fontSize, fontWeight, false);
    const int id = ++reg.lastId;
    reg.instances.insert(id, new Synoptic(id, outPanelPath, panelUiNumber, font));
    return id;
}

Synoptic *Synoptic::find(int id)
{
    return registry().instances.value(id, nullptr);
}

bool Synoptic::release(int id)
{
    Synoptic *syn = registry().instances.take(id);
    delete syn;
    return syn != nullptr;
}

void Synoptic::resetAll()
{
    registry().resetInstances();
}

QList<int> Synoptic::getIds()
{
    return registry().instances.keys();
}

QString Synoptic::nonExistentMessage(int id)
{
    return QString("Non-existent Synoptic instance with ID %1").arg(id);
}

void Synoptic::deletePanelFile()
{
    if (!panelFileName.isEmpty()) {
        QFile::remove(QString("%1/%2").arg(outPanelPath, panelFileName));
        panelFileName.clear();
    }
}

void Synoptic::deleteLines()
{
    linesByName.clear();
    linesByMarker.clear();
    qDeleteAll(lines);
    lines.clear();
}

void Synoptic::reset()
{
    deletePanelFile();
    deleteLines();
    mainPart = nullptr;
    firstSector = nullptr;
    lastSector = nullptr;
}

void Synoptic::setAreaMainPart(MainPart *part)
{
    reset();
    mainPart = part;
}

void Synoptic::setAreaSectors(Sector *first, Sector *last)
{
    reset();
    firstSector = first;
    lastSector = last;
}

bool Synoptic::isAreaSet() const
{
    return mainPart || (firstSector && lastSector);
}

void Synoptic::setCommonGeomParams(int left, int top, int lineText, int lineSpace, int pipeWidth)
{
    marginLeft = left;
    marginTop = top;
    marginLineText = lineText;
    interLineSpace = lineSpace;
    pipeLineWidth = pipeWidth;
}

void Synoptic::setElementGeomParams(int passiveWidth, int passiveHeight, int spacing, int activeOffset)
{
    minPassiveWidth = passiveWidth;
    passiveElementHeight = passiveHeight;
    minSpacing = spacing;
    commonActiveOffset = activeOffset;
}

bool Synoptic::canMeasureText() const
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QSize Synoptic::textSize(const QString &text) const
{
    if (!fontMetrics) {
        if (!canMeasureText())
            return QSize(0, 0);
        fontMetrics.reset(new QFontMetrics(font));
    }
    return fontMetrics->size(Qt::TextSingleLine, text);
}

QString Synoptic::build(const QSet<QString> &typeNames, QSet<QString> &allTypeNames, QStringList &errors)
{
    if (!isAreaSet()) {
        errors.append(QStringLiteral("Area is not set (main part OR two sectors)"));
        return QString();
    }
    if (!checkGeomParams(errors))
        return QString();
    if (!canMeasureText()) {
        // Font metrics need the GUI application that every panel process has.
        errors.append(QStringLiteral("Failed to build synoptic: text measurement needs a GUI application"));
        return QString();
    }
    if (!buildLines(errors))
        return QString();
    layout(typeNames, allTypeNames);
    if (totalWidth != 0 && totalHeight != 0 && writePanel(errors))
        return panelFileName;
    return QString();
}

bool Synoptic::checkGeomParams(QStringList &errors) const
{
    const std::pair<const char *, int> params[] = {{"marginLeft", marginLeft},
                                                   {"marginTop", marginTop},
                                                   {"marginLineText", marginLineText},
                                                   {"interLineSpace", interLineSpace},
                                                   {"pipeLineWidth", pipeLineWidth},
                                                   {"minPassiveWidth", minPassiveWidth},
                                                   {"passiveElementHeight", passiveElementHeight},
                                                   {"minSpacing", minSpacing},
                                                   {"commonActiveOffset", commonActiveOffset}};
    for (const auto &param : params) {
        if (param.second < -maxGeomValue || param.second > maxGeomValue) {
            errors.append(QString("Failed to build synoptic: %1 %2 is outside -%3 to %3")
                              .arg(QLatin1String(param.first), QString::number(param.second),
                                   QString::number(maxGeomValue)));
            return false;
        }
    }
    return true;
}

QRect Synoptic::viewRectangle(int x, int y, int width, int height)
{
    static constexpr qint64 bound = qint64(1) << 29;
    const auto held = [](qint64 v) { return int(qBound(-bound, v, bound)); };
    QRect rect;
    rect.setCoords(held(x), held(y), held(qint64(x) + width - 1), held(qint64(y) + height - 1));
    return rect;
}

bool Synoptic::buildLines(QStringList &errors)
{
    QList<SynLine *> newLines;
    for (BeamLine *beamLine : DataPool::getInstance().getLines()) {
        BeamLineEqpIterator iter = mainPart ? BeamLineEqpIterator(beamLine, mainPart)
                                            : BeamLineEqpIterator(beamLine, firstSector, lastSector);
        if (!iter.first())
            continue;
        if (mainPart)
            newLines.append(new SynLine(this, beamLine, mainPart));
        else
            newLines.append(new SynLine(this, beamLine, firstSector, lastSector));
    }
    if (newLines.isEmpty()) {
        if (mainPart) {
            errors.append(QString("Failed to build synoptic for main part <%1>: no equipment?")
                              .arg(mainPart->getName()));
        } else {
            errors.append(QString("Failed to build synoptic for sector range <%1> - <%2>: no equipment?")
                              .arg(firstSector ? firstSector->getName() : QString(),
                                   lastSector ? lastSector->getName() : QString()));
        }
        return false;
    }
    deleteLines();
    lines = newLines;
    return true;
}

void Synoptic::indexLines()
{
    linesByName.clear();
    linesByMarker.clear();
    for (SynLine *line : qAsConst(lines)) {
        linesByName[line->getName()].append(line);
        QSet<QPair<QString, int>> seen;
        for (const SynEqpItem *item : line->getItems()) {
            if ((item->getType() != ZoltDef::EqpOtherLineStart &&
                 item->getType() != ZoltDef::EqpOtherLineEnd) ||
                !item->getEqp())
                continue;
            const QPair<QString, int> key(item->getEqp()->getEname(), item->getType());
            if (!seen.contains(key)) {
                seen.insert(key);
                linesByMarker[key].append(line);
            }
        }
    }
}

SynLine *Synoptic::findParent(const SynLine *except, const QString &lineName, int markerType,
                              int &markerIndex)
{
    markerIndex = -1;
    const auto it = linesByMarker.constFind(qMakePair(lineName, markerType));
    if (it == linesByMarker.constEnd())
        return nullptr;
    for (SynLine *line : it.value()) {
        if (line == except)
            continue;
        const int index = line->findChildMarker(lineName, static_cast<ZoltDef::EqpType>(markerType));
        if (index >= 0) {
            markerIndex = index;
            return line;
        }
    }
    return nullptr;
}

SynLine *Synoptic::findLineByName(const QString &name, const SynLine *except) const
{
    const auto it = linesByName.constFind(name);
    if (it == linesByName.constEnd())
        return nullptr;
    for (SynLine *line : it.value()) {
        if (line != except)
            return line;
    }
    return nullptr;
}

void Synoptic::layout(const QSet<QString> &typeNames, QSet<QString> &allTypeNames)
{
    totalWidth = totalHeight = 0;
    for (SynLine *line : qAsConst(lines))
        line->buildItems(typeNames, allTypeNames, false);
    indexLines();
    borrowPipeColor();
    dropUnknownConnections();
    for (SynLine *line : qAsConst(lines)) {
        line->layoutLine();
        line->addInterlockItems();
        line->addLabelExtents(true);
    }
    dump(QStringLiteral("SynInit.txt"));
    if (totalWidth == 0)
        connectLines();
    dump(QStringLiteral("SynConnect.txt"));
}

namespace
{
QString debugId(const void *p)
{
    return QString::number(reinterpret_cast<quintptr>(p), 16);
}
} // namespace

void Synoptic::borrowPipeColor()
{
    int previous = lines.size();
    for (;;) {
        for (int i = 0; i < lines.size(); ++i) {
            SynLine *line = lines.at(i);
            if (!line->getPipeColor().isEmpty())
                continue;
            Eqp *conn = line->getStartConnEqp() ? line->getStartConnEqp() : line->getEndConnEqp();
            DebugCtl::message(DebugCtl::isSynoptic(),
                              QString("Synoptic::borrowPipeColor(): line %1 pConnEqp %2")
                                  .arg(QString::number(i), conn ? conn->getEname() : QStringLiteral("NULL")));
            if (!conn) {
                line->setPipeColor(SynXmlPainter::colorPipe);
                continue;
            }
            int markerIndex = -1;
            SynLine *parent = findParent(line, line->getName(), SynLine::markerTypeOf(conn), markerIndex);
            DebugCtl::message(DebugCtl::isSynoptic(),
                              QString("Synoptic::borrowPipeColor(): line %1 pParentLine %2 parentEqpIdx %3")
                                  .arg(QString::number(i), parent ? debugId(parent) : QStringLiteral("0"),
                                       QString::number(markerIndex)));
            if (parent && !parent->getPipeColor().isEmpty())
                line->setPipeColor(parent->getPipeColor());
        }
        int empty = 0;
        for (const SynLine *line : qAsConst(lines)) {
            if (line->getPipeColor().isEmpty())
                ++empty;
        }
        if (empty == 0 || empty == previous)
            break;
        previous = empty;
    }
}

void Synoptic::dropUnknownConnections()
{
    for (SynLine *line : qAsConst(lines)) {
        int index = -1;
        if (Eqp *conn = line->getStartConnEqp()) {
            if (!findParent(line, line->getName(), SynLine::markerTypeOf(conn), index))
                line->setStartConnEqp(nullptr);
        }
        if (Eqp *conn = line->getEndConnEqp()) {
            if (!findParent(line, line->getName(), SynLine::markerTypeOf(conn), index))
                line->setEndConnEqp(nullptr);
        }
    }
}

void Synoptic::connectLines()
{
    buildVertRelations();
    buildHorRelations();
    checkForOverlap();
    int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
    for (const SynLine *line : qAsConst(lines)) {
        top = std::min(top, line->getY() - line->getAscent());
        bottom = std::max(bottom, line->getY() + line->getDescent());
        left = std::min(left, line->getStartX());
        right = std::max(right, line->getEndX());
    }
    if (lines.isEmpty())
        return;
    if (left != marginLeft || top != marginTop) {
        const int dx = marginLeft - left;
        const int dy = marginTop - top;
        for (SynLine *line : qAsConst(lines)) {
            if (dx != 0) {
                SynChildLineList discarded;
                line->moveHorizontally(dx, true, discarded);
            }
            if (dy != 0)
                line->moveVertically(dy, true);
        }
    }
    totalHeight = 2 * marginTop + bottom - top;
    totalWidth = 2 * marginLeft + right - left;
}

void Synoptic::buildVertRelations()
{
    for (int i = 0; i < lines.size(); ++i) {
        SynLine *line = lines.at(i);
        if (line->isVertReady())
            continue;
        Eqp *conn = line->getStartConnEqp() ? line->getStartConnEqp() : line->getEndConnEqp();
        DebugCtl::message(DebugCtl::isSynoptic(),
                          QString("Synoptic::buildVertRelations(): line %1 pConnEqp %2")
                              .arg(QString::number(i), conn ? conn->getEname() : QStringLiteral("NULL")));
        if (conn) {
            int markerIndex = -1;
            SynLine *parent = findParent(line, line->getName(), SynLine::markerTypeOf(conn), markerIndex);
            DebugCtl::message(
                DebugCtl::isSynoptic(),
                QString("Synoptic::buildVertRelations(): line %1 pParentLine %2 parentEqpIdx %3")
                    .arg(QString::number(i), parent ? debugId(parent) : QStringLiteral("0"),
                         QString::number(markerIndex)));
            if (parent && parent->isVertReady()) {
                const BeamLine *beamLine = line->getBeamLine();
                ZoltDef::ConnType type;
                if (!line->isReverse())
                    type = line->getStartConnEqp() ? beamLine->getStartType() : beamLine->getEndType();
                else
                    type = line->getStartConnEqp() ? beamLine->getEndType() : beamLine->getStartType();
                int dy = 0;
                if (type == ZoltDef::ConnLeftInput || type == ZoltDef::ConnLeftOutput)
                    dy = parent->getY() - parent->getAscent() - line->getDescent() - interLineSpace;
                else if (type == ZoltDef::ConnRightInput || type == ZoltDef::ConnRightOutput)
                    dy = parent->getY() + parent->getDescent() + line->getAscent() + interLineSpace;
                line->moveVertically(dy, false);
            }
        }
        line->setVertReady(true);
    }
}

void Synoptic::buildHorRelations()
{
    int previous = lines.size();
    for (;;) {
        for (SynLine *line : qAsConst(lines)) {
            if (line->isHorReady())
                continue;
            if (Eqp *conn = line->getStartConnEqp()) {
                int k = -1;
                SynLine *parent = findParent(line, line->getName(), SynLine::markerTypeOf(conn), k);
                if (parent && !parent->isHorReady())
                    continue; // a later pass
                if (parent) {
                    line->setStartConn(parent->markerX(k), parent->getY());
                    const int d = line->getStartConnX() - line->getStartX() + 10;
                    SynChildLineList children;
                    line->moveHorizontally(d, false, children);
                    QSet<const SynLine *> moved{line};
                    moveChildren(line, d, children, moved);
                }
            }
            bool ready = true;
            if (Eqp *conn = line->getEndConnEqp()) {
                int k = -1;
                SynLine *parent = findParent(line, line->getName(), SynLine::markerTypeOf(conn), k);
                if (parent)
                    ready = connectToParent(line, parent, k, false);
            }
            line->setHorReady(ready);
        }
        int notReady = 0;
        for (const SynLine *line : qAsConst(lines)) {
            if (!line->isHorReady())
                ++notReady;
        }
        if (notReady == 0 || notReady == previous)
            break;
        previous = notReady;
    }
}

bool Synoptic::connectToParent(SynLine *line, SynLine *parent, int markerIndex, bool atStart)
{
    if (!parent->isHorReady())
        return false;
    const int m = parent->markerX(markerIndex);
    SynChildLineList children;
    QSet<const SynLine *> moved{line};
    if (atStart) {
        line->setStartConn(m, parent->getY());
        const int d = m + 10 - line->getStartX();
        line->moveHorizontally(d, false, children);
        moveChildren(line, d, children, moved);
        return true;
    }
    line->setEndConn(m, parent->getY());
    const int target = m - 10;
    if (line->getStartConnEqp()) {
        if (target > line->getEndX()) {
            line->stretchEndTo(target);
        } else {
            const int e = line->getEndX() - target;
            parent->shiftItemsFrom(markerIndex, e, children);
            moved.insert(parent);
            moveChildren(line, e, children, moved);
            line->setEndConn(line->getEndConnX() + e, line->getEndConnY());
        }
        return true;
    }
    const int d = target - line->getEndX();
    line->moveHorizontally(d, false, children);
    moveChildren(line, d, children, moved);
    return true;
}

void Synoptic::moveChildren(SynLine *line, int distance, const SynChildLineList &children,
                            QSet<const SynLine *> &moved)
{
    for (const SynChildLine &child : children) {
        SynLine *childLine = findLineByName(child.lineName, line);
        // Each line moves once per move, so that connections that do not form
        // a tree (two lines naming each other) cannot recurse without end.
        if (!childLine || moved.contains(childLine))
            continue;
        moved.insert(childLine);
        SynChildLineList grandChildren;
        childLine->moveHorizontally(distance, true, grandChildren);
        moveChildren(childLine, distance, grandChildren, moved);
    }
}

void Synoptic::moveLineAndChildren(SynLine *line, SynLine *origin, int index, int distance,
                                   QSet<const SynLine *> &moved)
{
    SynChildLineList children;
    moved.insert(line);
    if (line == origin) {
        if (index > 1)
            line->shiftItemsFrom(index - 1, distance, children);
        else
            line->shiftItemsFrom(index, distance, children);
    } else {
        line->moveHorizontally(distance, true, children);
    }
    for (const SynChildLine &child : qAsConst(children)) {
        SynLine *childLine = findLineByName(child.lineName, origin);
        if (!childLine || moved.contains(childLine))
            continue;
        DebugCtl::message(DebugCtl::isSynoptic(),
                          QString("Synoptic::moveLineAndChildren(%1): move child %2 distance %3")
                              .arg(line->getName(), childLine->getName(), QString::number(distance)));
        moveLineAndChildren(childLine, origin, 0, distance, moved);
    }
}

void Synoptic::checkForOverlap()
{
    for (SynLine *line : qAsConst(lines)) {
        if (!line->getStartConnEqp())
            continue;
        for (SynLine *other : qAsConst(lines)) {
            if (other == line || !line->overlaps(other))
                continue;
            Eqp *otherStart = other->getStartConnEqp();
            DebugCtl::message(
                DebugCtl::isSynoptic(),
                QString("Synoptic::checkForOverlap(%1): check other line %2, startEqp in other line %3")
                    .arg(line->getName(), other->getName(),
                         otherStart ? otherStart->getEname() : QStringLiteral("NULL")));
            SynLine *toMove;
            SynLine *toStay;
            ZoltDef::EqpType moveType;
            if (otherStart) {
                if (line->getStartConnX() < other->getStartConnX()) {
                    toMove = other;
                    toStay = line;
                } else {
                    toMove = line;
                    toStay = other;
                }
                moveType = ZoltDef::EqpOtherLineStart;
            } else {
                if (line->getStartConnX() < other->getEndConnX()) {
                    toMove = other;
                    toStay = line;
                    moveType = ZoltDef::EqpOtherLineEnd;
                } else {
                    toMove = line;
                    toStay = other;
                    moveType = ZoltDef::EqpOtherLineStart;
                }
            }
            if (toMove->isReverse()) {
                DebugCtl::message(
                    DebugCtl::isSynoptic(),
                    QString("Synoptic::checkForOverlap(%1): line to move is reverse").arg(line->getName()));
                moveType = moveType == ZoltDef::EqpOtherLineStart ? ZoltDef::EqpOtherLineEnd
                                                                  : ZoltDef::EqpOtherLineStart;
            }
            DebugCtl::message(
                DebugCtl::isSynoptic(),
                QString("Synoptic::checkForOverlap(%1): toMove %2 toStay %3 moveType %4")
                    .arg(line->getName(), toMove->getName(), toStay->getName(), QString::number(moveType)));
            const int distance = toStay->getEndX() - toMove->getStartX() + 10;
            for (SynLine *parent : qAsConst(lines)) {
                const int k = parent->findChildMarker(toMove->getName(), moveType);
                if (k < 0)
                    continue;
                DebugCtl::message(
                    DebugCtl::isSynoptic(),
                    QString("Synoptic::checkForOverlap(%1): move parent %2 eqpIdx %3 distance %4")
                        .arg(line->getName(), parent->getName(), QString::number(k),
                             QString::number(distance)));
                QSet<const SynLine *> moved;
                moveLineAndChildren(parent, parent, k, distance, moved);
                break;
            }
            break;
        }
    }
}

QList<SynViewChange> Synoptic::setViewArea(const QRect &viewRect)
{
    QList<SynViewChange> changed;
    for (SynLine *line : qAsConst(lines))
        line->updateVisibility(viewRect, changed);
    return changed;
}

QList<SynWidgetPlacement> Synoptic::widgetPlacements()
{
    QList<SynWidgetPlacement> placements;
    for (const SynLine *line : qAsConst(lines)) {
        for (SynEqpItem *item : line->getItems()) {
            if (item->getWidget())
                placements.append(line->placementOf(item));
        }
    }
    return placements;
}

int Synoptic::collectInterlockNames(QSet<QString> &names, QStringList &errors) const
{
    if (!isAreaSet()) {
        errors.append(QStringLiteral("Area is not set (main part OR two sectors)"));
        return -1;
    }
    bool anyEquipment = false;
    for (BeamLine *beamLine : DataPool::getInstance().getLines()) {
        BeamLineEqpIterator iter = mainPart ? BeamLineEqpIterator(beamLine, mainPart)
                                            : BeamLineEqpIterator(beamLine, firstSector, lastSector);
        for (const Eqp *eqp : iter.getEqpList()) {
            anyEquipment = true;
            for (const Eqp *itl : eqp->getItlList())
                names.insert(itl->getName());
        }
    }
    if (!anyEquipment)
        return -1;
    return names.size();
}

bool Synoptic::writePanel(QStringList &errors)
{
    deletePanelFile();
    if (!QDir(outPanelPath).exists() && !QDir().mkpath(outPanelPath)) {
        errors.append(QString("Failed to create directory %1").arg(outPanelPath));
        return false;
    }
    ++buildCounter;
    panelFileName =
        QString("AutoSyn_%1_%2_%3.xml")
            .arg(QString::number(panelUiNumber), QString::number(id), QString::number(buildCounter));
    const QString path = QString("%1/%2").arg(outPanelPath, panelFileName);
    SynXmlPainter painter;
    if (!painter.open(path)) {
        errors.append(QString("Failed to open file %1").arg(path));
        panelFileName.clear();
        return false;
    }
    painter.writeHeader(totalWidth, totalHeight, SynXmlPainter::colorPanelBg);
    painter.beginShapes();
    for (SynLine *line : qAsConst(lines))
        line->paint(painter);
    painter.endShapes();
    if (!painter.finish()) {
        // A file that could not be completed is no panel: nothing is left behind.
        errors.append(QString("Failed to write file %1").arg(path));
        QFile::remove(path);
        panelFileName.clear();
        return false;
    }
    return true;
}

void Synoptic::dump(const QString &fileName) const
{
    if (!DebugCtl::isSynoptic())
        return;
    QFile file;
    if (!DebugCtl::openForWriting(fileName, file))
        return;
    QTextStream out(&file);
    out << QString("\n\ntotalWidth %1 totalHeight %2\n")
               .arg(QString::number(totalWidth), QString::number(totalHeight));
    out << QString("%1 lines:\n").arg(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        out << QString("============================== Line %1:\n").arg(i);
        lines.at(i)->dump(out);
    }
}
