#pragma once
// CTRL time: an instant as seconds since the epoch (UTC) plus nanoseconds.
#include "Variable.h"

class ZOLTCTRLPLATFORM_EXPORT TimeVar : public Variable
{
public:
    // nanoSeconds is normalised into 0..999999999, carrying into the seconds.
    explicit TimeVar(long long seconds = 0, long long nanoSeconds = 0);
    TimeVar(const TimeVar &other) : Variable(other), seconds(other.seconds), nanoSeconds(other.nanoSeconds) {}
    using Variable::operator=;
    TimeVar &operator=(const TimeVar &other)
    {
        seconds = other.seconds;
        nanoSeconds = other.nanoSeconds;
        return *this;
    }

    long long getSeconds() const { return seconds; }
    long getNanoSeconds() const { return nanoSeconds; }
    long getMilliSeconds() const { return nanoSeconds / 1000000; }
    void setValue(long long newSeconds, long long newNanoSeconds);
    void setSeconds(long long newSeconds) { seconds = newSeconds; }
    void setNanoSeconds(long long newNanoSeconds) { setValue(seconds, newNanoSeconds); }

    Variable *clone() const override { return new TimeVar(*this); }
    bool assign(const Variable &src) override;
    bool isEqual(const Variable &other) const override;
    // Local time, "YYYY.MM.DD hh:mm:ss.mmm".
    CharString formatValue() const override;

private:
    long long seconds;
    long nanoSeconds;
};
