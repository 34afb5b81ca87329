#include "CtrlSession.h"

#include <CtrlExpr.h>
#include <DynVar.h>
#include <ErrHdl.h>
#include <ExprList.h>
#include <IntegerVar.h>
#include <TextVar.h>

#include <BitVar.h>
#include <DataPool.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <dlfcn.h>

// The pool writes its dump files below the directory it loads from. To send
// them elsewhere without writing into the configuration directory (which may
// be read-only or shared), the load goes through a directory of links to the
// configuration's files whose debug_info links to the chosen directory.
struct CtrlSession::DebugStage {
    QTemporaryDir dir;
};

namespace
{
// The ZoltData file this tool is linked with; empty when it cannot be told.
QString linkedZoltData()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void *>(&DataPool::getInstance), &info) || !info.dli_fname)
        return QString();
    return QFile::decodeName(info.dli_fname);
}
} // namespace

CtrlSession::CtrlSession()
{
    ErrHdl::setListener([](const ErrClass &err) {
        QTextStream err_(stderr);
        err_ << errorJson(err) << "\n";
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
    for (const QString &dir : env.split(':', Qt::SkipEmptyParts))
        dirs.append(dir);
    const QString appDir = QCoreApplication::applicationDirPath();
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
    if (loadedPath)
        *loadedPath = QString::fromStdString(path);
    return true;
}

const Variable *CtrlSession::call(const QString &name, ExprList *args, bool *found)
{
    return host.call(name.toStdString(), args, thread, found);
}

int CtrlSession::callInt(const QString &name, ExprList *args)
{
    const Variable *result = call(name, args);
    if (!result || result->isA() != INTEGER_VAR)
        return -1;
    return static_cast<const IntegerVar *>(result)->getValue();
}

int CtrlSession::callInit(const QString &function, const QString &dir, QStringList &messages)
{
    // The pool reads the path as UTF-8 bytes.
    const QByteArray path = dir.toUtf8();
    DynVar exceptionInfo(DYNTEXT_VAR);
    ExprList args;
    args.append(
        CtrlExpr::constant(new TextVar(CharString(path.constData(), std::size_t(path.size()))), "pathName"));
    args.append(CtrlExpr::reference(&exceptionInfo, "exceptionInfo"));
    const int result = callInt(function, &args);
    const QString prefix = function + "(): ";
    for (unsigned int i = 2; i <= exceptionInfo.getNumberOfItems(); i += 3) {
        QString text =
            QString::fromLatin1(static_cast<const TextVar *>(exceptionInfo.getAt(i))->getValue().c_str());
        if (text.startsWith(prefix))
            text.remove(0, prefix.size());
        messages.append(text);
    }
    return result;
}

bool CtrlSession::loadConfiguration(const QString &dir, const QString &debugDir, ConfigLoad &result,
                                    QString &error, const std::function<void()> &afterPassive)
{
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
        const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &entry : entries)
            QFile::link(entry.absoluteFilePath(), stage->dir.filePath(entry.fileName()));
        if (!QFile::link(QFileInfo(debugDir).absoluteFilePath(), stage->dir.filePath("debug_info"))) {
            error = QString("cannot link the debug directory %1").arg(debugDir);
            return false;
        }
        loadDir = stage->dir.path();
        debugStage = std::move(stage);
    }
    result.passive = callInit("ZoltEqpInitPassive", loadDir, result.passiveMessages);
    if (afterPassive)
        afterPassive();
    result.active = callInit("ZoltEqpInitActive", loadDir, result.activeMessages);
    if (loadDir != dir) {
        // Messages name the files as the user gave them.
        for (QStringList *messages : {&result.passiveMessages, &result.activeMessages}) {
            for (QString &message : *messages)
                message.replace(loadDir, dir);
        }
    }
    return true;
}

bool CtrlSession::setDebugModes(const QStringList &modes, QString &error)
{
    for (const QString &mode : modes) {
        ExprList call;
        call.append(CtrlExpr::constant(new TextVar(latin1(mode)), "mode"));
        call.append(CtrlExpr::constant(new BitVar(true), "flag"));
        if (callInt("ZoltSetDebugMode", &call) != 1) {
            error = QString("unknown debug mode %1").arg(mode);
            return false;
        }
    }
    return true;
}

void CtrlSession::keepErrors()
{
    ErrHdl::setListener([this](const ErrClass &err) {
        keptErrors.append(QString("%1: %2").arg(QString::fromLatin1(err.getNote2().c_str()),
                                                QString::fromLatin1(err.getNote3().c_str())));
    });
}

QStringList CtrlSession::takeErrors()
{
    QStringList errors;
    errors.swap(keptErrors);
    return errors;
}

CharString CtrlSession::latin1(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return CharString(bytes.constData(), std::size_t(bytes.size()));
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
    return QString("{\"prio\":%1,\"type\":%2,\"code\":%3,\"notes\":[%4,%5,%6]}")
        .arg(QString::number(err.getPriority()), QString::number(err.getErrType()),
             QString::number(err.getCode()), jsonString(QString::fromLatin1(err.getNote1().c_str())),
             jsonString(QString::fromLatin1(err.getNote2().c_str())),
             jsonString(QString::fromLatin1(err.getNote3().c_str())));
}
