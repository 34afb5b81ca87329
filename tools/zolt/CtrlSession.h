#pragma once
// What every command of the tool that talks to a CTRL extension shares: the
// host, one script thread, the library search path, and the platform's error
// handler, which prints each error as one JSON line on standard error (what
// `zolt run` shows, as the platform's log would) or keeps them for a command
// to report in its own words.
#include <CtrlHost.h>
#include <CtrlThread.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CtrlCall;
class ErrClass;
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

    // Calls an extension function with the call's arguments on the session's
    // thread; null (found false) when no loaded extension has it.
    const Variable *call(const char *name, CtrlCall &args, bool *found = nullptr);
    // As call, for the int every function returns; CtrlCall::noResult when there is none.
    int callInt(const char *name, CtrlCall &args);
    int callInt(const char *name);

    // Calls an initialisation function of ZoltData, FUNCTION(pathName, exceptionInfo),
    // and returns its result with the messages of its exceptionInfo.
    int callInit(const char *function, const QString &dir, QStringList &messages);

    // Result of loading a configuration directory, both phases.
    struct ConfigLoad {
        int passive = -1;
        int active = -1;
        QStringList passiveMessages;
        QStringList activeMessages;
        // The files a configuration needs that the directory lacks; the
        // whole list when the directory itself is missing.
        QStringList missingFiles;
        bool dirMissing = false;
        bool succeeded() const { return passive > 0 && active == 1; }
    };
    // Passive, then active load of dir through ZoltData (loaded before). The
    // active load runs whatever the passive result; the pool then refuses it
    // with its own message. With a debugDir, dump files go there instead of
    // dir/debug_info and dir is not written to. False with error only when
    // debugDir cannot be prepared. afterPassive (when given) runs between the phases.
    bool loadConfiguration(const QString &dir, const QString &debugDir, ConfigLoad &result, QString &error,
                           const std::function<void()> &afterPassive = {});
    // One plain line on a load that failed because files are missing, naming
    // the files a configuration needs; empty when none is missing.
    static QString missingFilesLine(const QString &dir, const ConfigLoad &load);
    // Switches ZoltData's debug areas on; false with error naming an unknown one.
    bool setDebugModes(const QStringList &modes, QString &error);

    // Texts the tool hands to the CTRL functions, each with what it is
    // ("the configuration directory"). Empty when Latin-1 carries them all;
    // else one message about the first that it cannot.
    static QString beyondLatin1(const QList<QPair<QString, QString>> &texts);

    // An error that reached the platform's handler.
    struct HandlerError {
        QString location;
        QString function;
        QString message;
        int code = 0;
    };
    // Errors of the platform's handler are kept instead of printed, for
    // commands that report them in their own words.
    void keepErrors();
    QList<HandlerError> takeErrors();
    // "<function>: <message>" of each, as a JSON document lists them.
    static QStringList describe(const QList<HandlerError> &errors);
    // How many errors reached the handler since the session began.
    int getErrorCount() const { return errorCount; }

    CtrlHost &getHost() { return host; }
    CtrlThread &getThread() { return thread; }

    // {"prio":2,"type":3,"code":75,"notes":["<script>:<line>","<function>","<message>"]}
    static QString errorJson(const ErrClass &err);
    // A JSON string literal of a text (quotes and escapes included).
    static QString jsonString(const QString &text);

private:
    struct DebugStage;

    CtrlHost host;
    CtrlThread thread;
    QList<HandlerError> keptErrors;
    bool keep = false;
    int errorCount = 0;
    std::unique_ptr<DebugStage> debugStage;
};
