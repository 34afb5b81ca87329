#pragma once
// Loads widget plug-in libraries the way the platform does when a panel opens:
// dlopen, check the interface version from getVersionString, create plug-in
// objects through createExternWidget, and convert method arguments to the types
// the plug-in declares in methodInterface.
#include "zoltewoplatform_export.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class BaseExternWidget;
class QWidget;

class ZOLTEWOPLATFORM_EXPORT ExternWidgetHost
{
public:
    // The plug-in interface version this host speaks.
    static constexpr const char *interfaceVersion = "4";

    ExternWidgetHost() = default;
    // Loaded libraries stay loaded for the life of the process: Qt may keep
    // references to their meta-objects and types after the last object is gone.
    ~ExternWidgetHost() = default;
    ExternWidgetHost(const ExternWidgetHost &) = delete;
    ExternWidgetHost &operator=(const ExternWidgetHost &) = delete;

    // Places searched for a plug-in, in order: each directory of ZOLT_LIB_PATH
    // (colon-separated), ../lib relative to the running program, the program's
    // own directory.
    static QStringList searchDirectories();
    // Full path of the library "lib<name>.so" (or <name> when it is a path to an
    // existing file); empty when none of the search directories has it.
    static QString findLibrary(const QString &name);

    // Loads the library (a name as for findLibrary, or a path) and checks its
    // entry points and version. On failure sets error and returns false.
    bool load(const QString &library, QString &error);
    bool isLoaded() const { return createFunction != nullptr; }
    const QString &getLibraryPath() const { return libraryPath; }
    const QString &getVersion() const { return version; }

    // A new plug-in object, a Qt child of parent; the caller owns it when parent
    // is null. Null with error set when no library is loaded or creation failed.
    BaseExternWidget *create(QWidget *parent, QString &error) const;

    // Calls a method as the platform does: arguments whose type the plug-in
    // declares (methodInterface) are converted first; an argument that does not
    // convert is passed as it came, so the plug-in reports it.
    static QVariant callMethod(BaseExternWidget *ewo, const QString &name, QList<QVariant> &values,
                               QString &error);

    // Sets a property of the plug-in's widget as the platform does for a panel:
    // the value is converted to the property's type as method arguments are; an
    // enumeration takes one of its key names or one of its values, nothing else.
    // On failure sets error, changes nothing and returns false.
    static bool setProperty(BaseExternWidget *ewo, const QString &name, const QVariant &value,
                            QString &error);

    // Colour texts of the platform: "{r,g,b}" or "{r,g,b,a}" with components 0 to
    // 255, a name of Qt's global colours ("green", "darkBlue"), or another colour
    // name Qt knows ("orange", "#ff8000"). Invalid colour otherwise.
    static QColor colorFromText(const QString &text);
    static QString colorToText(const QColor &color);
    // A method result as the text a script would see (colours as colour texts).
    static QString resultToText(const QVariant &value);

private:
    using CreateFunction = BaseExternWidget *(*)(QWidget *);
    QString libraryPath;
    QString version;
    CreateFunction createFunction = nullptr;
};
