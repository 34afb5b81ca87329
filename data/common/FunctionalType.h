#pragma once
// Functional types of passive equipment, found by name with the wildcards of
// the machine configuration file.
#include "ZoltDataExport.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

class PassiveEqpTypeWc;

class ZOLTDATA_EXPORT FunctionalType
{
public:
    enum Type { NoFuncType = 0, ColdDipole = 1, ColdQuadrupole = 2, WarmDipole = 3, WarmQuadrupole = 4 };

    // Appends a wildcard (star, question mark, bracketed sets; case-sensitive).
    static void addType(Type type, const QString &mask);
    // Type of the first wildcard, in order of addition, matching the whole name.
    static Type findPassiveType(const QString &name);
    // Removes and deletes every wildcard.
    static void clear();
    // The wildcards in order of definition (owned by the registry).
    static const QList<PassiveEqpTypeWc *> &getWcList();

    FunctionalType() = delete;

private:
    static QList<PassiveEqpTypeWc *> &wcList();
};

// One functional-type wildcard.
class ZOLTDATA_EXPORT PassiveEqpTypeWc
{
public:
    PassiveEqpTypeWc(FunctionalType::Type type, const QString &mask);

    bool matches(const QString &name) const;
    FunctionalType::Type getType() const { return type; }
    const QRegularExpression &getWildcard() const { return wildcard; }

private:
    QRegularExpression wildcard;
    FunctionalType::Type type;
    QString prefix;             // literal head of the mask
    bool prefixAndStar = false; // the mask is its literal head and one final star
};
