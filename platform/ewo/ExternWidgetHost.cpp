/*
 * Finds a plug-in library, checks it and keeps its factory function, then serves as the bridge
 * between loosely typed values and the plug-in's Qt types. load() has to succeed before create()
 * can give an object; the method and property calls are static and work on any plug-in object.
 * Both pass their values through convertArgument(), which hands back the original when a
 * conversion fails. callMethod() leaves such a value for the plug-in to judge, while setProperty()
 * refuses it with an error. Colours travel as text in both directions through colorFromText() and
 * colorToText().
 */
#include "ExternWidgetHost.h"

#include "BaseExternWidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QWidget>

#include <climits>

#include <dlfcn.h>

QStringList ExternWidgetHost::searchDirectories()
{
    QStringList dirs;
    const QString envPath = qEnvironmentVariable("ZOLT_LIB_PATH");
    // Empty parts are skipped because QDir takes an empty path as the current directory, so
    // "/a::/b" would otherwise search there too.
    for (const QString &dir : envPath.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs.append(dir);
    const QString appDir = QCoreApplication::applicationDirPath();
    // Without an application object the path is empty, and the first entry would turn into
    // "/../lib".
    if (!appDir.isEmpty()) {
        dirs.append(QDir::cleanPath(appDir + QStringLiteral("/../lib")));
        dirs.append(appDir);
    }
    return dirs;
}

QString ExternWidgetHost::findLibrary(const QString &name)
{
    // A name with a slash is used as a path and never looked up in the search directories; a
    // relative one is resolved against the current directory.
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isFile() ? info.absoluteFilePath() : QString();
    }
    // "Trend" becomes "libTrend.so", while a name already ending in ".so" is kept as it is,
    // without the "lib" prefix.
    const QString fileName =
        name.endsWith(QLatin1String(".so")) ? name : QStringLiteral("lib%1.so").arg(name);
    for (const QString &dir : searchDirectories()) {
        const QFileInfo info(QDir(dir), fileName);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

bool ExternWidgetHost::load(const QString &library, QString &error)
{
    const QString path = findLibrary(library);
    if (path.isEmpty()) {
        error = QStringLiteral("widget library %1 not found (searched: %2)")
                    .arg(library, searchDirectories().join(QLatin1String(", ")));
        return false;
    }
    // RTLD_NOW resolves the functions a library needs here, so a missing one makes load() fail
    // instead of ending the program at a later call. RTLD_LOCAL keeps its symbols out of the
    // lookup for other libraries; each plug-in exports the same two entry names.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error =
            QStringLiteral("cannot load widget library %1: %2").arg(path, QString::fromLocal8Bit(dlerror()));
        return false;
    }
    using VersionFunction = const char *(*)();
    auto versionFunction = reinterpret_cast<VersionFunction>(dlsym(handle, "getVersionString"));
    auto create = reinterpret_cast<CreateFunction>(dlsym(handle, "createExternWidget"));
    if (!versionFunction || !create) {
        error = QStringLiteral("%1 is not a widget plug-in: %2 missing")
                    .arg(path, versionFunction ? QStringLiteral("createExternWidget")
                                               : QStringLiteral("getVersionString"));
        dlclose(handle);
        return false;
    }
    const char *versionText = versionFunction();
    // The text is copied into a QString because the original may lie in the library's own memory,
    // which is gone after dlclose(). A null text counts as a version mismatch.
    const QString foundVersion = versionText ? QString::fromLatin1(versionText) : QString();
    if (foundVersion != QLatin1String(interfaceVersion)) {
        error = QStringLiteral("%1: widget interface version %2, expected %3")
                    .arg(path, foundVersion, QLatin1String(interfaceVersion));
        dlclose(handle);
        return false;
    }
    // The members are set only after every check has passed, so a failed load() leaves a library
    // loaded earlier in use. The handle is not stored, as the library is never closed again.
    libraryPath = path;
    version = foundVersion;
    createFunction = create;
    return true;
}

BaseExternWidget *ExternWidgetHost::create(QWidget *parent, QString &error) const
{
    if (!createFunction) {
        error = QStringLiteral("no widget library loaded");
        return nullptr;
    }
    BaseExternWidget *ewo = createFunction(parent);
    // An object without a widget is as useless to the panel as none. Deleting it also takes it out
    // of parent's children, and deleting null does nothing.
    if (!ewo || !ewo->widget()) {
        error = QStringLiteral("%1: createExternWidget gave no widget").arg(libraryPath);
        delete ewo;
        return nullptr;
    }
    return ewo;
}

namespace
{
bool convertTo(QVariant &value, int type)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    return value.convert(type);
#else
    return value.convert(QMetaType(type));
#endif
}

// Leaves the value as it is when it does not convert, so the plug-in sees the
// caller's argument and reports it.
QVariant convertArgument(const QVariant &value, ExternType type)
{
    switch (int(type)) {
    case QMetaType::Double: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QVariant(d) : value;
    }
    case QMetaType::QColor: {
        // A value that is already a colour skips the detour through text.
        if (value.userType() == QMetaType::QColor)
            return value;
        const QColor color = ExternWidgetHost::colorFromText(value.toString());
        return color.isValid() ? QVariant(color) : value;
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::QString: {
        // Converts a copy, because a failed QVariant::convert() does not keep the old value.
        QVariant converted = value;
        return convertTo(converted, type) ? converted : value;
    }
    default:
        return value;
    }
}
} // namespace

