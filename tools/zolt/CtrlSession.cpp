/*
 * Gives the tool's commands one session with the CTRL extensions: it finds and loads libraries,
 * passes calls to them on a single script thread and collects the errors they raise. A command
 * loads ZoltData first, may then switch debug modes, and loads a configuration in two phases whose
 * results and messages gather in a ConfigLoad. Errors reach the listener set by the constructor,
 * which prints them as JSON or, after keepErrors, stores them until takeErrors. The listener
 * belongs to the whole process and points at this object, so the destructor takes it out.
 */
#include "CtrlSession.h"

#include "CtrlCall.h"

#include <DynVar.h>
#include <ErrHdl.h>
#include <TextVar.h>

#include <DataPool.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <dlfcn.h>

#include <iterator>

// The pool writes its dump files below the directory it loads from. To send
// them elsewhere without writing into the configuration directory (which may
// be read-only or shared), the load goes through a directory of links to the
// configuration's files whose debug_info links to the chosen directory.
struct CtrlSession::DebugStage {
    // Removed with its links when the stage is destroyed; the files behind the links stay.
    QTemporaryDir dir;
};

namespace
{
// The ZoltData file this tool is linked with; empty when it cannot be told.
QString linkedZoltData()
{
    // Asks the dynamic linker which file the address of a DataPool function was mapped from.
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&DataPool::getInstance), &info) || !info.dli_fname)
        return QString();
    return QFile::decodeName(info.dli_fname);
}

// The files every configuration needs; the circular-machine format also
// needs vacConfigFile. The extra survey file is optional.
const char *const requiredFiles[] = {"zoltGeoConfig.xml", "zoltGeoSurvey.xml", "zoltGeoEqp.xml"};
// Kept out of requiredFiles because whether it is needed shows only after the passive load.
const char *const vacConfigFile = "zoltGeoVacConfig.xml";
} // namespace

CtrlSession::CtrlSession()
{
    // The lambda captures this, so it must not stay installed longer than the session lives.
    ErrHdl::setListener([this](const ErrClass &err) {
        // Counted before the branch: kept and printed errors both count, and takeErrors does not
        // lower the number.
        ++errorCount;
        if (keep) {
            // The three notes fill location, function and message, in the field order of
            // HandlerError.
            keptErrors.append(HandlerError{CtrlCall::fromLatin1(err.getNote1()),
                                           CtrlCall::fromLatin1(err.getNote2()),
                                           CtrlCall::fromLatin1(err.getNote3()), err.getCode()});
        } else {
            QTextStream(stderr) << errorJson(err) << "\n";
        }
    });
}

CtrlSession::~CtrlSession()
{
    ErrHdl::setListener(ErrHdl::Listener());
}

QStringList CtrlSession::libraryDirs()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("ZOLT_LIB_PATH");
    // Empty parts are skipped, so "/a::/b" gives two directories and an unset variable gives none.
    for (const QString &dir : env.split(':', Qt::SkipEmptyParts))
        dirs.append(dir);
    const QString appDir = QCoreApplication::applicationDirPath();
    // Relative to the executable and not to the working directory, so the tool works from
    // anywhere.
    dirs.append(appDir + "/../lib");
    dirs.append(appDir);
    return dirs;
}

bool CtrlSession::loadExtension(const QString &name, QString &error, QString *loadedPath)
{
    const QStringList dirs = libraryDirs();
    std::vector<std::string> searchDirs;
    for (const QString &dir : dirs)
        searchDirs.push_back(dir.toStdString());
    // A second copy of ZoltData would hold a second model, which the
    // commands reading the model through its classes would never see.
    const QString linked = name == QLatin1String("ZoltData") ? linkedZoltData() : QString();
    // The search also serves ZoltData when the linked file cannot be told. The comparison above is
    // exact, so a path to some ZoltData file is searched for like any other name.
    const std::string path = !linked.isEmpty() ? QFile::encodeName(linked).toStdString()
                                               : CtrlHost::findLibrary(name.toStdString(), searchDirs);
    if (path.empty()) {
        error = QString("cannot find library \"%1\" (searched %2)").arg(name, dirs.join(", "));
        return false;
    }
    std::string why;
    if (!host.loadLibrary(path, why)) {
        error = QString::fromStdString(why);
        return false;
    }
    // Written only on success; after a failure the caller's string is unchanged.
    if (loadedPath)
        *loadedPath = QString::fromStdString(path);
    return true;
}

const Variable *CtrlSession::call(const char *name, CtrlCall &args, bool *found)
{
    return args.call(host, name, &thread, found);
}

int CtrlSession::callInt(const char *name, CtrlCall &args)
{
    return args.run(host, name, &thread);
}

int CtrlSession::callInt(const char *name)
{
    CtrlCall none;
    return callInt(name, none);
}

int CtrlSession::callInit(const char *function, const QString &dir, QStringList &messages)
{
    // Handed over by reference for the function to fill, and read once the call is over.
    DynVar exceptionInfo(DYNTEXT_VAR);
    const int result = callInt(
        function,
        CtrlCall().val(new TextVar(CtrlCall::latin1(dir)), "pathName").ref(exceptionInfo, "exceptionInfo"));
    // Appends, so messages already in the caller's list stay.
    messages += CtrlCall::messagesOf(exceptionInfo);
    return result;
}

