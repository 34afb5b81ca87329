// Active-device operations of Eqp. Placeholder bodies: the active load fills them in.
#include "Eqp.h"

// The single sector passed in fills both sectorBefore and sectorAfter, so the two are equal right
// after construction and differ only once one of them is changed. The pointer is stored as given,
// without a null check, and the names may be empty.
Eqp::Eqp(ZoltDef::EqpType type, const QString &name, Sector *sector, const QString &widgetSetName)
    : type(type), name(name), widgetSetName(widgetSetName), sectorBefore(sector), sectorAfter(sector)
{
}

bool Eqp::parseSource(const QXmlAttributes &, QString &)
{
    return false;
}

bool Eqp::setActiveSource(const QString &, QString &)
{
    return false;
}

bool Eqp::setActiveSource(int, QString &)
{
    return false;
}

bool Eqp::isSourceActive(const QString &) const
{
    return false;
}

bool Eqp::parseActive(const QXmlAttributes &, const QMultiHash<QString, BeamLinePart *> &, QString &)
{
    return false;
}

bool Eqp::checkActiveFilling(QString &)
{
    return false;
}

bool Eqp::placeInGeography(const QMultiHash<QString, BeamLinePart *> &, QString &)
{
    return false;
}

void Eqp::postProcess(QStringList &)
{
}
