/*
 * Holds the equipment of one stretch of a partition in line order and gives each inserted device
 * its place and drawing point. Survey items are appended as they come and put in order by
 * sortEqpList; later devices go in by binary search, which relies on that order. The items sit
 * either in eqpList or, while a bulk load fills a long part, in blocks, and flattenBlocks moves
 * them back to the list. The part owns its items in both forms and deletes them in its destructor.
 */
#include "BeamLinePart.h"

#include "AttributeTable_p.h"
#include "BeamLine.h"
#include "DataPool.h"
#include "Eqp.h"
#include "EqpBlockList_p.h"
#include "ZoltUtils.h"

#include <QTextStream>
#include <QXmlAttributes>

#include <algorithm>
#include <cmath>
#include <vector>

// With a = 500 and b = 200 the part covers 200 to 500 and reverse is set; the order of the two
// arguments is kept nowhere else.
BeamLinePart::BeamLinePart(BeamLine *line, const QString &name, float a, float b)
    : beamLine(line), name(name), start(qMin(a, b)), end(qMax(a, b)), reverse(a > b)
{
}

BeamLinePart::~BeamLinePart()
{
    // While blocks exist the list is empty, so the items have to come back to it first or
    // qDeleteAll would miss them.
    flattenBlocks();
    qDeleteAll(eqpList);
}

int BeamLinePart::blockCount() const
{
    // Needs blocks to be non-null; getEqpCount and getEqpAt test that before they call here or
    // blockAt.
    return blocks->count();
}

Eqp *BeamLinePart::blockAt(int idx) const
{
    return blocks->at(idx);
}

void BeamLinePart::flattenBlocks() const
{
    // Const because getEqpList calls it from read access. Only the storage changes: the item
    // pointers and their order stay as they were, and a second call does nothing.
    if (!blocks)
        return;
    blocks->flattenInto(eqpList);
    delete blocks;
    blocks = nullptr;
}

void BeamLinePart::endBulkInsert()
{
    // With the flag cleared, later insertions go straight into the list however long it is.
    bulkInsert = false;
    flattenBlocks();
}

namespace
{
// A <part> element as the file gives it.
struct PartElement {
    QString name;
    float a = 0;
    float b = 0;
    bool reverseBeam = false;
};

bool readReverse(PartElement &part, const QString &name, const QString &value, QString &errorText)
{
    return AttributeTable::parseBool(name, value, "Unexpected value <%1> for attribute <%2>",
                                     part.reverseBeam, errorText);
}

// The values follow the row order of partRules, 0 to 2, so the two have to be changed together.
// The reverse row has no entry here because that attribute may be absent, which leaves reverseBeam
// false.
enum PartAttribute { SurveyPart, Start, End };
const AttributeRule<PartElement> partRules[] = {
    {"surveyPart", AttributeTable::text<PartElement, &PartElement::name>},
    {"start", AttributeTable::number<PartElement, &PartElement::a>},
    {"end", AttributeTable::number<PartElement, &PartElement::b>},
    {"reverse", readReverse}};
const AttributeChecks partChecks = {"Empty value for <%1> attribute",
                                    "Unexpected attribute <%1> for beam line part"};
} // namespace

BeamLinePart *BeamLinePart::parseConfig(BeamLine *line, const QXmlAttributes &attributes, QString &errorText)
{
    PartElement element;
    unsigned seen = 0;
    if (!AttributeTable::read(attributes, partRules, partChecks, element, errorText, &seen) ||
        !AttributeTable::checkRequired(
            seen,
            {{SurveyPart, "No survey partition name for beam line part (attribute <surveyPart>)"},
             {Start, "No start coordinate for beam line part (attribute <start>)"},
             {End, "No end coordinate for beam line part (attribute <end>)"}},
            errorText))
        return nullptr;
    // Equal ends would leave the direction undefined. The test is on floats, so 20000.0001 and
    // 20000.0002, which round to the same float, are refused as well.
    if (element.a == element.b) {
        errorText = "Start position must be != end position";
        return nullptr;
    }
    // The part keeps a pointer to the line but is not added to it here; the caller receives the
    // new object and has to store it.
    BeamLinePart *part = new BeamLinePart(line, element.name, element.a, element.b);
    part->setReverseBeamDirection(element.reverseBeam);
    return part;
}

