#pragma once
// Loads CTRL extension libraries and calls their functions the way the
// platform does: dlopen, check getVersionString, create the extension with
// newExternHdl, find a function by name in its table, call execute.
#include "ZoltCtrlPlatformExport.h"

#include <string>
#include <vector>

class BaseExternHdl;
class CtrlThread;
class ExprList;
class Variable;
struct FunctionListRec;

// The two entry points an extension library exports by their plain names.
extern "C" {
typedef const char *(*GetVersionStringFn)();
typedef BaseExternHdl *(*NewExternHdlFn)(BaseExternHdl *next);
}

class ZOLTCTRLPLATFORM_EXPORT CtrlHost
{
public:
    // A function found in an extension's table.
    struct Function {
        BaseExternHdl *handler = nullptr;
        unsigned int number = 0;
        const FunctionListRec *rec = nullptr;
    };

    // The API version the host accepts from getVersionString.
    static const char *apiVersion() { return "316000"; }

    CtrlHost() = default;
    // Destroys the extension objects, newest first, then unloads the libraries.
    ~CtrlHost();
    CtrlHost(const CtrlHost &) = delete;
    CtrlHost &operator=(const CtrlHost &) = delete;

    // Path of an extension library: name itself when it contains '/', otherwise
    // the first of lib<name>.so, <name>.so, <name> found in dirs, in order.
    // Empty when there is none.
    static std::string findLibrary(const std::string &name, const std::vector<std::string> &dirs);
    // Path of the lib<name>.so (or lib<name>.so.N) this process already holds,
    // linked or loaded; empty when it holds none. Empty for a path.
    static std::string loadedLibrary(const std::string &name);
    // The library a program linked with an extension must load: the copy it
    // already holds, whatever dirs say (a second copy would hold a second
    // model, unseen by the program's own calls and crashing on shared state),
    // else findLibrary.
    static std::string locateLibrary(const std::string &name, const std::vector<std::string> &dirs);
    // Loads the library at path (once per path) and creates its extension.
    // Null with a message in error when the library cannot be loaded, lacks an
    // entry point, is built for another API version or creates no extension.
    BaseExternHdl *loadLibrary(const std::string &path, std::string &error);

    // First function of that name, in load order.
    bool findFunction(const std::string &name, Function &function) const;
    // Calls the function as the platform does; the result belongs to the extension.
    const Variable *call(const Function &function, ExprList *args, CtrlThread &thread) const;
    // Calls by name; null (and found false) when no extension has the function.
    const Variable *call(const std::string &name, ExprList *args, CtrlThread &thread,
                         bool *found = nullptr) const;

    // Which arguments of a table description, e.g. "(string a, dyn_string &b)",
    // are passed by reference ('&', or '*').
    static std::vector<bool> referenceArguments(const char *argDescription);

private:
    struct Library {
        std::string path;
        void *handle;
        BaseExternHdl *handler;
    };
    std::vector<Library> libraries;
};
