/*
 * Offers control scripts a set of functions over the equipment data pool and its synoptics.
 * newExternHdl creates the handler, the function table names what scripts can call, and execute
 * picks the method by position in that table. Apart from reset, the handlers describe their
 * arguments in an ArgDescr array, let getArgs convert the inputs and bind the outputs, and return
 * -1 when that fails. Equipment, sectors, main parts and synoptics are looked up again by name or
 * id in each call, so these methods keep no pointers between calls. The integer a handler returns
 * becomes the script's return value, while lists and messages travel through the output arguments.
 */
#include "ZoltData.h"

#include "BeamLine.h"
#include "BeamLineEqpIterator.h"
#include "DataPool.h"
#include "DebugCtl.h"
#include "Eqp.h"
#include "MainPart.h"
#include "Sector.h"
#include "SynWidgetPlacement.h"
#include "Synoptic.h"

#include <AnyTypeVar.h>
#include <BitVar.h>
#include <DynVar.h>
#include <FloatVar.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <QHash>

#include <utility>
#include <vector>

namespace
{
// The position of an entry is its function number: entry 0 is ZoltReset and entry 22 is
// ZoltSetDebugMode, matching the cases in execute. Inserting or moving an entry without
// renumbering the switch makes scripts run the wrong handler. The order and types in a signature
// must also agree with the ArgDescr array of its handler.
const FunctionListRec functions[] = {
    {INTEGER_VAR, "ZoltReset", "()", false},
    {INTEGER_VAR, "ZoltSetDataPart", "(string partName)", false},
    {INTEGER_VAR, "ZoltEqpInitPassive", "(string pathName, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltEqpInitActive", "(string pathName, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltGetAllMainParts", "(dyn_string &mainParts)", false},
    {INTEGER_VAR, "ZoltGetSectorsOfMainParts", "(dyn_string mainParts, dyn_string &sectors)", false},
    {INTEGER_VAR, "ZoltGetDevicesAtSectors", "(dyn_string sectors, dyn_string &devices)", false},
    {INTEGER_VAR, "ZoltGetDeviceNatureCountsAtSectors",
     "(dyn_string sectors, dyn_string &natures, dyn_int &counts)", false},
    {INTEGER_VAR, "ZoltEqpSetActiveSrcIndex", "(string eqpName, int srcIndex, dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltEqpSetActiveSrcName", "(string eqpName, string srcName, dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltEqpLocation", "(string eqpName, string &surveyPartition, float &coord)", false},
    {INTEGER_VAR, "ZoltEqpSectorLocation",
     "(string eqpName, int &vac, string &sector1, string &sector2, string &mainPart, bool &isBorder)", false},
    {INTEGER_VAR, "ZoltEqpAccessPointDistance", "(string eqpName, float &distance)", false},
    {INTEGER_VAR, "ZoltSynSetViewArea",
     "(int id, int x, int y, int width, int height, dyn_dyn_anytype &widgetList, dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltSynCreate",
     "(string outPanelPath, int panelUiNumber, string fontFamilyName, int fontSize, int fontWeight)", false},
    {INTEGER_VAR, "ZoltSynSetAreaMainPart", "(int id, string mainPartName, dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltSynSetAreaSectors",
     "(int id, string firstSectorName, string lastSectorName, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltSynGetInterlockNames",
     "(int id, dyn_string &interlockNames, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltSynBuild",
     "(int id, dyn_string typeNames, bool alternativeWidget, dyn_string &allTypeNames, string "
     "&panelFileName, "
     "dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltSynRelease", "(int id, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltSynSetCommonGeomParams",
     "(int id, int marginLeft, int marginTop, int marginLineText, int interLineSpace, int pipeLineWidth, "
     "dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltSynSetElementGeomParams",
     "(int id, int minPassiveWidth, int passiveElementHeight, int minSpacing, int commonActiveOffset, "
     "dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltSetDebugMode", "(string mode, bool flag)", false},
};

// Each Latin-1 byte becomes one character, so the conversion cannot fail. The text is read as a C
// string and therefore ends at the first zero byte.
QString fromCtrl(const TextVar &text)
{
    return QString::fromLatin1(text.getValue().c_str());
}

// Hands over the bytes undecoded. The explicit length keeps zero bytes inside the text, which
// fromCtrl would stop at.
QByteArray bytesOf(const TextVar &text)
{
    return QByteArray(text.getValue().c_str(), static_cast<int>(text.getValue().len()));
}

// The reverse of fromCtrl. Characters that Latin-1 lacks do not survive the conversion, so a name
// containing them would not be found again if a script passed it back.
CharString toCtrl(const QString &text)
{
    // Held in a local so that the pointer from constData stays valid while the CharString is
    // built.
    const QByteArray bytes = text.toLatin1();
    return CharString(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The cast of each item holds only for a list of texts, so callers pass variables declared as
// DYNTEXT_VAR. Order and duplicates are kept; callers deal with duplicates themselves.
QStringList namesOf(const DynVar &dyn)
{
    QStringList names;
    names.reserve(static_cast<int>(dyn.getNumberOfItems()));
    // Items of a DynVar are numbered from 1, so the last index is the item count itself.
    for (unsigned int i = 1; i <= dyn.getNumberOfItems(); ++i)
        names.append(QString::fromLatin1(static_cast<const TextVar *>(dyn.getAt(i))->getValue().c_str()));
    return names;
}

// The filter behind collectDevices: other equipment types on a line never reach the device list or
// the nature counts.
bool isDevice(const Eqp *eqp)
{
    return eqp->getType() == ZoltDef::EqpActive;
}

// Set of equipment names over the items that carry them: open addressing in
// one array, so a whole machine's names cost no allocation per name.
// bench-queries: devices_all_sectors_ratio_to_walk 3.9 with it, 5.0 with a QSet<QString>.
class NameTable
{
public:
    // The number of slots is a power of two, at least 16 and at least twice the expected number of
    // names. For 100 names the size doubles from 16 to 256, the first power not below 200. The
    // table never grows, so expected must be an upper bound on the distinct names: with no free
    // slot left, the search in insert for a new name would not end.
    explicit NameTable(std::size_t expected)
    {
        std::size_t size = 16;
        while (size < expected * 2)
            size *= 2;
        entries.assign(size, nullptr);
    }
    // True when no item of the same name was inserted before.
    bool insert(const Eqp *eqp)
    {
        // Works as a remainder only because the size is a power of two: with 256 slots the mask is
        // 255, and a probe at slot 255 continues at slot 0.
        const std::size_t mask = entries.size() - 1;
        // A seed, because the unseeded text hash leaves the low bits to the last characters.
        for (std::size_t i = qHash(eqp->getName(), 0x9e3779b9u) & mask;; i = (i + 1) & mask) {
            // A free slot proves that the name is new, because entries are never removed and an
            // equal name would have been met earlier on the same probe path.
            if (!entries[i]) {
                entries[i] = eqp;
                return true;
            }
            // Names are compared, not pointers, so two different items with one name count as the
            // same. The item inserted first stays in the table.
            if (entries[i]->getName() == eqp->getName())
                return false;
        }
    }

private:
    // A null pointer marks a free slot. The items are only borrowed and must outlive the table.
    std::vector<const Eqp *> entries;
};

// The devices of every line of the pool, in line order.
void collectDevices(std::vector<const Eqp *> &devices)
{
    // Appends to the vector without clearing it, so callers start with an empty one. The pointers
    // are borrowed from the lines and are meant for use within the current call. The walk order
    // matters: it decides the order of devices within a sector and the order in which natures are
    // first met.
    for (BeamLine *line : DataPool::getInstance().getLines()) {
        BeamLineEqpIterator iter(line);
        for (Eqp *eqp = iter.first(); eqp; eqp = iter.next()) {
            if (isDevice(eqp))
                devices.push_back(eqp);
        }
    }
}
} // namespace

// The entry count is computed from the array, so a new table row is announced to the base class
// without a second edit here. Its case in execute still has to be added by hand.
ZoltData::ZoltData(BaseExternHdl *next)
    : ZoltExternHdl(next, sizeof(functions) / sizeof(functions[0]), functions)
{
}

// Control enters here for each script call. beginCall supplies the result variable, the chosen
// handler does the work, and its return code is stored last. The address of that variable is
// returned, so it has to be one that outlives this function, not a local copy.
const Variable *ZoltData::execute(CallRecord &call)
{
    IntegerVar &result = beginCall(call);
    // Stays in force for a function number without a case, so such a call returns -1 to the
    // script.
    int rc = -1;
    switch (call.funcNum) {
    case 0:
        rc = reset(call);
        break;
    case 1:
        rc = setDataPart(call);
        break;
    case 2:
        rc = initPassive(call);
        break;
    case 3:
        rc = initActive(call);
        break;
    case 4:
        rc = getAllMainParts(call);
        break;
    case 5:
        rc = getSectorsOfMainParts(call);
        break;
    case 6:
        rc = getDevicesAtSectors(call);
        break;
    case 7:
        rc = getDeviceNatureCountsAtSectors(call);
        break;
    case 8:
        rc = setActiveSrcIndex(call);
        break;
    case 9:
        rc = setActiveSrcName(call);
        break;
    case 10:
        rc = eqpLocation(call);
        break;
    case 11:
        rc = eqpSectorLocation(call);
        break;
    case 12:
        rc = eqpAccessPointDistance(call);
        break;
    case 13:
        rc = synSetViewArea(call);
        break;
    case 14:
        rc = synCreate(call);
        break;
    case 15:
        rc = synSetAreaMainPart(call);
        break;
    case 16:
        rc = synSetAreaSectors(call);
        break;
    case 17:
        rc = synGetInterlockNames(call);
        break;
    case 18:
        rc = synBuild(call);
        break;
    case 19:
        rc = synRelease(call);
        break;
    case 20:
        rc = synSetCommonGeomParams(call);
        break;
    case 21:
        rc = synSetElementGeomParams(call);
        break;
    case 22:
        rc = setDebugMode(call);
        break;
    default:
        break;
    }
    result.setValue(rc);
    return &result;
}

// Declares no arguments, so there is nothing to fetch and the call always returns 0.
int ZoltData::reset(CallRecord &)
{
    DataPool::getInstance().reset(true);
    return 0;
}

// Passes the name on through bytesOf, so the pool receives exactly the bytes of the script's
// string, without the Latin-1 to UTF-8 step used for paths.
int ZoltData::setDataPart(CallRecord &call)
{
    TextVar partName;
    ArgDescr descr[] = {{"partName", TEXT_VAR, &partName, nullptr}};
    // The last argument is the number of descriptors and must be changed together with the array.
    // On failure the handler leaves before it touches any output pointer, since those may still be
    // null.
    if (!getArgs(call, descr, 1))
        return -1;
    DataPool::getInstance().setDataPart(bytesOf(partName));
    return 0;
}

// The pool's own result code goes back to the script unchanged.
int ZoltData::initPassive(CallRecord &call)
{
    TextVar pathName;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"pathName", TEXT_VAR, &pathName, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 2))
        return -1;
    QStringList errors;
    // The pool takes UTF-8 paths; the CTRL string is Latin-1.
    const int result = DataPool::getInstance().initPassive(false, fromCtrl(pathName).toUtf8(), errors);
    // Messages are handed over whatever the result is, so a script can receive them even from a
    // call whose code does not signal failure.
    addExceptions(call, *static_cast<DynVar *>(exceptionInfo), errors);
    return result;
}

