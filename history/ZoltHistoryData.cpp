/*
 * Lets scripts create state archives by id, fill them, and query them through a table of
 * functions. A call arrives at execute() with its position in that table; the matching handler
 * unpacks the arguments, looks up the archive, converts between script variables and Qt types, and
 * returns an integer that becomes the script's result. The archives live in the registry of
 * StateArchiveData, so this class keeps no archive state of its own between calls. Scripts have to
 * add values first and then process the archive, because the queries rely on the series and time
 * stamp table that processing sorts and rebuilds.
 */
#include "ZoltHistoryData.h"

#include "StateArchiveData.h"

#include <AnyTypeVar.h>
#include <DynVar.h>
#include <IntegerVar.h>
#include <TextVar.h>
#include <TimeVar.h>

#include <limits>

namespace
{
// The position of an entry is its function number, and execute() switches on that number.
// Inserting or reordering entries without renumbering the cases would send calls to the wrong
// handler. The base class keeps a pointer to this table instead of a copy, so it needs static
// lifetime.
const FunctionListRec functions[] = {
    {INTEGER_VAR, "ZoltStateArchiveCreate", "()", false},
    {INTEGER_VAR, "ZoltStateArchiveSetValues",
     "(int id, string dpName, string dpeName, dyn_anytype values, dyn_time times, dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltStateArchiveProcess", "(int id, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltStateArchiveGetAllTs", "(int id, dyn_time &times, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltStateArchiveGetValues",
     "(int id, string dpName, time ts, dyn_string &dsDpes, dyn_anytype &daValues, dyn_string &exceptionInfo)",
     false},
    {INTEGER_VAR, "ZoltStateArchiveGetPreviousTs",
     "(int id, string dpName, time ts, time &prevTs, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltStateArchiveGetNextTs",
     "(int id, string dpName, time ts, time *nextTs, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltStateArchiveNeighbourIndexes",
     "(int id, string dpName, time ts, int &prevIdx, int &nextIdx, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltStateArchiveClear", "(int id, dyn_string &exceptionInfo)", false},
    {INTEGER_VAR, "ZoltStateArchiveDelete", "(int id, dyn_string &exceptionInfo)", false},
};
const unsigned int functionCount = sizeof(functions) / sizeof(functions[0]);

// A CTRL time is an instant (seconds since the epoch and nanoseconds); it is
// kept as milliseconds without passing through local time, so that no
// daylight-saving change can move it. Sub-millisecond parts are dropped.
qint64 toMSecs(const TimeVar &t)
{
    // Saturate instead of overflowing on absurd seconds.
    const long long limit = std::numeric_limits<qint64>::max() / 1000 - 1;
    // The limit is 9223372036854774 seconds, which times 1000 leaves 1807 below the largest
    // qint64, enough room for the milliseconds added below.
    const long long seconds = qBound(-limit, t.getSeconds(), limit);
    // For example, 12 seconds and 345 milliseconds give 12345.
    return qint64(seconds) * 1000 + t.getMilliSeconds();
}

// Inverse of toMSecs() at millisecond precision.
void setTime(TimeVar &t, qint64 msecs)
{
    qint64 seconds = msecs / 1000;
    qint64 millis = msecs % 1000;
    // C++ division truncates toward zero, so times before the epoch leave a negative remainder,
    // while the nanosecond part has to count forward from the second. For example, -1500 splits
    // into -1 and -500, which becomes -2 seconds plus 500 milliseconds.
    if (millis < 0) {
        --seconds;
        millis += 1000;
    }
    t.setValue(seconds, millis * 1000000);
}

// Latin-1 maps every byte to one character, so no input fails to convert. Passing the length keeps
// text after an embedded zero byte.
QString text(const TextVar &var)
{
    return QString::fromLatin1(var.getValue().c_str(), int(var.getValue().len()));
}

// Shared by findArchive() and archiveDelete(), so both report an unknown id in the same words.
QString notFound(int id)
{
    return QString("State archive data instance with ID %1 not found").arg(id);
}
} // namespace

