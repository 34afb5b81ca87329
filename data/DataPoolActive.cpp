// Active side of the data pool. Placeholder bodies: the active load fills them in.
#include "DataPool.h"

#include <QTextStream>

int DataPool::initActive(const QByteArray &, QStringList &)
{
    return -1;
}

bool DataPool::canInitActive(int &result, QStringList &)
{
    result = -1;
    return false;
}

int DataPool::parseActive(const QString &, QStringList &)
{
    return -1;
}

bool DataPool::activePostParse(QStringList &)
{
    return false;
}

void DataPool::buildNameDictionary()
{
}

void DataPool::dumpActiveRegistries(QTextStream &)
{
}
