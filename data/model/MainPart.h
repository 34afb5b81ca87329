#pragma once
// A named area of the machine that groups vacuum sectors. Main parts live in a
// process-wide registry that owns them; DataPool::reset empties it.
#include "ZoltDataExport.h"
#include "ZoltDef.h"

#include <QHash>
#include <QList>
#include <QString>

class BeamLine;
class QTextStream;
class QXmlAttributes;

class ZOLTDATA_EXPORT MainPart
{
public:
    MainPart(const QString &name, const QString &pvssName, float start, float end);
    virtual ~MainPart();
    MainPart(const MainPart &) = delete;
    MainPart &operator=(const MainPart &) = delete;

    const QString &getName() const { return name; }
    const QString &getPvssName() const { return pvssName; }
    float getStart() const { return start; }
    float getEnd() const { return end; }
    // 1, 2, 3 ... in the order of creation since the last reset.
    int getOrder() const { return order; }
    // Line carrying most of the main part's sector parts; null on the circular
    // machine format and before the active load.
    BeamLine *getMainLine() const { return mainLine; }
    // OR of the ZoltDef::VacuumType values of the sectors referring to it.
    unsigned getVactypeMask() const { return vacTypeMask; }
    void addVacType(unsigned type) { vacTypeMask |= type; }

    void setMainBeamLine();
    void dump(QTextStream &stream, int index) const;

    // Registry.
    static MainPart *find(const QString &name);
    static const QHash<QString, MainPart *> &getDict();
    // All main parts sorted by ascending order.
    static const QList<MainPart *> &getOrderedList();
    // Destroys every main part and empties the registry.
    static void reset();
    static void dumpAll(QTextStream &stream);
    static void setMainBeamLines();

    // Creates a main part from the attributes of a <mainPart> element of the
    // active equipment file and enters it in the registry.
    static bool add(const QXmlAttributes &attributes, QString &errorText);

protected:
    static QHash<QString, MainPart *> &getUpdDict(bool clear);
    static QList<MainPart *> &getUpdOrderedList(bool rebuild);

private:
    QString name;
    QString pvssName;
    float start;
    float end;
    int order;
    BeamLine *mainLine;
    unsigned vacTypeMask;
};
