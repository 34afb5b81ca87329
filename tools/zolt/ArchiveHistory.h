#pragma once
// A recorded history for the atlas: the archive's CSV read, fed to a state
// archive through the ZoltHistoryData functions as a history panel's script
// feeds it, then asked back (recorded time stamps, each data point's states
// at its own time stamps) for what the pages replay. Pressures get the
// colours the colour scale plug-in gives them under the state table's scales.
#include <QString>
#include <QStringList>

class AtlasHistory;
class AtlasStates;
class CtrlSession;

// False with one error naming the file and line (nothing is fed then).
// Warnings: texts the archive keeps otherwise than written, values it skipped.
bool loadArchiveHistory(CtrlSession &session, const QString &csvPath, const AtlasStates &states,
                        AtlasHistory &history, QStringList &warnings, QString &error);