int BeamLinePart::getIndexOfEqp(const Eqp *eqp) const
{
    // Neighbour searches mostly ask for the ends of the list.
    const int n = getEqpCount();
    if (n == 0)
        return -1;
    if (getEqpAt(0) == eqp)
        return 0;
    if (getEqpAt(n - 1) == eqp)
        return n - 1;
    // A search that gets this far flattens the blocks. During a bulk load the next ordered
    // insertion into a long part then has to build them again, so frequent searches in the middle
    // are costly. The result is -1 when the item is not in this part.
    return getEqpList().indexOf(const_cast<Eqp *>(eqp));
}

int BeamLinePart::addSurveyEqp(Eqp *eqp)
{
    // Done before the item is stored, so that sorting and the drawing coordinates already see the
    // reversed values.
    if (reverse)
        eqp->reverseCoord();
    eqp->setBeamLinePart(this);
    eqpList.append(eqp);
    return eqpList.count();
}

bool BeamLinePart::addActiveEqp(const Eqp &device)
{
    // Both borders count as inside, so a device exactly on the border of two adjoining parts is
    // accepted by either of them.
    if (!isPositionInside(device.getStart()))
        return false;
    auto copy = std::make_unique<Eqp>(device);
    // The raw pointer is taken before ownership moves into the list, because the unique_ptr is
    // empty after the move.
    Eqp *placed = copy.get();
    addOrderedEqp(std::move(copy));
    // The pool is given the copy that lives in this part, not the caller's device, which may not
    // outlive the call.
    if (!placed->getMasterName().isEmpty())
        DataPool::getInstance().addMasterRef(placed->getMasterName(), placed);
    return true;
}

namespace
{
// Offset of the circular format's end markers, applied in double precision.
const double kyrMarkerOffset = 0.001;
} // namespace

void BeamLinePart::addLineStart(std::unique_ptr<Eqp> marker, bool kyrFormat)
{
    Eqp *own = marker.release();
    // Measured from the first passive item; a part without one uses its first item.
    const Eqp *ref = eqpList.isEmpty() ? nullptr : eqpList.first();
    // The reference is chosen before the marker is prepended, so the marker can never be measured
    // from itself.
    for (const Eqp *eqp : qAsConst(eqpList)) {
        if (eqp->getType() == ZoltDef::EqpPassive) {
            ref = eqp;
            break;
        }
    }
    eqpList.prepend(own);
    own->setBeamLinePart(this);
    // In an empty part there is nothing to measure from, and the marker keeps the start it came
    // with.
    if (!ref)
        return;
    const float p = ref->getStart();
    if (kyrFormat) {
        // With p = 100 the marker lands at 99.999, or at 100.001 in a reversed part, where
        // positions fall along the line.
        own->setStart(float(reverse ? double(p) + kyrMarkerOffset : double(p) - kyrMarkerOffset));
    } else {
        const float d = own->getDistance(ref);
        own->setStart(reverse ? p + d : p - d);
    }
}

void BeamLinePart::addLineEnd(std::unique_ptr<Eqp> marker, bool kyrFormat)
{
    Eqp *own = marker.release();
    const Eqp *ref = eqpList.isEmpty() ? nullptr : eqpList.last();
    // Searched from the back, so active devices behind the last passive item do not shift the end
    // marker.
    for (int i = eqpList.count() - 1; i >= 0; i--) {
        if (eqpList.at(i)->getType() == ZoltDef::EqpPassive) {
            ref = eqpList.at(i);
            break;
        }
    }
    eqpList.append(own);
    own->setBeamLinePart(this);
    if (!ref)
        return;
    const float p = ref->getStart();
    if (kyrFormat) {
        // The marker goes past the far edge of the item: start 100 and length 4 give 104.001, or
        // 103.999 in a reversed part.
        const float pEnd = p + ref->getLength();
        own->setStart(float(reverse ? double(pEnd) - kyrMarkerOffset : double(pEnd) + kyrMarkerOffset));
    } else {
        const float d = own->getDistance(ref);
        own->setStart(reverse ? p - d : p + d);
    }
}

namespace
{
// Parts shorter than this take their devices straight into the list.
const int bulkInsertThreshold = 1024;
} // namespace

int BeamLinePart::addOrderedEqp(Eqp *eqp)
{
    return addOrderedEqp(std::unique_ptr<Eqp>(eqp));
}