QVariant ExternWidgetHost::callMethod(BaseExternWidget *ewo, const QString &name, QList<QVariant> &values,
                                      QString &error)
{
    ExternType returnType = ExternType(QMetaType::UnknownType);
    QList<ExternType> argumentTypes;
    if (ewo->methodInterface(name, returnType, argumentTypes)) {
        // Stops at the shorter list: surplus values stay unconverted and missing ones are not
        // filled in, so checking the count is left to the plug-in. The caller's list itself is
        // changed.
        for (int i = 0; i < values.count() && i < argumentTypes.count(); ++i)
            values[i] = convertArgument(values.at(i), argumentTypes.at(i));
    }
    return ewo->invokeMethod(name, values, error);
}

namespace
{
// The enumeration value a key name or a number stands for; false when it is
// none of the enumeration's values.
bool enumValue(const QMetaEnum &enumeration, const QVariant &value, int &result)
{
    bool ok = false;
    if (value.userType() == QMetaType::QString || value.userType() == QMetaType::QByteArray) {
        const QByteArray text = value.toByteArray().trimmed();
        // Key names are tried first, then the text as a number, so both a key and "2" are
        // accepted.
        result = enumeration.keyToValue(text.constData(), &ok);
        if (!ok)
            result = text.toInt(&ok);
    } else {
        const qlonglong number = value.toLongLong(&ok);
        // A fraction or a value beyond int is no enumeration value either. (Tested
        // on the number itself: Qt 6 no longer finds an enumeration value equal
        // to the same number in another type.)
        const int type = value.userType();
        const bool fraction =
            (type == QMetaType::Double || type == QMetaType::Float) && value.toDouble() != double(number);
        // The range is tested on the 64-bit number, since 4294967297 could narrow to 1 and pass
        // for a valid value. 1.5 fails because it differs from its integer form, while 2.0 passes.
        ok = ok && !fraction && number >= INT_MIN && number <= INT_MAX;
        result = static_cast<int>(number);
    }
    return ok && enumeration.valueToKey(result) != nullptr;
}
} // namespace

