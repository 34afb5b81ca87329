#pragma once
// What every command of the tool that talks to a CTRL extension shares: the
// host, one script thread, the library search path, and the platform's error
// handler printing each error as one JSON line on standard error.
#include <CtrlHost.h>
#include <CtrlThread.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ErrClass;
class ExprList;
class Variable;

class CtrlSession
{
public:
    CtrlSession();
    ~CtrlSession();
    CtrlSession(const CtrlSession &) = delete;
    CtrlSession &operator=(const CtrlSession &) = delete;

    // ZOLT_LIB_PATH (colon-separated), then ../lib relative to the tool, then the tool's own directory.
    static QStringList libraryDirs();
    // Finds and loads an extension library by name ("ZoltData") or path;
    // path (when given) receives the file loaded. ZoltData by name is always
    // the copy the tool is linked with, so that the commands which read the
    // model through its classes see what the functions loaded.
    bool loadExtension(const QString &name, QString &error, QString *path = nullptr);

    // Calls an extension function; null (found false) when no loaded extension has it.
    const Variable *call(const QString &name, ExprList *args, bool *found = nullptr);
    // As call, for the int every function of the extensions returns; -1 when there is no int.
    int callInt(const QString &name, ExprList *args);

    // Calls an initialisation function of ZoltData, FUNCTION(pathName, exceptionInfo),
    // and returns its result (-1 when it gives none) with the messages of its
    // exceptionInfo triples, without the "FUNCTION(): " prefix.
    int callInit(const QString &function, const QString &dir, QStringList &messages);

    // Result of loading a configuration directory, both phases.
    struct ConfigLoad {
        int passive = -1;
        int active = -1;
        QStringList passiveMessages;
        QStringList activeMessages;
        bool succeeded() const { return passive > 0 && active == 1; }
    };
    // Passive, then active load of dir through ZoltData (loaded before). The
    // active load runs whatever the passive result; the pool then refuses it
    // with its own message. With a debugDir, dump files go there instead of
    // dir/debug_info and dir is not written to. False with error only when
    // debugDir cannot be prepared. afterPassive (when given) runs between the phases.
    bool loadConfiguration(const QString &dir, const QString &debugDir, ConfigLoad &result, QString &error,
                           const std::function<void()> &afterPassive = {});
    // Switches ZoltData's debug areas on; false with error naming an unknown one.
    bool setDebugModes(const QStringList &modes, QString &error);

    // Errors of the platform's handler are kept ("<function>: <message>")
    // instead of printed, for commands that report them in one document.
    void keepErrors();
    QStringList takeErrors();

    CtrlHost &getHost() { return host; }
    CtrlThread &getThread() { return thread; }

    // {"prio":2,"type":3,"code":75,"notes":["<script>:<line>","<function>","<message>"]}
    static QString errorJson(const ErrClass &err);
    // A JSON string literal of a text (quotes and escapes included).
    static QString jsonString(const QString &text);

    static CharString latin1(const QString &text);

private:
    struct DebugStage;

    CtrlHost host;
    CtrlThread thread;
    QStringList keptErrors;
    std::unique_ptr<DebugStage> debugStage;
};