// Follows the same pattern as initPassive: the path is recoded to UTF-8, collected messages are
// always passed on, and the pool's code is returned as it is.
int ZoltData::initActive(CallRecord &call)
{
    TextVar fileName;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"fileName", TEXT_VAR, &fileName, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 2))
        return -1;
    QStringList errors;
    const int result = DataPool::getInstance().initActive(fromCtrl(fileName).toUtf8(), errors);
    addExceptions(call, *static_cast<DynVar *>(exceptionInfo), errors);
    return result;
}

// Lists the names in the order kept by MainPart and returns how many main parts that list holds.
int ZoltData::getAllMainParts(CallRecord &call)
{
    Variable *mainParts = nullptr;
    ArgDescr descr[] = {{"mainParts", DYNTEXT_VAR, nullptr, &mainParts}};
    if (!getArgs(call, descr, 1))
        return -1;
    const QList<MainPart *> &list = MainPart::getOrderedList();
    for (const MainPart *mp : list)
        appendString(*static_cast<DynVar *>(mainParts), mp->getName(), false);
    return list.size();
}

// Returns the number of sectors found. One unknown main part name fails the whole call, unlike the
// two device functions below, which skip unknown sector names.
int ZoltData::getSectorsOfMainParts(CallRecord &call)
{
    DynVar mainPartNames(DYNTEXT_VAR);
    Variable *sectorsVar = nullptr;
    ArgDescr descr[] = {{"mainParts", DYNTEXT_VAR, &mainPartNames, nullptr},
                        {"sectors", DYNTEXT_VAR, nullptr, &sectorsVar}};
    if (!getArgs(call, descr, 2))
        return -1;
    DynVar &sectors = *static_cast<DynVar *>(sectorsVar);
    // Emptied before the names are checked, so a script that passes an unknown main part gets an
    // empty list and no leftovers from an earlier call.
    sectors.clear();
    QList<MainPart *> found;
    for (const QString &name : namesOf(mainPartNames)) {
        MainPart *mp = MainPart::find(name);
        if (!mp) {
            reportError(call, 76, QString("Unknown main part <%1>").arg(name));
            return -1;
        }
        // A main part named twice is stored twice. That does no harm, because the search below
        // stops at the first match.
        found.append(mp);
    }
    // The outer loop runs over the sectors, so the output follows the global sector order and not
    // the order in which the main parts were named.
    for (const Sector *sector : Sector::getOrderedList()) {
        for (const MainPart *mp : found) {
            if (sector->isInMainPart(mp)) {
                appendString(sectors, sector->getName(), false);
                // Without this break, a sector belonging to two of the named main parts would be
                // listed twice.
                break;
            }
        }
    }
    return static_cast<int>(sectors.getNumberOfItems());
}