ZoltHistoryData::ZoltHistoryData(BaseExternHdl *next) : ZoltExternHdl(next, functionCount, functions) {}

const Variable *ZoltHistoryData::execute(CallRecord &call)
{
    IntegerVar &result = beginCall(call);
    // Stays -1 for a function number without a case, so such a call reads as failed in the script.
    int rc = -1;
    switch (call.funcNum) {
    case 0:
        rc = archiveCreate(call);
        break;
    case 1:
        rc = archiveSetValues(call);
        break;
    case 2:
        rc = archiveProcess(call);
        break;
    case 3:
        rc = archiveGetAllTs(call);
        break;
    case 4:
        rc = archiveGetValues(call);
        break;
    case 5:
        rc = archivePreviousOrNextTs(call, false);
        break;
    case 6:
        rc = archivePreviousOrNextTs(call, true);
        break;
    case 7:
        rc = archiveNeighbourIndexes(call);
        break;
    case 8:
        rc = archiveClear(call);
        break;
    case 9:
        rc = archiveDelete(call);
        break;
    default:
        break;
    }
    result.setValue(rc);
    // The variable belongs to the extension, so the caller must not delete it.
    return &result;
}

// Clearing comes first, so after a successful lookup the script sees no error left over from an
// earlier call. Handlers need no message of their own when this returns null.
StateArchiveData *ZoltHistoryData::findArchive(CallRecord &call, int id, DynVar &exceptionInfo)
{
    exceptionInfo.clear();
    StateArchiveData *archive = StateArchiveData::find(id);
    if (!archive)
        addException(call, exceptionInfo, notFound(id));
    return archive;
}

// Since a new id is the largest existing one plus 1, deleting the newest archive frees its id:
// with 1, 2 and 3 present, deleting 3 makes the next create return 3 again. Scripts must drop the
// ids of deleted archives.
int ZoltHistoryData::archiveCreate(CallRecord &)
{
    return StateArchiveData::create();
}

// Pairs values and times by position and appends them to one element's series. The values show up
// in queries reliably only after the archive is processed again.
int ZoltHistoryData::archiveSetValues(CallRecord &call)
{
    IntegerVar id;
    TextVar dpName;
    TextVar dpeName;
    DynVar values(DYNANYTYPE_VAR);
    DynVar times(DYNTIME_VAR);
    Variable *exceptionInfo = nullptr;
    // Inputs name a local variable in the third column that receives the value; outputs leave it
    // null and get the address of a pointer to the script's own variable in the fourth. The count
    // passed to getArgs() must match the number of rows.
    ArgDescr descr[] = {
        {"id", INTEGER_VAR, &id, nullptr},        {"dpName", TEXT_VAR, &dpName, nullptr},
        {"dpeName", TEXT_VAR, &dpeName, nullptr}, {"values", DYNANYTYPE_VAR, &values, nullptr},
        {"times", DYNTIME_VAR, &times, nullptr},  {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 6))
        return -1;
    DynVar &exceptions = *static_cast<DynVar *>(exceptionInfo);
    StateArchiveData *archive = findArchive(call, id.getValue(), exceptions);
    if (!archive)
        return -1;
    exceptions.clear();
    const unsigned int count = values.getNumberOfItems();
    // Checked before anything is stored, so a mismatch leaves the archive unchanged.
    if (times.getNumberOfItems() != count) {
        addException(call, exceptions,
                     QString("Number of timestamps %1 does not match number of values %2")
                         .arg(QString::number(times.getNumberOfItems()), QString::number(count)));
        return -1;
    }
    // Found on the first value that converts, so that a call without any
    // usable value creates no empty element.
    ArchiveDpe *series = nullptr;
    // Items of a dyn variable are numbered from 1.
    for (unsigned int i = 1; i <= count; ++i) {
        const Variable *element = values.getAt(i);
        QVariant value;
        bool converted;
        if (element->isA() == ANYTYPE_VAR) {
            converted = anyToVariant(call, *static_cast<const AnyTypeVar *>(element), value);
        } else {
            // Not what the platform delivers for a dyn_anytype, but read the
            // element as the anytype that would hold it.
            converted = anyToVariant(call, AnyTypeVar(element->clone()), value);
        }
        // Skips the pair, not just the value, so later values keep their own times. The call still
        // returns 0.
        if (!converted)
            continue;
        const Variable *time = times.getAt(i);
        if (time->isA() != TIME_VAR)
            continue; // a dyn_time holds times only; guard the cast all the same
        if (!series)
            series = archive->findOrAddDpe(text(dpName), text(dpeName));
        series->addValue(toMSecs(*static_cast<const TimeVar *>(time)), value);
    }
    return 0;
}

