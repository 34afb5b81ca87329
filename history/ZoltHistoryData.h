#pragma once
// The state archive CTRL extension: ten functions over the archives of
// StateArchiveData, on the common extension frame.
#include "ZoltExternHdl.h"

class DynVar;
class StateArchiveData;

class ZoltHistoryData : public ZoltExternHdl
{
public:
    explicit ZoltHistoryData(BaseExternHdl *next);

    const Variable *execute(CallRecord &call) override;
    using ZoltExternHdl::execute;

private:
    int archiveCreate(CallRecord &call);
    int archiveSetValues(CallRecord &call);
    int archiveProcess(CallRecord &call);
    int archiveGetAllTs(CallRecord &call);
    int archiveGetValues(CallRecord &call);
    int archivePreviousOrNextTs(CallRecord &call, bool next);
    int archiveNeighbourIndexes(CallRecord &call);
    int archiveClear(CallRecord &call);
    int archiveDelete(CallRecord &call);

    // Empties exceptionInfo and finds the archive; null with the error in exceptionInfo.
    StateArchiveData *findArchive(CallRecord &call, int id, DynVar &exceptionInfo);
};
