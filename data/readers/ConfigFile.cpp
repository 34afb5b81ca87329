/*
 * Opens configuration files on construction and keeps the outcome, a device or an error text, for
 * later.
 */
#include "ConfigFile_p.h"

#include "RegularFile_p.h"

#include <QFileInfo>

// found lets a caller tell a missing file from one that would not open.
ConfigFile::ConfigFile(const QString &fileName) : fileName(fileName), found(QFileInfo::exists(fileName))
{
    QString reason;
    if (!openRegularFile(file, fileName, QIODevice::ReadOnly, reason))
        error = QString("Cannot open file: %1").arg(reason);
}

PassiveFiles::PassiveFiles(const QString &path)
    : config(QString("%1/zoltGeoConfig.xml").arg(path)), survey(QString("%1/zoltGeoSurvey.xml").arg(path)),
      surveyExtra(QString("%1/zoltGeoCSurveyExtra.xml").arg(path)),
      vacConfig(QString("%1/zoltGeoVacConfig.xml").arg(path))
{
}