// Needed after adding values and before querying; it sorts all series of the archive, so calling
// it once after a batch is cheaper than after each call.
int ZoltHistoryData::archiveProcess(CallRecord &call)
{
    IntegerVar id;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 2))
        return -1;
    StateArchiveData *archive = findArchive(call, id.getValue(), *static_cast<DynVar *>(exceptionInfo));
    if (!archive)
        return -1;
    archive->process();
    return 0;
}

// Copies the table as of the last processing. An item's position in the script's list equals the
// index that archiveNeighbourIndexes() reports, as both count from 1.
int ZoltHistoryData::archiveGetAllTs(CallRecord &call)
{
    IntegerVar id;
    Variable *timesVar = nullptr;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"times", DYNTIME_VAR, nullptr, &timesVar},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 3))
        return -1;
    DynVar &times = *static_cast<DynVar *>(timesVar);
    // Emptied before the lookup, so an unknown id leaves an empty list and not old times.
    times.clear();
    StateArchiveData *archive = findArchive(call, id.getValue(), *static_cast<DynVar *>(exceptionInfo));
    if (!archive)
        return -1;
    for (qint64 ts : archive->getTsTable()) {
        TimeVar *t = new TimeVar;
        setTime(*t, ts);
        times.append(t);
    }
    return 0;
}

// Fills two parallel lists, element names and their values, and returns their common length.
int ZoltHistoryData::archiveGetValues(CallRecord &call)
{
    IntegerVar id;
    TextVar dpName;
    TimeVar ts;
    Variable *dpesVar = nullptr;
    Variable *valuesVar = nullptr;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"dpName", TEXT_VAR, &dpName, nullptr},
                        {"ts", TIME_VAR, &ts, nullptr},
                        {"dsDpes", DYNTEXT_VAR, nullptr, &dpesVar},
                        {"daValues", DYNANYTYPE_VAR, nullptr, &valuesVar},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 6))
        return -1;
    DynVar &dpes = *static_cast<DynVar *>(dpesVar);
    DynVar &values = *static_cast<DynVar *>(valuesVar);
    dpes.clear();
    values.clear();
    StateArchiveData *archive = findArchive(call, id.getValue(), *static_cast<DynVar *>(exceptionInfo));
    if (!archive)
        return -1;
    QStringList names;
    QVariantList state;
    // Without a change exactly at ts, the carried-forward state in the local lists is dropped and
    // the script gets empty lists and 0. An unknown data point ends the same way, with no
    // exception entry.
    if (!archive->getValues(text(dpName), toMSecs(ts), names, state))
        return 0;
    for (int i = 0; i < names.size(); ++i) {
        appendString(dpes, names.at(i), false);
        AnyTypeVar *any = new AnyTypeVar;
        variantToAny(call, state.at(i), *any);
        values.append(any);
    }
    return names.size();
}

