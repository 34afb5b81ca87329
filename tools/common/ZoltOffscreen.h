#pragma once
// Qt's offscreen platform the same under Qt 5 and Qt 6. Qt 5's offscreen
// screen has 100 dots per inch, Qt 6's 96, which makes every text a pixel or
// so smaller: under Qt 6 the screen gets Qt 5's resolution through the
// plug-in's configuration file, so that panels, pictures and pages come out
// the same with both.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtGlobal>
#ifdef QT_GUI_LIB
#include <QFont>
#include <QGuiApplication>
#endif

#include <memory>

// Call before the application object is made. Acts only when QT_QPA_PLATFORM
// is "offscreen"; any other platform is left alone.
inline void zoltSetUpOffscreenPlatform()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    const QByteArray config =
        "{\"screens\": [{\"name\": \"offscreen\", \"x\": 0, \"y\": 0, \"width\": 800, "
        "\"height\": 600, \"logicalDpi\": 100, \"logicalBaseDpi\": 100, \"dpr\": 1}]}\n";
    // One file for every run, replaced whole (a rename) when it is not as above.
    const QString path = QDir::temp().filePath(QStringLiteral("zolt-offscreen-qt6.json"));
    QFile existing(path);
    if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != config) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size() || !file.commit())
            return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
#endif
}

// Call before the application object is made. Qt wants a private runtime
// directory and warns on every run without one, as on a fresh machine or in a
// container: the program gets one of its own, which lives as long as what this
// returns (null when XDG_RUNTIME_DIR is set).
inline std::unique_ptr<QTemporaryDir> zoltSetUpRuntimeDir()
{
    std::unique_ptr<QTemporaryDir> dir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        dir.reset(new QTemporaryDir);
        if (dir->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir->path()));
    }
    return dir;
}

#ifdef QT_GUI_LIB
// Call once the application object exists. Qt 6's offscreen platform gives
// applications a 9 point "Sans Serif" font, Qt 5's a 12 point "DejaVu LGC
// Sans" (what the colour scale's labels and the previews' defaults are drawn
// in): under Qt 6 the offscreen platform gets Qt 5's.
inline void zoltSetUpOffscreenFont()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QGuiApplication::setFont(QFont(QStringLiteral("DejaVu LGC Sans"), 12));
#endif
}
#endif
