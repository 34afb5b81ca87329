#pragma once
// Value changes in the CSV form of an archive (dp,dpe,time,value a line),
// read whole and checked before anything is fed, then fed to a state archive
// through the ZoltHistoryData functions as a script feeds it: the values of
// each element, then one process. zolt archive and the atlas's history read
// archives through it.
#include <DynVar.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CtrlSession;
class TimeVar;

class ArchiveCsv
{
public:
    // How the archive keeps a text: as the whole number of its digits, else
    // as 0; an empty text not at all.
    enum class TextKept { Exactly, AsZero, Not };

    // The changes of one data point element, in file order.
    struct Series {
        QString dp;
        QString dpe;
        int firstLine = 0;
        qint64 firstTime = 0; // the earliest change fed (an empty text is not)
        // The first text the archive would not keep as written, and how many.
        int changedLine = 0;
        QString changedText;
        TextKept changedHow = TextKept::Exactly;
        int changedCount = 0;
        std::unique_ptr<DynVar> values{new DynVar(DYNANYTYPE_VAR)};
        std::unique_ptr<DynVar> times{new DynVar(DYNTIME_VAR)};
    };

    // Reads the whole file; false with one error a bad line ("FILE:LINE: ...").
    bool read(const QString &path, QStringList &errors);
    // One line an element whose texts the archive keeps otherwise than written.
    QStringList warnings() const;
    // Feeds every element and processes; the archive's id, or -1 with error.
    // Values the archive skipped are described in skipped. Feeding hands the
    // values over: a second feed feeds nothing.
    int feed(CtrlSession &session, QStringList &skipped, QString &error);

    const std::vector<Series> &getSeries() const { return series; }

    // "2026-03-02T10:00:00.500" (local) or with Z / +hh:mm; the fraction is optional.
    static bool parseTime(const QString &text, qint64 &msecs);
    // Local time with its offset, as zolt archive prints times.
    static QString formatTime(qint64 msecs);
    static qint64 toMSecs(const TimeVar &t);
    static TimeVar *newTime(qint64 msecs);

private:
    QString path;
    std::vector<Series> series;
};