bool ExternWidgetHost::setProperty(BaseExternWidget *ewo, const QString &name, const QVariant &value,
                                   QString &error)
{
    QWidget *widget = ewo ? ewo->widget() : nullptr;
    if (!widget) {
        error = QStringLiteral("%1: no widget").arg(name);
        return false;
    }
    const QMetaObject *meta = widget->metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    // An index of -1 gives an invalid QMetaProperty, which can be held until the test below.
    const QMetaProperty property = meta->property(index);
    if (index < 0 || !property.isWritable()) {
        error = QStringLiteral("%1: no such property").arg(name);
        return false;
    }
    QVariant converted = value;
    // Flag types also report isEnumType(), but a combination of flags need not match any single
    // key, so they take the general conversion.
    if (property.isEnumType() && !property.isFlagType()) {
        const QMetaEnum enumeration = property.enumerator();
        int number = 0;
        if (!enumValue(enumeration, value, number)) {
            QStringList keys;
            for (int k = 0; k < enumeration.keyCount(); ++k)
                keys.append(QStringLiteral("%1 (%2)").arg(QLatin1String(enumeration.key(k)),
                                                          QString::number(enumeration.value(k))));
            error = QStringLiteral("%1: %2 is not a %3: expected %4")
                        .arg(name, value.toString(), QLatin1String(enumeration.name()),
                             keys.join(QLatin1String(", ")));
            return false;
        }
        converted = number;
    } else {
        // convertArgument() covers only some types; for the others convertTo() changes the copy in
        // place. If that fails, the copy is dropped and the widget is not touched.
        converted = convertArgument(value, ExternType(property.userType()));
        // A colour text that names no colour must not become an invalid colour.
        const bool converts =
            converted.userType() == property.userType() ||
            (property.userType() != QMetaType::QColor && convertTo(converted, property.userType()));
        if (!converts) {
            error = QStringLiteral("%1: %2 does not convert to %3")
                        .arg(name, value.toString(), QLatin1String(property.typeName()));
            return false;
        }
    }
    if (!property.write(widget, converted)) {
        error = QStringLiteral("%1: cannot take %2").arg(name, value.toString());
        return false;
    }
    return true;
}

QColor ExternWidgetHost::colorFromText(const QString &text)
{
    static const QRegularExpression components(QStringLiteral(
        "^\\{\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*,\\s*(\\d{1,3})\\s*(?:,\\s*(\\d{1,3})\\s*)?\\}$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = components.match(trimmed);
    if (m.hasMatch()) {
        // Alpha starts at 255, so "{255,128,0}" is opaque. Three digits allow up to 999, hence the
        // check on each component: "{0,0,300}" gives an invalid colour.
        int c[4] = {0, 0, 0, 255};
        for (int i = 0; i < 4; ++i) {
            if (i == 3 && m.captured(4).isEmpty())
                break;
            c[i] = m.captured(i + 1).toInt();
            if (c[i] > 255)
                return QColor();
        }
        return QColor(c[0], c[1], c[2], c[3]);
    }
    // A brace text that missed the pattern, such as "{1,2}", ends here and is not tried as a
    // colour name.
    if (trimmed.startsWith(QLatin1Char('{')))
        return QColor();
    // Qt's own colour names first ("green" is 0,255,0 as Qt::green, not the
    // darker web colour of that name), then the web names and #rrggbb.
    bool isGlobal = false;
    const int global =
        QMetaEnum::fromType<Qt::GlobalColor>().keyToValue(trimmed.toLatin1().constData(), &isGlobal);
    // color0 and color1 are the pixel values of bitmaps, not colours to show, so their names are
    // not accepted.
    if (isGlobal && global != Qt::color0 && global != Qt::color1)
        return QColor(static_cast<Qt::GlobalColor>(global));
    // Checked first: constructing from an unknown name prints a warning.
    return QColor::isValidColor(trimmed) ? QColor(trimmed) : QColor();
}

QString ExternWidgetHost::colorToText(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Full alpha is left out: opaque red gives "{255,0,0}", half-transparent red "{255,0,0,128}".
    // colorFromText() reads both forms back.
    if (rgb.alpha() > 254)
        return QStringLiteral("{%1,%2,%3}")
            .arg(QString::number(rgb.red()), QString::number(rgb.green()), QString::number(rgb.blue()));
    return QStringLiteral("{%1,%2,%3,%4}")
        .arg(QString::number(rgb.red()), QString::number(rgb.green()), QString::number(rgb.blue()),
             QString::number(rgb.alpha()));
}

QString ExternWidgetHost::resultToText(const QVariant &value)
{
    if (value.userType() == QMetaType::QColor)
        return colorToText(value.value<QColor>());
    // Six significant digits: 3.14159265 gives "3.14159" and 1234567 gives "1.23457e+06".
    if (value.userType() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 6);
    return value.toString();
}