// One handler for both directions, as they differ only in the archive method called and the
// argument name. Returns 1 when found, 0 when there is none and -1 on error.
int ZoltHistoryData::archivePreviousOrNextTs(CallRecord &call, bool next)
{
    IntegerVar id;
    TextVar dpName;
    TimeVar ts;
    Variable *found = nullptr;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"dpName", TEXT_VAR, &dpName, nullptr},
                        {"ts", TIME_VAR, &ts, nullptr},
                        {next ? "nextTs" : "prevTs", TIME_VAR, nullptr, &found},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 5))
        return -1;
    DynVar &exceptions = *static_cast<DynVar *>(exceptionInfo);
    StateArchiveData *archive = findArchive(call, id.getValue(), exceptions);
    if (!archive)
        return -1;
    qint64 foundTs = 0;
    QString errorText;
    const int rc = next ? archive->getNextTs(text(dpName), toMSecs(ts), foundTs, errorText)
                        : archive->getPreviousTs(text(dpName), toMSecs(ts), foundTs, errorText);
    // With 0 the script's time variable is left as it was, so the script must check the result
    // before using it.
    if (rc < 0)
        addException(call, exceptions, errorText);
    else if (rc > 0)
        setTime(*static_cast<TimeVar *>(found), foundTs);
    return rc;
}

// With a table of 1000, 2000 and 3000 and a data point that changed at 1000 and 3000, asking for
// 2000 gives indexes 1 and 3 and returns 2.
int ZoltHistoryData::archiveNeighbourIndexes(CallRecord &call)
{
    IntegerVar id;
    TextVar dpName;
    TimeVar ts;
    Variable *prevVar = nullptr;
    Variable *nextVar = nullptr;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"dpName", TEXT_VAR, &dpName, nullptr},
                        {"ts", TIME_VAR, &ts, nullptr},
                        {"prevIdx", INTEGER_VAR, nullptr, &prevVar},
                        {"nextIdx", INTEGER_VAR, nullptr, &nextVar},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 6))
        return -1;
    DynVar &exceptions = *static_cast<DynVar *>(exceptionInfo);
    StateArchiveData *archive = findArchive(call, id.getValue(), exceptions);
    if (!archive)
        return -1;
    // An unknown data point leaves these untouched, so the script then receives 0 for both along
    // with the -1.
    int prevIdx = 0;
    int nextIdx = 0;
    QString errorText;
    const int rc = archive->getNeighbourIndexes(text(dpName), toMSecs(ts), prevIdx, nextIdx, errorText);
    if (rc < 0)
        addException(call, exceptions, errorText);
    static_cast<IntegerVar *>(prevVar)->setValue(prevIdx);
    static_cast<IntegerVar *>(nextVar)->setValue(nextIdx);
    return rc;
}

// The id stays valid, so the script can refill the same archive.
int ZoltHistoryData::archiveClear(CallRecord &call)
{
    IntegerVar id;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 2))
        return -1;
    StateArchiveData *archive = findArchive(call, id.getValue(), *static_cast<DynVar *>(exceptionInfo));
    if (!archive)
        return -1;
    archive->clear();
    return 0;
}

// Ends the life of the id and destroys the archive's data; remove() does its own lookup, so
// findArchive() is not used.
int ZoltHistoryData::archiveDelete(CallRecord &call)
{
    IntegerVar id;
    Variable *exceptionInfo = nullptr;
    ArgDescr descr[] = {{"id", INTEGER_VAR, &id, nullptr},
                        {"exceptionInfo", DYNTEXT_VAR, nullptr, &exceptionInfo}};
    if (!getArgs(call, descr, 2))
        return -1;
    // Keeps what exceptionInfo already holds.
    if (!StateArchiveData::remove(id.getValue())) {
        addException(call, *static_cast<DynVar *>(exceptionInfo), notFound(id.getValue()));
        return -1;
    }
    return 0;
}

// A string literal, so the returned pointer stays valid after the call.
ZOLT_CTRL_ENTRY const char *getVersionString()
{
    return "316000";
}

// Entry point through which the platform creates the extension and links it to the chain in next.
ZOLT_CTRL_ENTRY BaseExternHdl *newExternHdl(BaseExternHdl *next)
{
    return new ZoltHistoryData(next);
}
