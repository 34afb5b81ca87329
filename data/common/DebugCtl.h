#pragma once
// Process-wide debug switches and the debug output of the library.
#include "ZoltDataExport.h"

#include <QString>

class QFile;

class ZOLTDATA_EXPORT DebugCtl
{
public:
    static bool isData() { return data; }
    static bool isMainView() { return mainView; }
    static bool isAxis() { return axis; }
    static bool isHistory() { return history; }
    static bool isSynoptic() { return synoptic; }
    static bool isProfile() { return profile; }
    static bool isSms() { return sms; }

    static void setData(bool flag) { data = flag; }
    static void setMainView(bool flag) { mainView = flag; }
    static void setAxis(bool flag) { axis = flag; }
    static void setHistory(bool flag) { history = flag; }
    static void setSynoptic(bool flag) { synoptic = flag; }
    static void setProfile(bool flag) { profile = flag; }
    static void setSms(bool flag) { sms = flag; }

    // Directory below which "debug_info" receives the dump files.
    static const QString &getDataPath();
    static void setDataPath(const QString &path);

    // Sets the switch of that name ("data", "mainView", ...); false for an unknown name.
    static bool setMode(const QString &mode, bool flag);
    // Writes the text to Qt's debug output when the flag is on.
    static void message(bool flag, const QString &text);
    // Opens <dataPath>/debug_info/<fileName> for writing (truncating); false when
    // there is no data path or the directory or file cannot be created.
    static bool openForWriting(const QString &fileName, QFile &file);

    DebugCtl() = delete;

private:
    static bool data;
    static bool mainView;
    static bool axis;
    static bool history;
    static bool synoptic;
    static bool profile;
    static bool sms;
};