// Lists the names of devices that border on or lie in the given sectors, grouped by sector in the
// order of request, and returns the number of names. A device in two requested sectors appears
// only under the one named first. Unknown sector names are skipped without a message.
int ZoltData::getDevicesAtSectors(CallRecord &call)
{
    DynVar sectorNames(DYNTEXT_VAR);
    Variable *devicesVar = nullptr;
    ArgDescr descr[] = {{"sectors", DYNTEXT_VAR, &sectorNames, nullptr},
                        {"devices", DYNTEXT_VAR, nullptr, &devicesVar}};
    if (!getArgs(call, descr, 2))
        return -1;
    DynVar &devices = *static_cast<DynVar *>(devicesVar);
    devices.clear();

    // One slot per requested sector, in order of first mention: a sector named
    // again adds no device that is not listed already.
    QHash<const Sector *, int> slotOf;
    for (const QString &name : namesOf(sectorNames)) {
        if (const Sector *sector = Sector::find(name)) {
            // The current size is the next free slot number, so slots stay dense from 0. For the
            // names A, B, A the slots are A = 0 and B = 1, and the second A changes nothing. The
            // counting sort relies on numbers without gaps.
            if (!slotOf.contains(sector))
                slotOf.insert(sector, slotOf.size());
        }
    }
    // Covers both an empty request and one with only unknown names. The output is already empty,
    // and the walk over all lines is saved.
    if (slotOf.isEmpty())
        return 0;

    // One walk over the lines instead of one per sector: each device is noted
    // under the entries of its sectors, then a stable counting sort by slot gives
    // the order of the per-sector walks (by sector, then line order).
    std::vector<const Eqp *> all;
    collectDevices(all);
    std::vector<std::pair<int, int>> hits; // slot, index in all
    // A starting capacity only: a device between two requested sectors adds two hits, so the
    // vector may still grow beyond it.
    hits.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Sector *before = all[i]->getSectorBefore();
        const Sector *after = all[i]->getSectorAfter();
        // Either neighbour can be null, and a sector that was not requested yields -1 and no hit.
        if (before) {
            const int slot = slotOf.value(before, -1);
            if (slot >= 0)
                hits.emplace_back(slot, static_cast<int>(i));
        }
        // A device inside one sector has the same sector on both sides and must give one hit, not
        // two.
        if (after && after != before) {
            const int slot = slotOf.value(after, -1);
            if (slot >= 0)
                hits.emplace_back(slot, static_cast<int>(i));
        }
    }
    // The extra element lets the counts be stored one place to the right, so that summing them
    // turns start[s] into the first output position of slot s. With two hits in slot 0 and three
    // in slot 1 the array goes from 0, 2, 3 to 0, 2, 5.
    std::vector<int> start(static_cast<std::size_t>(slotOf.size()) + 1, 0);
    for (const auto &hit : hits)
        ++start[static_cast<std::size_t>(hit.first) + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<int> ordered(hits.size());
    // Each placement moves the slot's start one further. Hits are read in walk order, so devices
    // of one slot keep their line order. For the hits (1,0), (0,1), (1,2) the starts are 0 and 1,
    // and the result is 1, 0, 2.
    for (const auto &hit : hits)
        ordered[static_cast<std::size_t>(start[static_cast<std::size_t>(hit.first)]++)] = hit.second;

    // Each name once. A device met again (it lies in two named sectors) is
    // recognised by its position; only a first meeting asks the name table,
    // which also catches two devices sharing one name.
    std::vector<char> met(all.size(), 0);
    // At most one insert is made per hit, so the number of hits is a sufficient upper bound and
    // the table stays at most half full.
    NameTable names(hits.size());
    for (int index : ordered) {
        if (met[static_cast<std::size_t>(index)])
            continue;
        // Set before the name is checked, so a device rejected because of a shared name is not
        // looked up again either.
        met[static_cast<std::size_t>(index)] = 1;
        const Eqp *eqp = all[static_cast<std::size_t>(index)];
        if (names.insert(eqp))
            appendString(devices, eqp->getName(), false);
    }
    return static_cast<int>(devices.getNumberOfItems());
}

