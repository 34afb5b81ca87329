/*
 * Finds extension libraries on disk or in the running process, loads them and routes calls into
 * them. Each accepted library goes into one list with its handle and its extension object, and
 * that list drives lookup by name, the chaining of new extensions and teardown. A call runs from a
 * name through findFunction to a filled Function, then to the extension's execute. Function
 * records point into loaded extensions, so they must not be used after the host is destroyed.
 */
#include "CtrlHost.h"

#include "BaseExternHdl.h"
#include "CtrlThread.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

namespace
{
// stat follows symbolic links, so a link to a regular file counts, while a directory or a failed
// stat does not.
bool isFile(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

CtrlHost::~CtrlHost()
{
    // Deleting a handler runs code that lives in its library, so every object goes before the
    // second loop starts unloading.
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
        delete it->handler;
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
        dlclose(it->handle);
}

std::string CtrlHost::findLibrary(const std::string &name, const std::vector<std::string> &dirs)
{
    if (name.empty())
        return std::string();
    if (name.find('/') != std::string::npos)
        return isFile(name) ? name : std::string();
    // For the name foo, libfoo.so, foo.so and foo are all tried in one directory before the next
    // directory is looked at.
    const std::string candidates[] = {"lib" + name + ".so", name + ".so", name};
    for (const std::string &dir : dirs) {
        // An empty entry would turn into a path under the root directory.
        if (dir.empty())
            continue;
        for (const std::string &file : candidates) {
            std::string path = dir + "/" + file;
            if (isFile(path))
                return path;
        }
    }
    return std::string();
}

std::string CtrlHost::loadedLibrary(const std::string &name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::string();
    struct Search {
        std::string file;
        std::string found;
    } search{"lib" + name + ".so", std::string()};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            auto *s = static_cast<Search *>(data);
            // Entries without a name, such as the main program's, are passed over; returning 0
            // continues the walk and 1 ends it.
            if (!info->dlpi_name || !*info->dlpi_name)
                return 0;
            const char *slash = std::strrchr(info->dlpi_name, '/');
            const std::string base = slash ? slash + 1 : info->dlpi_name;
            // Comparing one character more than the file name takes in the dot: libfoo.so.2
            // matches libfoo.so, but libfoo.sox does not.
            if (base == s->file || base.compare(0, s->file.size() + 1, s->file + ".") == 0) {
                s->found = info->dlpi_name;
                return 1;
            }
            return 0;
        },
        &search);
    return search.found;
}

std::string CtrlHost::locateLibrary(const std::string &name, const std::vector<std::string> &dirs)
{
    const std::string loaded = loadedLibrary(name);
    return loaded.empty() ? findLibrary(name, dirs) : loaded;
}

BaseExternHdl *CtrlHost::loadLibrary(const std::string &path, std::string &error)
{
    for (const Library &lib : libraries) {
        if (lib.path == path)
            return lib.handler;
    }
    // RTLD_NOW makes an unresolved symbol fail here with a message instead of in a later call;
    // RTLD_LOCAL keeps one extension's symbols from resolving another's.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        error = "cannot load library " + path + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto version = reinterpret_cast<GetVersionStringFn>(dlsym(handle, "getVersionString"));
    auto create = reinterpret_cast<NewExternHdlFn>(dlsym(handle, "newExternHdl"));
    if (!version || !create) {
        error = "library " + path + " is not a CTRL extension: it does not export " +
                (!version ? "getVersionString" : "newExternHdl");
        dlclose(handle);
        return nullptr;
    }
    // The version is compared before create runs. The text belongs to the library, so the message
    // is built before dlclose.
    const char *v = version();
    if (!v || std::strcmp(v, apiVersion()) != 0) {
        error = "library " + path + " is built for API version " + (v ? v : "(none)") + ", expected " +
                apiVersion();
        dlclose(handle);
        return nullptr;
    }
    // The first extension receives null and each later one the extension loaded before it.
    BaseExternHdl *handler = create(libraries.empty() ? nullptr : libraries.back().handler);
    if (!handler) {
        error = "library " + path + " created no extension object";
        dlclose(handle);
        return nullptr;
    }
    // Only complete loads are recorded, so every handler in the list is non-null.
    libraries.push_back(Library{path, handle, handler});
    return handler;
}

bool CtrlHost::findFunction(const std::string &name, Function &function) const
{
    for (const Library &lib : libraries) {
        int num = lib.handler->getFuncNum(CharString(name));
        // Zero is a valid function number; only a negative one means the name is not in this
        // extension.
        if (num >= 0) {
            function.handler = lib.handler;
            function.number = static_cast<unsigned int>(num);
            function.rec = lib.handler->getFunction(function.number);
            return true;
        }
    }
    return false;
}

const Variable *CtrlHost::call(const Function &function, ExprList *args, CtrlThread &thread) const
{
    if (!function.handler || !function.rec)
        return nullptr;
    return function.handler->execute(CharString(function.rec->name), function.number, args, nullptr, &thread);
}

const Variable *CtrlHost::call(const std::string &name, ExprList *args, CtrlThread &thread, bool *found) const
{
    Function function;
    bool ok = findFunction(name, function);
    // Lets the caller tell a missing function from one that returned null.
    if (found)
        *found = ok;
    return ok ? call(function, args, thread) : nullptr;
}

// Scans up to the closing parenthesis and closes an argument at each comma. "(string a, dyn_string
// &b)" pushes false at the comma, then sees '&' and pushes true at the end.
std::vector<bool> CtrlHost::referenceArguments(const char *argDescription)
{
    std::vector<bool> refs;
    if (!argDescription)
        return refs;
    const char *p = std::strchr(argDescription, '(');
    p = p ? p + 1 : argDescription;
    bool ref = false;
    bool any = false;
    for (; *p && *p != ')'; ++p) {
        if (*p == ',') {
            refs.push_back(ref);
            ref = false;
            any = false;
        } else if (*p == '&' || *p == '*') {
            ref = true;
        } else if (*p != ' ' && *p != '\t') {
            any = true;
        }
    }
    // The last argument has no comma after it. "()" leaves all three conditions false and gives an
    // empty list, while "(int a)" gives one entry.
    if (any || ref || !refs.empty())
        refs.push_back(ref);
    return refs;
}