bool CtrlSession::loadConfiguration(const QString &dir, const QString &debugDir, ConfigLoad &result,
                                    QString &error, const std::function<void()> &afterPassive)
{
    // What the ZoltData functions are given; file checks and messages keep using dir.
    QString loadDir = dir;
    if (!debugDir.isEmpty()) {
        if (!QDir().mkpath(debugDir) || !QFileInfo(debugDir).isWritable()) {
            error = QString("cannot write to the debug directory %1").arg(debugDir);
            return false;
        }
        auto stage = std::make_unique<DebugStage>();
        if (!stage->dir.isValid()) {
            error = QString("cannot make a temporary directory: %1").arg(stage->dir.errorString());
            return false;
        }
        // Files only: a debug_info directory already in dir is not linked, which would take the
        // name needed for the link below. Link targets are absolute because a relative one would
        // be resolved from the temporary directory.
        const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &entry : entries)
            QFile::link(entry.absoluteFilePath(), stage->dir.filePath(entry.fileName()));
        if (!QFile::link(QFileInfo(debugDir).absoluteFilePath(), stage->dir.filePath("debug_info"))) {
            error = QString("cannot link the debug directory %1").arg(debugDir);
            return false;
        }
        loadDir = stage->dir.path();
        // The member keeps the links alive after this function returns. On the error returns
        // above, the local stage removes the directory at once.
        debugStage = std::move(stage);
    }
    result.dirMissing = !QFileInfo(dir).isDir();
    for (const char *file : requiredFiles) {
        // Checks dir itself and not the links. A missing directory counts as lacking all three
        // files.
        if (result.dirMissing || !QFileInfo::exists(QDir(dir).filePath(file)))
            result.missingFiles.append(file);
    }
    result.passive = callInit("ZoltEqpInitPassive", loadDir, result.passiveMessages);
    // The format is known once the machine configuration file is read.
    if (!result.dirMissing && DataPool::getInstance().isKyrFormat() &&
        !QFileInfo::exists(QDir(dir).filePath(vacConfigFile)))
        result.missingFiles.append(vacConfigFile);
    // The model is still as the passive load left it; the next call changes it.
    if (afterPassive)
        afterPassive();
    result.active = callInit("ZoltEqpInitActive", loadDir, result.activeMessages);
    if (loadDir != dir) {
        // Messages name the files as the user gave them.
        for (QStringList *messages : {&result.passiveMessages, &result.activeMessages}) {
            // A message on <temporary>/zoltGeoEqp.xml then names dir/zoltGeoEqp.xml.
            for (QString &message : *messages)
                message.replace(loadDir, dir);
        }
    }
    return true;
}

QString CtrlSession::missingFilesLine(const QString &dir, const ConfigLoad &load)
{
    if (load.missingFiles.isEmpty())
        return QString();
    QString what;
    // Tested before the count, since a missing directory also has every required file in
    // missingFiles and would pass for an empty one.
    if (load.dirMissing)
        what = QFileInfo::exists(dir) ? QString("%1 is not a directory").arg(dir)
                                      : QString("%1 does not exist").arg(dir);
    else if (load.missingFiles.size() >= int(std::size(requiredFiles)))
        what = QString("%1 holds no configuration").arg(dir);
    else
        what = QString("%1 lacks %2").arg(dir, load.missingFiles.join(", "));
    // One arg call with all the texts replaces in a single pass, so a "%2" in a directory name
    // stays as it is.
    return QString("%1: a configuration directory holds %2, %3 and %4, and %5 in the circular-machine format")
        .arg(what, QLatin1String(requiredFiles[0]), QLatin1String(requiredFiles[1]),
             QLatin1String(requiredFiles[2]), QLatin1String(vacConfigFile));
}

bool CtrlSession::setDebugModes(const QStringList &modes, QString &error)
{
    for (const QString &mode : modes) {
        // 1 means accepted. Modes before a refused one stay switched on.
        if (callInt("ZoltSetDebugMode", CtrlCall().val(mode).val(true)) != 1) {
            error = QString("unknown debug mode %1").arg(mode);
            return false;
        }
    }
    return true;
}

QString CtrlSession::beyondLatin1(const QList<QPair<QString, QString>> &texts)
{
    for (const auto &text : texts) {
        const QString character = CtrlCall::beyondLatin1(text.second);
        if (!character.isEmpty())
            return QString("%1 %2 holds '%3', which CTRL strings cannot carry: they are Latin-1")
                .arg(text.first, text.second, character);
    }
    return QString();
}

void CtrlSession::keepErrors()
{
    // Holds for the rest of the session; nothing switches printing back on.
    keep = true;
}

QList<CtrlSession::HandlerError> CtrlSession::takeErrors()
{
    QList<HandlerError> errors;
    // The swap empties the store, so each error is handed out once.
    errors.swap(keptErrors);
    return errors;
}

QStringList CtrlSession::describe(const QList<HandlerError> &errors)
{
    QStringList lines;
    for (const HandlerError &e : errors)
        lines.append(QString("%1: %2").arg(e.function, e.message));
    return lines;
}

QString CtrlSession::jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += '"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c.unicode() < 0x20)
                out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

QString CtrlSession::errorJson(const ErrClass &err)
{
    // Replaced in one pass, so a note holding "%5" is not taken for a placeholder.
    return QString("{\"prio\":%1,\"type\":%2,\"code\":%3,\"notes\":[%4,%5,%6]}")
        .arg(QString::number(err.getPriority()), QString::number(err.getErrType()),
             QString::number(err.getCode()), jsonString(CtrlCall::fromLatin1(err.getNote1())),
             jsonString(CtrlCall::fromLatin1(err.getNote2())),
             jsonString(CtrlCall::fromLatin1(err.getNote3())));
}