// Fills two parallel lists, natures and counts, and returns their common length. It counts devices
// and not names: two devices sharing a name count twice here, although getDevicesAtSectors lists
// that name once. Unknown sector names are skipped.
int ZoltData::getDeviceNatureCountsAtSectors(CallRecord &call)
{
    DynVar sectorNames(DYNTEXT_VAR);
    Variable *naturesVar = nullptr;
    Variable *countsVar = nullptr;
    ArgDescr descr[] = {{"sectors", DYNTEXT_VAR, &sectorNames, nullptr},
                        {"natures", DYNTEXT_VAR, nullptr, &naturesVar},
                        {"counts", DYNINTEGER_VAR, nullptr, &countsVar}};
    if (!getArgs(call, descr, 3))
        return -1;
    DynVar &natures = *static_cast<DynVar *>(naturesVar);
    DynVar &counts = *static_cast<DynVar *>(countsVar);
    natures.clear();
    counts.clear();

    // How often each sector was named: a sector named twice counts its devices twice.
    QHash<const Sector *, int> collected;
    for (const QString &name : namesOf(sectorNames)) {
        // The index operator creates a missing entry with 0, so the first mention gives 1 and the
        // second gives 2.
        if (const Sector *sector = Sector::find(name))
            ++collected[sector];
    }
    if (collected.isEmpty())
        return 0;

    // natureList and countList run in parallel, and natureIndex maps a nature to its position in
    // both. The hash only speeds up the search; the lists keep the order in which natures are
    // first met.
    QStringList natureList;
    QList<int> countList;
    QHash<QString, int> natureIndex;
    std::vector<const Eqp *> all;
    collectDevices(all);
    for (const Eqp *eqp : all) {
        if (eqp->getNature().isEmpty())
            continue;
        const Sector *before = eqp->getSectorBefore();
        const Sector *after = eqp->getSectorAfter();
        // Every collected entry equal to the sector before or after counts once.
        int matches = before ? collected.value(before) : 0;
        // With A, B, A requested, a device between A and B yields 2 + 1 = 3, while one wholly
        // inside A yields 2, because an equal sector on the other side is not added again.
        if (after && after != before)
            matches += collected.value(after);
        // Leaving before the nature is registered keeps natures without a matching device out of
        // the output, so no reported count is 0.
        if (!matches)
            continue;
        auto it = natureIndex.constFind(eqp->getNature());
        int index;
        if (it == natureIndex.constEnd()) {
            index = natureList.size();
            natureIndex.insert(eqp->getNature(), index);
            natureList.append(eqp->getNature());
            // Keeps both lists equally long; the actual count is added below, for new and known
            // natures alike.
            countList.append(0);
        } else {
            index = it.value();
        }
        countList[index] += matches;
    }
    // Name and count are appended in the same pass, so equal indexes in the two output lists
    // belong together.
    for (int i = 0; i < natureList.size(); ++i) {
        appendString(natures, natureList.at(i), false);
        appendInt(counts, countList.at(i), false);
    }
    return natureList.size();
}