int BeamLinePart::addOrderedEqp(std::unique_ptr<Eqp> item)
{
    Eqp *eqp = item.release();
    // The switch happens once the list holds 1024 items, and clearing the list keeps each item in
    // one place only. The blocks take over the order of the list, so it must be sorted by then.
    if (bulkInsert && !blocks && eqpList.count() >= bulkInsertThreshold) {
        blocks = new EqpBlockList(eqpList);
        eqpList.clear();
    }
    const int n = getEqpCount();
    // Items up to lo sort before the new one and items from hi on sort after it; -1 and n stand
    // for the two outer sides. For starts 10, 20, 30 and a new 25 in a forward part, mid 1 moves
    // lo to 1, mid 2 moves hi to 2, and the item goes in at index 2. On an exact tie it goes in
    // front of the item it met.
    int lo = -1, hi = n, idx = -1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        const int r = getEqpAt(mid)->compare(eqp, reverse);
        if (r < 0) {
            lo = mid;
        } else if (r > 0) {
            hi = mid;
        } else {
            idx = mid;
            break;
        }
    }
    if (idx < 0)
        idx = hi;

    const float p = eqp->getStart();
    float x = eqp->getStartX(), y = eqp->getStartY();
    bool found;
    if (n == 0) {
        found = beamLine->coordInEmptyPart(this, p, x, y);
    } else if (idx == 0) {
        // Outside the items of this part the neighbour may lie in another part, so the line is
        // asked for the point.
        const Eqp *first = getEqpAt(0);
        found = beamLine->coordBeforeFirst(first, p, x, y);
        if (!found) {
            // The line's only item is point-like: the new item lands on it.
            x = first->getStartX();
            y = first->getStartY();
        }
    } else if (idx == n) {
        const Eqp *last = getEqpAt(n - 1);
        found = beamLine->coordAfterLast(last, p, x, y);
        if (!found) {
            x = last->getStartX();
            y = last->getStartY();
        }
    } else {
        // Nothing has been inserted yet, so idx - 1 and idx are the two items that will surround
        // the new one.
        ZoltUtils::interpolateCoordXY(p, getEqpAt(idx - 1), getEqpAt(idx), x, y);
    }
    Q_UNUSED(found)
    eqp->setStartX(x);
    eqp->setStartY(y);
    // The end gets the same point as the start, whatever the length of the item.
    eqp->setEndX(x);
    eqp->setEndY(y);
    eqp->setBeamLinePart(this);
    if (blocks)
        blocks->insert(idx, eqp);
    else
        eqpList.insert(idx, eqp);
    return idx;
}

void BeamLinePart::sortEqpList()
{
    // The sort below works on eqpList alone, which is empty while blocks exist.
    flattenBlocks();
    const bool rev = reverse;
    // Survey items without names, as the survey leaves them: the comparison is
    // then position and length only, a strict ordering, so a stable sort of
    // compact keys gives exactly the order of the general one without visiting
    // every item in memory at each step. It matters on a ring of a quarter of
    // a million items.
    // bench-load: load_ratio_scale1 1.33 with the keys, 1.49 with the general sort.
    bool surveyOnly = true;
    for (const Eqp *eqp : qAsConst(eqpList)) {
        if (eqp->getType() != ZoltDef::EqpPassive || !eqp->getName().isEmpty()) {
            surveyOnly = false;
            break;
        }
    }
    if (surveyOnly) {
        struct Key {
            float start;
            float length;
            Eqp *eqp;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(eqpList.size()));
        for (Eqp *eqp : qAsConst(eqpList))
            keys.push_back({eqp->getStart(), eqp->getLength(), eqp});
        // The comparison of Eqp::compare for two passive items without names.
        std::stable_sort(keys.begin(), keys.end(), [rev](const Key &a, const Key &b) {
            const int forward = a.start < b.start     ? -1
                                : a.start > b.start   ? 1
                                : a.length < b.length ? -1
                                : a.length > b.length ? 1
                                                      : 0;
            // Reversing the sign, rather than the finished list, keeps items that compare equal in
            // their original order in both directions.
            return (rev ? -forward : forward) < 0;
        });
        for (int i = 0; i < eqpList.size(); i++)
            eqpList[i] = keys[size_t(i)].eqp;
        return;
    }
    std::stable_sort(eqpList.begin(), eqpList.end(),
                     [rev](const Eqp *a, const Eqp *b) { return a->compare(b, rev) < 0; });
}

void BeamLinePart::postParsePassive(bool kyrFormat, bool circle)
{
    // The two cases exclude each other: circle coordinates are computed only for a circular line
    // in that format, and the merging of tank elements applies only outside it.
    if (kyrFormat && circle)
        makeKyrXY();
    else if (!kyrFormat && name == QLatin1String("TORVE2"))
        processTorve2();
}

