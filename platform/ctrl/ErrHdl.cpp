/*
 * Keeps the log and the listener in function-local statics, created on first use, so errors
 * reported during static initialisation already find them.
 */
#include "ErrHdl.h"

namespace
{
std::vector<ErrClass> &log()
{
    static std::vector<ErrClass> records;
    return records;
}

ErrHdl::Listener &listener()
{
    static ErrHdl::Listener current;
    return current;
}
} // namespace

void ErrHdl::error(const ErrClass &err)
{
    // Logged first, so a listener that reads the log finds this record there.
    log().push_back(err);
    if (listener())
        listener()(err);
}

const std::vector<ErrClass> &ErrHdl::getLog()
{
    return log();
}

void ErrHdl::clearLog()
{
    log().clear();
}

void ErrHdl::setListener(const Listener &newListener)
{
    listener() = newListener;
}