// Returns 0 on success and -1 on failure, with the reason placed in exceptionInfo.
int ZoltData::setActiveSrcIndex(CallRecord &call)
{
    TextVar eqpName;
    IntegerVar srcIndex;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"eqpName", TEXT_VAR, &eqpName, nullptr},
                        {"srcIndex", INTEGER_VAR, &srcIndex, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 3))
        return -1;
    DynVar &exc = *static_cast<DynVar *>(exceptionInfo);
    const QString name = fromCtrl(eqpName);
    Eqp *eqp = DataPool::getInstance().findEqpByName(name);
    if (!eqp) {
        addException(call, exc, QString("Unknown eqp name <%1>").arg(name));
        return -1;
    }
    QString message;
    eqp->setActiveSource(srcIndex.getValue(), message);
    // The message is the only sign of failure used here: it starts empty, and any text in it turns
    // the call into an error.
    if (!message.isEmpty()) {
        addException(call, exc, message);
        return -1;
    }
    return 0;
}

// Works like setActiveSrcIndex, but passes a QString, which selects the setActiveSource overload
// that takes the source by name.
int ZoltData::setActiveSrcName(CallRecord &call)
{
    TextVar eqpName;
    TextVar srcName;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"eqpName", TEXT_VAR, &eqpName, nullptr},
                        {"srcName", TEXT_VAR, &srcName, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 3))
        return -1;
    DynVar &exc = *static_cast<DynVar *>(exceptionInfo);
    const QString name = fromCtrl(eqpName);
    Eqp *eqp = DataPool::getInstance().findEqpByName(name);
    if (!eqp) {
        addException(call, exc, QString("Unknown eqp name <%1>").arg(name));
        return -1;
    }
    QString message;
    eqp->setActiveSource(fromCtrl(srcName), message);
    if (!message.isEmpty()) {
        addException(call, exc, message);
        return -1;
    }
    return 0;
}

// There is no exceptionInfo argument, so an unknown name is announced through reportError and the
// return value -1.
int ZoltData::eqpLocation(CallRecord &call)
{
    TextVar eqpName;
    Variable *surveyPartition = nullptr;
    Variable *coord = nullptr;
    ArgDescr descr[] = {{"eqpName", TEXT_VAR, &eqpName, nullptr},
                        {"surveyPartition", TEXT_VAR, nullptr, &surveyPartition},
                        {"position", FLOAT_VAR, nullptr, &coord}};
    if (!getArgs(call, descr, 3))
        return -1;
    // Both outputs get neutral values before the lookup, so an unknown name leaves an empty
    // partition and 0 and not values from the script's previous call.
    static_cast<TextVar *>(surveyPartition)->setValue("");
    static_cast<FloatVar *>(coord)->setValue(0);
    const QString name = fromCtrl(eqpName);
    const Eqp *eqp = DataPool::getInstance().findEqpByName(name);
    if (!eqp) {
        reportError(call, 76, QString("Unknown eqp '%1'").arg(name));
        return -1;
    }
    static_cast<TextVar *>(surveyPartition)->setValue(toCtrl(eqp->getSurveyPartition()));
    static_cast<FloatVar *>(coord)->setValue(static_cast<double>(eqp->getSurveyPos()));
    return 0;
}