void BeamLinePart::makeKyrXY()
{
    // The end of the part is taken as the full circumference, with position 0 at the lowest point
    // and positions running counter-clockwise. For an end of 1000 the radius is about 159.15, so 0
    // maps to (0, -159.15) and 250 to (159.15, 0). A zero end would divide by zero below.
    const double u = end;
    if (u == 0)
        return;
    const double r = u * 0.5 / M_PI;
    for (Eqp *eqp : qAsConst(eqpList)) {
        const double s = eqp->getStart();
        const double a = 2 * M_PI * (s / u) - M_PI / 2;
        eqp->setStartX(float(r * std::cos(a)));
        eqp->setStartY(float(r * std::sin(a)));
        // An item that runs past the end of the ring needs no special case, since sine and cosine
        // wrap round.
        if (eqp->getLength() > 0) {
            const double b = 2 * M_PI * ((s + eqp->getLength()) / u) - M_PI / 2;
            eqp->setEndX(float(r * std::cos(b)));
            eqp->setEndY(float(r * std::sin(b)));
        } else {
            eqp->setEndX(eqp->getStartX());
            eqp->setEndY(eqp->getStartY());
        }
    }
}

void BeamLinePart::processTorve2()
{
    // Tank elements WUHR10..WUHR39 of one decade are merged into the first of
    // them, renamed JW1..JW3. Merged items are dropped in one compacting pass.
    int currentGroup = 0;
    Eqp *head = nullptr;
    int kept = 0;
    for (int i = 0; i < eqpList.count(); i++) {
        Eqp *eqp = eqpList.at(i);
        const QString &ename = eqp->getEname();
        int group = 0;
        if (ename.startsWith(QLatin1String("WUHR"))) {
            bool ok = false;
            const int number = ename.mid(4).toInt(&ok, 10);
            // WUHR12 gives 12 and so group 1. A name with anything but digits after the prefix
            // fails the conversion and is kept unchanged.
            if (ok && number >= 10 && number <= 39)
                group = number / 10;
        }
        // The first match always comes here because currentGroup starts at 0, so head is set
        // before the merging branch uses it. Other items in between do not end a group.
        if (group && group != currentGroup) {
            eqp->setName(QString("JW%1").arg(group));
            head = eqp;
            currentGroup = group;
        } else if (group) {
            const float headEnd = head->getStart() + head->getLength();
            // The gap between the two is included. A head at 10 with length 2 and an item at 15
            // with length 3 give (15 - 12) + (2 + 3) = 8, so the head now ends at 18.
            head->setLength((eqp->getStart() - headEnd) + (head->getLength() + eqp->getLength()));
            // The item is freed here, so no other object may hold a pointer to it by this time.
            delete eqp;
            continue;
        }
        // kept never exceeds i, so a slot is overwritten only after it has been read.
        eqpList[kept++] = eqp;
    }
    // The slots behind kept still hold old pointers, some to deleted items, and must go before the
    // destructor walks the list.
    eqpList.erase(eqpList.begin() + kept, eqpList.end());
}

void BeamLinePart::addDpToDictionary(QHash<QString, Eqp *> &dictionary)
{
    for (int i = 0; i < eqpList.count(); i++) {
        Eqp *eqp = eqpList.at(i);
        // The index is the position at this moment; an insertion or a sort afterwards makes it
        // stale. Items without a name get an index but no dictionary entry, and of two items with
        // the same name the later one replaces the earlier.
        eqp->setIndex(i);
        if (!eqp->getName().isEmpty())
            dictionary.insert(eqp->getName(), eqp);
    }
}

void BeamLinePart::dump(QTextStream &out, int index) const
{
    // Six significant digits are printed, so 12345.678 shows as 12345.7.
    out << QString("  ======= Part %1 <%2> from %3 to %4 %5\n")
               .arg(QString::number(index), name, QString::number(start, 'g', 6),
                    QString::number(end, 'g', 6), reverse ? QStringLiteral("REVERSE") : QString());
    out << QString("   Geo. limits: (%1, %2) - (%3, %4)\n")
               .arg(QString::number(minX, 'g', 6), QString::number(minY, 'g', 6),
                    QString::number(maxX, 'g', 6), QString::number(maxY, 'g', 6));
    for (int i = 0; i < eqpList.count(); i++)
        eqpList.at(i)->dump(out, i);
}
