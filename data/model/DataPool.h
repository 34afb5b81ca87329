#pragma once
// The single owner of the equipment configuration model: loads it from the XML
// files of one configuration directory (passive phase, then active phase), keeps
// the dictionaries and answers whole-machine queries.
#include "ZoltDataExport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class BeamLine;
class ConfigFile;
class Eqp;
class KyrRegion;
class LineIndex;
class Sector;
class QTextStream;
struct PassiveFiles;

class ZOLTDATA_EXPORT DataPool
{
public:
    static DataPool &getInstance();

    // path: configuration directory, UTF-8. Result: number of lines, 0 when no
    // line was loaded, -1 on failure or refusal. Messages go to `errors`.
    int initPassive(bool surveyOnly, const QByteArray &path, QStringList &errors);
    // Result: 1 loaded, 0 file missing or in error (still counts as loaded),
    // -1 refused, the number of lines when already loaded.
    int initActive(const QByteArray &path, QStringList &errors);
    // Back to the initial state, destroying the whole model and the registries.
    // Loading code calls it with lock false because it already holds the mutex.
    void reset(bool lock);

    // Called at the start of every reset, before the model is destroyed, so that
    // code holding pointers into the model (synoptic instances) lets go first.
    // The model itself knows nothing of who listens. Returns a handle for removal.
    using ResetListener = std::function<void()>;
    int addResetListener(ResetListener listener);
    void removeResetListener(int handle);

    // Lines of other data parts are loaded hidden. name is 8-bit (Latin-1) text.
    void setDataPart(const QByteArray &name);
    const QString &getDataPart() const { return dataPart; }

    const QList<BeamLine *> &getLines() const { return lines; }
    const QString &getMachine() const { return machine; }
    const QString &getTimeStamp() const { return timeStamp; }
    bool isKyrFormat() const { return kyrFormat; }
    float getMinPassiveEqpVisibleWidth() const { return minVisibleWidth; }
    int getMinSectorPcoWidgetDistance() const { return minPcoDistance; }
    float getRingLength() const { return ringLength; }
    const QList<KyrRegion *> &getIpRegions() const { return ipRegions; }
    const QList<KyrRegion *> &getArcRegions() const { return arcRegions; }
    const QList<KyrRegion *> &getBeamRegions() const { return beamRegions; }
    // Active items without a place on a line, and sector devices; owned by the pool.
    const QList<Eqp *> &getControllers() const { return controllers; }

    BeamLine *findLine(const QString &name) const;
    BeamLine *getCircularLine() const;
    Eqp *findEqpByName(const QString &name) const;
    // Most recently entered first.
    QList<Eqp *> findByMasterName(const QString &name) const;
    const KyrRegion *regionAtLocation(float coord) const;
    // Drawing extent of all visible lines; false (outputs untouched) when there is none.
    bool findGeoLimits(float &minX, float &minY, float &maxX, float &maxY) const;
    bool isSectorListContinuous(const QList<Sector *> &sectors) const;

    // Entry points used while loading.
    void addController(const Eqp &eqp); // stores a copy
    void addPcoDevice(Eqp *eqp);        // takes ownership
    void addMasterRef(const QString &masterName, Eqp *eqp);

    DataPool(const DataPool &) = delete;
    DataPool &operator=(const DataPool &) = delete;
    virtual ~DataPool();

private:
    enum State { Initial, PassiveReady, PassiveFailed, ActiveReady, ActiveFailed };

    DataPool();

    // Admission of a load: true in Initial and up to lastLoadingState;
    // otherwise the result the call gives, and the message of a failed state.
    bool canInit(State lastLoadingState, int &result, QStringList &errors);
    bool canInitPassive(int &result, QStringList &errors);
    int parsePassive(bool surveyOnly, PassiveFiles &files, QStringList &errors);
    bool parseConfig(bool surveyOnly, ConfigFile &file, QStringList &errors);
    bool parseSurveyData(bool surveyOnly, ConfigFile &file, bool optional, QStringList &errors);
    bool parseVacConfig(ConfigFile &file, QStringList &errors);
    bool passivePostParse(QStringList &errors);

    bool canInitActive(int &result, QStringList &errors);
    int parseActive(ConfigFile &file, QStringList &errors);
    bool activePostParse(QStringList &errors);
    void buildNameDictionary();
    void correctSectorBorders();
    void buildBeamSectorBorders();
    bool orderKyrSectors(QStringList &errors);
    bool orderSurveySectors(QStringList &errors);
    void buildSectorParts(QStringList &errors);

    void dump(const QString &fileName);
    // Main parts and sectors part of the dump.
    void dumpActiveRegistries(QTextStream &out);
    void clearModel();
    // The index of the lines, built when the passive post-processing starts.
    const LineIndex &indexOfLines();

    static DataPool pool;

    int state = Initial;
    // A standard mutex rather than QMutex: a QMutex that waits hands over
    // inside Qt's library, where the thread sanitizer cannot see it.
    std::mutex mutex;
    QString machine;
    QString dataPart;
    QString timeStamp;
    bool kyrFormat = false;
    float minVisibleWidth = 0;
    int minPcoDistance = 20;
    QList<BeamLine *> lines;
    QHash<QString, Eqp *> nameDictionary;
    QMultiHash<QString, Eqp *> masterDictionary;
    QList<Eqp *> controllers;
    float ringLength = 0;
    QList<KyrRegion *> ipRegions;
    QList<KyrRegion *> arcRegions;
    QList<KyrRegion *> beamRegions;
    // Built once the lines are complete and kept until reset; null before.
    std::unique_ptr<LineIndex> lineIndex;
    std::map<int, ResetListener> resetListeners; // by handle, in registration order
    int lastListenerHandle = 0;
};