// An unknown name is reported as in eqpLocation. A missing sector or main part is no error: the
// call still returns 0 and that output stays an empty text.
int ZoltData::eqpSectorLocation(CallRecord &call)
{
    TextVar eqpName;
    Variable *vac = nullptr, *sector1 = nullptr, *sector2 = nullptr, *mainPart = nullptr, *isBorder = nullptr;
    ArgDescr descr[] = {
        {"eqpName", TEXT_VAR, &eqpName, nullptr},   {"vacType", INTEGER_VAR, nullptr, &vac},
        {"sector1", TEXT_VAR, nullptr, &sector1},   {"sector2", TEXT_VAR, nullptr, &sector2},
        {"mainPart", TEXT_VAR, nullptr, &mainPart}, {"isBorder", BIT_VAR, nullptr, &isBorder}};
    if (!getArgs(call, descr, 6))
        return -1;
    // These defaults serve two cases: the early return for an unknown name, and the null checks
    // further down that leave an output untouched.
    static_cast<IntegerVar *>(vac)->setValue(0);
    static_cast<TextVar *>(sector1)->setValue("");
    static_cast<TextVar *>(sector2)->setValue("");
    static_cast<TextVar *>(mainPart)->setValue("");
    static_cast<BitVar *>(isBorder)->setValue(false);
    const QString name = fromCtrl(eqpName);
    const Eqp *eqp = DataPool::getInstance().findEqpByName(name);
    if (!eqp) {
        reportError(call, 76, QString("Unknown eqp '%1'").arg(name));
        return -1;
    }
    static_cast<IntegerVar *>(vac)->setValue(static_cast<int>(eqp->getVacType()));
    if (eqp->getSectorBefore())
        static_cast<TextVar *>(sector1)->setValue(toCtrl(eqp->getSectorBefore()->getName()));
    if (eqp->getSectorAfter())
        static_cast<TextVar *>(sector2)->setValue(toCtrl(eqp->getSectorAfter()->getName()));
    if (eqp->getMainPart())
        static_cast<TextVar *>(mainPart)->setValue(toCtrl(eqp->getMainPart()->getName()));
    static_cast<BitVar *>(isBorder)->setValue(eqp->isSectorBorder());
    return 0;
}

// The distance is the item's start value. Since 0 is also the default for an unknown name, a
// script has to check the return code to tell the two apart.
int ZoltData::eqpAccessPointDistance(CallRecord &call)
{
    TextVar eqpName;
    Variable *distance = nullptr;
    ArgDescr descr[] = {{"eqpName", TEXT_VAR, &eqpName, nullptr},
                        {"distance", FLOAT_VAR, nullptr, &distance}};
    if (!getArgs(call, descr, 2))
        return -1;
    static_cast<FloatVar *>(distance)->setValue(0);
    const QString name = fromCtrl(eqpName);
    const Eqp *eqp = DataPool::getInstance().findEqpByName(name);
    if (!eqp) {
        reportError(call, 76, QString("Unknown eqp '%1'").arg(name));
        return -1;
    }
    static_cast<FloatVar *>(distance)->setValue(static_cast<double>(eqp->getStart()));
    return 0;
}

// Returns three different values: 1 when DebugCtl accepts the mode, 0 when it does not, and -1
// when the arguments could not be fetched.
int ZoltData::setDebugMode(CallRecord &call)
{
    TextVar mode;
    BitVar flag;
    ArgDescr descr[] = {{"mode", TEXT_VAR, &mode, nullptr}, {"flag", BIT_VAR, &flag, nullptr}};
    if (!getArgs(call, descr, 2))
        return -1;
    return DebugCtl::setMode(fromCtrl(mode), flag.getValue()) ? 1 : 0;
}

// ---- Synoptic functions ----

namespace
{
// Names, colours and files go to CTRL in Latin-1.
void appendAnyLatin1(DynVar &dyn, const QString &text)
{
    // The local keeps the bytes alive during the call. Only a pointer is passed on, without a
    // length, so the text ends at the first zero byte.
    const QByteArray bytes = text.toLatin1();
    ZoltExternHdl::appendAnyText(dyn, bytes.constData());
}

// Sets are handed over sorted, so that a script sees the same order every time.
QStringList sorted(const QSet<QString> &set)
{
    // A QSet has no defined order, and it can differ between runs, so the values are copied into a
    // list before sorting.
    QStringList list = set.values();
    list.sort();
    return list;
}
} // namespace

// Reports only the changes that setViewArea returns for the new view, one row per widget, not the
// complete set of visible widgets. A script therefore has to apply each result on top of the
// earlier ones.
int ZoltData::synSetViewArea(CallRecord &call)
{
    IntegerVar id, x, y, width, height;
    Variable *widgetListVar = nullptr;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"x", INTEGER_VAR, &x, nullptr},
                        {"y", INTEGER_VAR, &y, nullptr},
                        {"width", INTEGER_VAR, &width, nullptr},
                        {"height", INTEGER_VAR, &height, nullptr},
                        {"widgetList", DYNDYNANYTYPE_VAR, nullptr, &widgetListVar},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 7))
        return -1;
    DynVar &widgetList = *static_cast<DynVar *>(widgetListVar);
    DynVar &exc = *static_cast<DynVar *>(exceptionInfo);
    // Both outputs are emptied before the id is checked, so an unknown id gives an empty widget
    // list and only the message of this call.
    widgetList.clear();
    exc.clear();
    Synoptic *syn = Synoptic::find(id.getValue());
    if (!syn) {
        addException(call, exc, Synoptic::nonExistentMessage(id.getValue()));
        return -1;
    }
    const QRect view =
        Synoptic::viewRectangle(x.getValue(), y.getValue(), width.getValue(), height.getValue());
    for (const SynViewChange &change : syn->setViewArea(view)) {
        const SynWidgetPlacement &placement = change.placement;
        // Scripts read a row by position, so the order of the eight columns is part of the
        // interface: widget name, shown flag, x, y, panel, equipment name, direction, pipe colour.
        // The row is completed before the list receives its pointer and is not touched afterwards.
        DynVar *row = new DynVar(DYNANYTYPE_VAR);
        appendAnyLatin1(*row, placement.widgetName);
        appendAnyBool(*row, change.shown);
        appendAnyInt(*row, placement.position.x());
        appendAnyInt(*row, placement.position.y());
        appendAnyLatin1(*row, placement.panel);
        appendAnyLatin1(*row, placement.eqpName);
        appendAnyLatin1(*row, placement.direction);
        appendAnyLatin1(*row, placement.pipeColor);
        widgetList.append(row);
    }
    return 0;
}

// Has no exceptionInfo argument, so the value from Synoptic::create, returned unchanged, is all
// the script learns about the outcome.
int ZoltData::synCreate(CallRecord &call)
{
    TextVar outPanelPath, fontFamilyName;
    IntegerVar panelUiNumber, fontSize, fontWeight;
    ArgDescr descr[] = {{"outPanelPath", TEXT_VAR, &outPanelPath, nullptr},
                        {"panelUiNumber", INTEGER_VAR, &panelUiNumber, nullptr},
                        {"fontFamilyName", TEXT_VAR, &fontFamilyName, nullptr},
                        {"fontSize", INTEGER_VAR, &fontSize, nullptr},
                        {"fontWeight", INTEGER_VAR, &fontWeight, nullptr}};
    if (!getArgs(call, descr, 5))
        return -1;
    return Synoptic::create(fromCtrl(outPanelPath), panelUiNumber.getValue(), fromCtrl(fontFamilyName),
                            fontSize.getValue(), fontWeight.getValue());
}

// The id is checked before the name, and the first failure ends the call, so a script gets one
// message at a time. The synoptic is changed only when both are valid.
int ZoltData::synSetAreaMainPart(CallRecord &call)
{
    IntegerVar id;
    TextVar mainPartName;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"mainPartName", TEXT_VAR, &mainPartName, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 3))
        return -1;
    DynVar &exc = *static_cast<DynVar *>(exceptionInfo);
    Synoptic *syn = Synoptic::find(id.getValue());
    if (!syn) {
        addException(call, exc, Synoptic::nonExistentMessage(id.getValue()));
        return -1;
    }
    const QString name = fromCtrl(mainPartName);
    MainPart *mainPart = MainPart::find(name);
    if (!mainPart) {
        addException(call, exc, QString("Unknown main part <%1> for synoptic").arg(name));
        return -1;
    }
    syn->setAreaMainPart(mainPart);
    return 0;
}

// Both sector names are resolved before the synoptic is touched, so a wrong last sector cannot
// leave an area that is only half set.
int ZoltData::synSetAreaSectors(CallRecord &call)
{
    IntegerVar id;
    TextVar firstSectorName, lastSectorName;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"firstSectorName", TEXT_VAR, &firstSectorName, nullptr},
                        {"lastSectorName", TEXT_VAR, &lastSectorName, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 4))
        return -1;
    DynVar &exc = *static_cast<DynVar *>(exceptionInfo);
    Synoptic *syn = Synoptic::find(id.getValue());
    if (!syn) {
        addException(call, exc, Synoptic::nonExistentMessage(id.getValue()));
        return -1;
    }
    const QString firstName = fromCtrl(firstSectorName);
    Sector *first = Sector::find(firstName);
    if (!first) {
        addException(call, exc, QString("Unknown first sector <%1> for synoptic").arg(firstName));
        return -1;
    }
    const QString lastName = fromCtrl(lastSectorName);
    Sector *last = Sector::find(lastName);
    if (!last) {
        addException(call, exc, QString("Unknown last sector <%1> for synoptic").arg(lastName));
        return -1;
    }
    syn->setAreaSectors(first, last);
    return 0;
}

int ZoltData::synGetInterlockNames(CallRecord &call)
{
    IntegerVar id;
    Variable *interlockNames = nullptr;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"interlockNames", DYNTEXT_VAR, nullptr, &interlockNames},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 3))
        return -1;
    DynVar &exc = *static_cast<DynVar *>(exceptionInfo);
    Synoptic *syn = Synoptic::find(id.getValue());
    if (!syn) {
        addException(call, exc, Synoptic::nonExistentMessage(id.getValue()));
        return -1;
    }
    QSet<QString> names;
    QStringList errors;
    const int result = syn->collectInterlockNames(names, errors);
    // Passed on before the result is tested, because the messages matter most when collecting has
    // failed. The names are delivered only on success.
    addExceptions(call, exc, errors);
    if (result < 0)
        return -1;
    for (const QString &name : sorted(names))
        appendString(*static_cast<DynVar *>(interlockNames), name, false);
    return result;
}

// Returns 0 when build yields a file name and -1 when it yields an empty one. The natures and
// messages gathered on the way are delivered in both cases.
int ZoltData::synBuild(CallRecord &call)
{
    IntegerVar id;
    DynVar typeNamesVar(DYNTEXT_VAR);
    BitVar alternativeWidget;
    Variable *allTypeNames = nullptr;
    Variable *panelFileName = nullptr;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"typeNames", DYNTEXT_VAR, &typeNamesVar, nullptr},
                        {"alternativeWidget", BIT_VAR, &alternativeWidget, nullptr},
                        {"allTypeNames", DYNTEXT_VAR, nullptr, &allTypeNames},
                        {"panelFileName", TEXT_VAR, nullptr, &panelFileName},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 6))
        return -1;
    DynVar &exc = *static_cast<DynVar *>(exceptionInfo);
    TextVar &fileName = *static_cast<TextVar *>(panelFileName);
    const QStringList typeList = namesOf(typeNamesVar);
    // The set drops type names that the script listed more than once.
    const QSet<QString> typeNames(typeList.begin(), typeList.end());
    Synoptic *syn = Synoptic::find(id.getValue());
    if (!syn) {
        // Clears the file name for an unknown id, so the script cannot go on with the panel of an
        // earlier build.
        fileName.setValue("");
        addException(call, exc, Synoptic::nonExistentMessage(id.getValue()));
        return -1;
    }
    // Has to come before build, so that the build runs with the flag given in this call.
    syn->setAlternativeWidget(alternativeWidget.getValue());
    QSet<QString> natures;
    QStringList errors;
    const QString result = syn->build(typeNames, natures, errors);
    for (const QString &nature : sorted(natures))
        appendString(*static_cast<DynVar *>(allTypeNames), nature, false);
    fileName.setValue(toCtrl(result));
    addExceptions(call, exc, errors);
    return result.isEmpty() ? -1 : 0;
}

// A false result from Synoptic::release is treated as an unknown id, so releasing an id that is no
// longer known returns -1 with a message.
int ZoltData::synRelease(CallRecord &call)
{
    IntegerVar id;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 2))
        return -1;
    if (!Synoptic::release(id.getValue())) {
        addException(call, *static_cast<DynVar *>(exceptionInfo),
                     Synoptic::nonExistentMessage(id.getValue()));
        return -1;
    }
    return 0;
}

// The values are passed on without a range check here. All are integers in a fixed order, so a
// swap between signature, descriptors and the final call would compile and go unnoticed.
int ZoltData::synSetCommonGeomParams(CallRecord &call)
{
    IntegerVar id, marginLeft, marginTop, marginLineText, interLineSpace, pipeLineWidth;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"marginLeft", INTEGER_VAR, &marginLeft, nullptr},
                        {"marginTop", INTEGER_VAR, &marginTop, nullptr},
                        {"marginLineText", INTEGER_VAR, &marginLineText, nullptr},
                        {"interLineSpace", INTEGER_VAR, &interLineSpace, nullptr},
                        {"pipeLineWidth", INTEGER_VAR, &pipeLineWidth, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 7))
        return -1;
    Synoptic *syn = Synoptic::find(id.getValue());
    if (!syn) {
        addException(call, *static_cast<DynVar *>(exceptionInfo),
                     Synoptic::nonExistentMessage(id.getValue()));
        return -1;
    }
    syn->setCommonGeomParams(marginLeft.getValue(), marginTop.getValue(), marginLineText.getValue(),
                             interLineSpace.getValue(), pipeLineWidth.getValue());
    return 0;
}

// Same course as synSetCommonGeomParams, for the parameters of single elements; here too only the
// argument order ties each value to its meaning.
int ZoltData::synSetElementGeomParams(CallRecord &call)
{
    IntegerVar id, minPassiveWidth, passiveElementHeight, minSpacing, commonActiveOffset;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"minPassiveWidth", INTEGER_VAR, &minPassiveWidth, nullptr},
                        {"passiveElementHeight", INTEGER_VAR, &passiveElementHeight, nullptr},
                        {"minSpacing", INTEGER_VAR, &minSpacing, nullptr},
                        {"commonActiveOffset", INTEGER_VAR, &commonActiveOffset, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 6))
        return -1;
    Synoptic *syn = Synoptic::find(id.getValue());
    if (!syn) {
        addException(call, *static_cast<DynVar *>(exceptionInfo),
                     Synoptic::nonExistentMessage(id.getValue()));
        return -1;
    }
    syn->setElementGeomParams(minPassiveWidth.getValue(), passiveElementHeight.getValue(),
                              minSpacing.getValue(), commonActiveOffset.getValue());
    return 0;
}

// Returns a string literal, so the pointer stays valid and the caller has nothing to free.
ZOLT_CTRL_ENTRY const char *getVersionString()
{
    return "316000";
}

// Entry point through which the handler is obtained. The next handler is passed to the base class,
// and the new object is left to the caller, since nothing here keeps or deletes it.
ZOLT_CTRL_ENTRY BaseExternHdl *newExternHdl(BaseExternHdl *next)
{
    return new ZoltData(next);
}
